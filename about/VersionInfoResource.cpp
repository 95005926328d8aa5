/*
 * Turns the version block of one file into strings, numbers and flag texts, and shows them in the
 * bound controls. ReadVersionInfo drops the old data, parses the file that GetVersionFileName
 * names, fills the fixed part, the translations and the version numbers from the new block, and
 * ends in UpdateDisplay. Strings are not kept apart: GetPreDef goes through QueryString to the
 * block again, while numbers and flags come from the fixed part. Binding a control or changing the
 * shown names redraws from the data already held, without reading the file.
 */
#include "VersionInfoResource.h"

#include "VersionFile.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QtEndian>

namespace {

// A query path longer than this is cut, as the version queries always have.
constexpr int maximumQueryLength = 255;

// Ties a flag's bit number in TFileFlags to its mask in the stored fileFlags; the two numberings
// differ. Stored 0x03 is Debug and Pre-Release, members 0 and 3, and so becomes 0x09 in
// TFileFlags.
struct FileFlagName
{
    TFileFlag member;
    quint32 systemFlag;
    const char *text;
};

// In the order the flags text lists them.
constexpr FileFlagName fileFlagNames[] = {
    {ffDebug, 0x01, "Debug"},           {ffInfoInferred, 0x10, "Info Inferred"},
    {ffPatched, 0x04, "Patched"},       {ffPreRelease, 0x02, "Pre-Release"},
    {ffPrivate, 0x08, "Private"},       {ffSpecial, 0x20, "Special"},
};

} // namespace

QString preDefKey(TPreDef name)
{
    // Indexed by the enum value, so the order must stay that of TPreDef. The index is not checked
    // here; GetPreDef checks its own before the cast.
    static const char *const keys[preDefCount] = {
        "CompanyName",      "FileDescription", "FileVersion", "InternalName",   "LegalCopyright", "LegalTrademarks",
        "OriginalFilename", "ProductName",     "ProductVersion", "Comments",    "BuildFlags",
    };
    return QString::fromLatin1(keys[name]);
}

// Valid stays false here: whoever builds a number from data that was read sets it afterwards, as
// ReadVersionInfo does.
TVersionNumberInformation::TVersionNumberInformation(quint32 versionMS, quint32 versionLS)
    : VersionMS(versionMS), VersionLS(versionLS)
{
}

quint16 TVersionNumberInformation::Part(int index) const
{
    if (!Valid)
        return 0;
    switch (index) {
    case 0: return quint16(VersionMS >> 16);
    case 1: return quint16(VersionMS & 0xFFFF);
    case 2: return quint16(VersionLS >> 16);
    case 3: return quint16(VersionLS & 0xFFFF);
    default: return 0;
    }
}

QString TVersionNumberInformation::AsString() const
{
    if (!Valid)
        return {};
    return QStringLiteral("%1.%2.%3.%4").arg(Part(0)).arg(Part(1)).arg(Part(2)).arg(Part(3));
}

quint32 TFixedFileVersionInfo::FileVersionMS() const { return FixedBlock ? FixedBlock->fileVersionMS : 0; }
quint32 TFixedFileVersionInfo::FileVersionLS() const { return FixedBlock ? FixedBlock->fileVersionLS : 0; }
quint32 TFixedFileVersionInfo::ProductVersionMS() const { return FixedBlock ? FixedBlock->productVersionMS : 0; }
quint32 TFixedFileVersionInfo::ProductVersionLS() const { return FixedBlock ? FixedBlock->productVersionLS : 0; }

TFileFlags TFixedFileVersionInfo::FileFlags() const
{
    TFileFlags flags = 0;
    if (!FixedBlock)
        return flags;
    // The flags as stored, not masked: the mask only says which are known.
    for (const FileFlagName &flag : fileFlagNames) {
        if (FixedBlock->fileFlags & flag.systemFlag)
            flags |= TFileFlags(1u << flag.member);
    }
    return flags;
}

TVersionInfoResource::TVersionInfoResource(QObject *owner)
    : QObject(owner)
{
}

TVersionInfoResource::~TVersionInfoResource() = default;

// The constructor reads nothing, so the strings and numbers stay empty until this call or a setter
// that reads.
void TVersionInfoResource::Loaded()
{
    ReadVersionInfo();
}

void TVersionInfoResource::setFilename(const QString &filename)
{
    m_filename = filename;
    ReadVersionInfo();
}

void TVersionInfoResource::setForceEXE(bool forceExe)
{
    if (forceExe == m_forceExe)
        return;
    m_forceExe = forceExe;
    ReadVersionInfo();
}

void TVersionInfoResource::bindLabel(QPointer<QLabel> &field, QLabel *label, TPreDef shownByLabel)
{
    field = label;
    if (!label)
        return;
    // Binding the version label, for example, clears bit 2 and turns 0x7FF into 0x7FB. A null
    // label returns before this, so unbinding leaves the bit cleared until setShowResource puts it
    // back.
    m_showResource &= TPreDefs(~preDefBit(shownByLabel));
    UpdateDisplay();
}

void TVersionInfoResource::setVersionLabel(QLabel *label) { bindLabel(m_versionLabel, label, pdFileVersion); }
void TVersionInfoResource::setDescriptionLabel(QLabel *label) { bindLabel(m_descriptionLabel, label, pdFileDescription); }
void TVersionInfoResource::setCopyrightLabel(QLabel *label) { bindLabel(m_copyrightLabel, label, pdLegalCopyright); }
void TVersionInfoResource::setProductLabel(QLabel *label) { bindLabel(m_productLabel, label, pdProductName); }

void TVersionInfoResource::setVersionListView(QTreeWidget *listView)
{
    m_versionListView = listView;
    if (listView)
        UpdateDisplay();
}

void TVersionInfoResource::setShowResource(TPreDefs names)
{
    // Bits beyond the known names go before the comparison, so 0xFFFF counts as the full set 0x7FF
    // and causes no needless redraw.
    names &= allPreDefs;
    if (names == m_showResource)
        return;
    m_showResource = names;
    UpdateDisplay();
}

QByteArray TVersionInfoResource::Buffer() const
{
    return m_buffer ? m_buffer->bytes() : QByteArray();
}

QString TVersionInfoResource::GetPreDef(int index) const
{
    if (index < 0 || index >= preDefCount)
        return {};
    return QueryString(preDefKey(TPreDef(index)));
}

QString TVersionInfoResource::QueryString(const QString &keyName) const
{
    // The index is 0 even when there are no translations, so it is checked against the list before
    // at() is called.
    const QString blockName =
        m_translationIndex < m_translations.size() ? m_translations.at(m_translationIndex) : QString();
    // With a translation the path looks like "\StringFileInfo\040904e4\CompanyName". The part
    // before the key takes 25 characters, which leaves 230 for the key before the cut.
    const QString path = (QStringLiteral("\\StringFileInfo\\") + blockName + QLatin1Char('\\') + keyName)
                             .left(maximumQueryLength);
    if (!m_buffer)
        return {};
    const std::optional<QByteArray> value = m_buffer->query(path);
    if (!value)
        return {};
    // A value ends at its first zero, as a stored text always has.
    const qsizetype end = value->indexOf('\0');
    return QString::fromUtf8(end < 0 ? *value : value->left(end));
}

QString TVersionInfoResource::GetVersionFileName() const
{
    if (!m_filename.isEmpty())
        return m_filename;
    // The program always runs as a program of its own, never inside a host
    // program's library, so ForceEXE has nothing to choose between. The
    // kernel's link names the running file even before an application
    // object exists (the command line asks for the version that early).
    const QString link = QStringLiteral("/proc/self/exe");
    const QString running = QFileInfo(link).symLinkTarget();
    // A path whose bytes are not UTF-8 text loses them in the name; the link
    // itself still opens the running file.
    if (running.contains(QChar::ReplacementCharacter))
        return link;
    if (!running.isEmpty())
        return running;
    // Reached when the link gives no target. Qt knows the application's path only once the
    // application object exists; before that the name is empty.
    return QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
}

void TVersionInfoResource::ReadVersionInfo()
{
    m_translations.clear();
    m_fixedInfo.FixedBlock.reset();
    m_buffer.reset();

    // The name is used whole: a path longer than 255 characters is an
    // ordinary path here, and cutting it would read some other file or none.
    m_buffer = VersionFile::read(GetVersionFileName());
    m_bufferSize = m_buffer ? quint32(m_buffer->bytes().size()) : 0;
    if (m_buffer) {
        if (const std::optional<QByteArray> fixed = m_buffer->query(QStringLiteral("\\")))
            m_fixedInfo.FixedBlock = VersionBlock::fixedFileInfoFrom(*fixed);
        if (const std::optional<QByteArray> table = m_buffer->query(QStringLiteral("\\VarFileInfo\\Translation"))) {
            // Each entry is four bytes, language first: 09 04 E4 04 gives 0x0409 and 0x04E4, named
            // "040904e4". The bound keeps both reads inside the table.
            for (qsizetype at = 0; at + 4 <= table->size(); at += 4) {
                VersionBlock::Translation translation;
                translation.language = qFromLittleEndian<quint16>(table->constData() + at);
                translation.codePage = qFromLittleEndian<quint16>(table->constData() + at + 2);
                m_translations.append(VersionBlock::blockName(translation));
            }
        }
        // Must follow the filling of FixedBlock above, as the accessors give 0 without it.
        m_fileVersionNumber = TVersionNumberInformation(m_fixedInfo.FileVersionMS(), m_fixedInfo.FileVersionLS());
        m_fileVersionNumber.Valid = true;
        m_productVersionNumber =
            TVersionNumberInformation(m_fixedInfo.ProductVersionMS(), m_fixedInfo.ProductVersionLS());
        m_productVersionNumber.Valid = true;
    } else {
        // The old numbers remain in the objects, but with Valid false Part gives 0 and AsString an
        // empty text.
        m_fileVersionNumber.Valid = false;
        m_productVersionNumber.Valid = false;
    }
    // An index kept from a file with more translations could point past the new list.
    if (m_translationIndex >= m_translations.size())
        m_translationIndex = 0;
    UpdateDisplay();
}

void TVersionInfoResource::UpdateDisplay()
{
    // Shows the number from the fixed part, not the FileVersion string, which may be worded
    // differently.
    if (m_versionLabel)
        m_versionLabel->setText(m_fileVersionNumber.AsString());
    if (m_copyrightLabel)
        m_copyrightLabel->setText(GetPreDef(pdLegalCopyright));
    if (m_productLabel)
        m_productLabel->setText(GetPreDef(pdProductName));
    if (m_descriptionLabel)
        m_descriptionLabel->setText(GetPreDef(pdFileDescription));
    if (m_versionListView)
        FillListView();
}

QString TVersionInfoResource::GetBuildFlags() const
{
    const TFileFlags flags = m_fixedInfo.FileFlags();
    QStringList texts;
    // The table's order decides the order of the text, not the bit order: Patched comes before
    // Pre-Release.
    for (const FileFlagName &flag : fileFlagNames) {
        if (flags & (1u << flag.member))
            texts.append(QString::fromLatin1(flag.text));
    }
    return texts.join(QLatin1String(", "));
}

void TVersionInfoResource::FillListView()
{
    QTreeWidget *const listView = m_versionListView;
    // UpdateDisplay has checked this already, but the method is public and can be called without a
    // list bound.
    if (!listView)
        return;
    // Drops the rows of the last filling, so repeated updates do not pile up.
    listView->clear();
    listView->setRootIsDecorated(false);
    listView->setItemsExpandable(false);
    listView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    listView->setSortingEnabled(false);
    listView->header()->setSectionsClickable(false);
    listView->setColumnCount(2);
    listView->setHeaderLabels({tr("Resource"), tr("Value")});
    // Sized to the header, and the last column takes the rest of the width.
    listView->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    listView->header()->setStretchLastSection(true);

    // The array's order is the order on screen. Both versions and the build flags come from the
    // fixed part, the other rows from the string table.
    const struct
    {
        TPreDef name;
        QString value;
    } rows[] = {
        {pdProductName, GetPreDef(pdProductName)},
        {pdProductVersion, m_productVersionNumber.AsString()},
        {pdCompanyName, GetPreDef(pdCompanyName)},
        {pdLegalCopyright, GetPreDef(pdLegalCopyright)},
        {pdLegalTrademarks, GetPreDef(pdLegalTrademarks)},
        {pdFileDescription, GetPreDef(pdFileDescription)},
        {pdFileVersion, m_fileVersionNumber.AsString()},
        {pdInternalName, GetPreDef(pdInternalName)},
        {pdOriginalFilename, GetPreDef(pdOriginalFilename)},
        {pdBuildFlags, GetBuildFlags()},
    };
    for (const auto &row : rows) {
        // A name without a value gets no row even when its bit is set. The tree given as parent
        // takes ownership of the item.
        if ((m_showResource & preDefBit(row.name)) && !row.value.isEmpty())
            new QTreeWidgetItem(listView, {preDefKey(row.name), row.value});
    }
}
