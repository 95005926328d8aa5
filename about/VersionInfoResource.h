#pragma once

#include "VersionBlock.h"

#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTreeWidget>

#include <optional>

// The predefined string names of a version block, in this order; a name's
// value is its bit in TPreDefs.
enum TPreDef {
    pdCompanyName,
    pdFileDescription,
    pdFileVersion,
    pdInternalName,
    pdLegalCopyright,
    pdLegalTrademarks,
    pdOriginalFilename,
    pdProductName,
    pdProductVersion,
    pdComments,
    pdBuildFlags,
};
constexpr int preDefCount = pdBuildFlags + 1;

// A set of TPreDef, bit n for name n.
using TPreDefs = quint16;
constexpr TPreDefs preDefBit(TPreDef name) { return TPreDefs(1u << name); }
constexpr TPreDefs allPreDefs = TPreDefs((1u << preDefCount) - 1);

// The key a string query and a list row use for the name.
QString preDefKey(TPreDef name);

// The six file flags; member n is bit n of TFileFlags.
enum TFileFlag { ffDebug, ffInfoInferred, ffPatched, ffPreRelease, ffPrivate, ffSpecial };
using TFileFlags = quint8;

// A four-part version number, read from a file or not.
class TVersionNumberInformation
{
public:
    TVersionNumberInformation(quint32 versionMS = 0, quint32 versionLS = 0);

    // Parts 0 to 3, most significant first; 0 for any other index and
    // whenever the number was not read.
    quint16 Part(int index) const;
    // "1.4.2.6", or empty when the number was not read.
    QString AsString() const;

    bool Valid = false;
    quint32 VersionMS = 0;
    quint32 VersionLS = 0;
};

// The fixed part of the version data a reader holds; the numbers are 0 and
// the flags empty while there is none.
class TFixedFileVersionInfo
{
public:
    quint32 FileVersionMS() const;
    quint32 FileVersionLS() const;
    quint32 ProductVersionMS() const;
    quint32 ProductVersionLS() const;
    TFileFlags FileFlags() const;

    std::optional<VersionBlock::FixedFileInfo> FixedBlock;
};

// Reads the version data of a file, by default the running program's own,
// and offers its strings, version numbers and flags. It can show them in up
// to four labels and a list view in report style: binding a label takes its
// name out of the list's rows, as the label shows it already. Nothing here
// reports a failure: a file without version data gives empty values.
class TVersionInfoResource : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString Filename READ Filename WRITE setFilename)
    Q_PROPERTY(bool ForceEXE READ ForceEXE WRITE setForceEXE)
    Q_PROPERTY(QString CompanyName READ CompanyName)
    Q_PROPERTY(QString FileDescription READ FileDescription)
    Q_PROPERTY(QString InternalName READ InternalName)
    Q_PROPERTY(QString LegalCopyright READ LegalCopyright)
    Q_PROPERTY(QString LegalTrademarks READ LegalTrademarks)
    Q_PROPERTY(QString OriginalFilename READ OriginalFilename)
    Q_PROPERTY(QString ProductName READ ProductName)
    Q_PROPERTY(QString Comments READ Comments)
    Q_PROPERTY(QLabel *VersionLabel READ VersionLabel WRITE setVersionLabel)
    Q_PROPERTY(QTreeWidget *VersionListView READ VersionListView WRITE setVersionListView)
    Q_PROPERTY(QLabel *DescriptionLabel READ DescriptionLabel WRITE setDescriptionLabel)
    Q_PROPERTY(QLabel *CopyrightLabel READ CopyrightLabel WRITE setCopyrightLabel)
    Q_PROPERTY(QLabel *ProductLabel READ ProductLabel WRITE setProductLabel)
    Q_PROPERTY(quint16 ShowResource READ ShowResource WRITE setShowResource)

public:
    explicit TVersionInfoResource(QObject *owner = nullptr);
    ~TVersionInfoResource() override;

    // The step after the stored properties are applied: the first read.
    void Loaded();

    QString Filename() const { return m_filename; }
    // Reads the file again, also when the name is the same.
    void setFilename(const QString &filename);
    bool ForceEXE() const { return m_forceExe; }
    void setForceEXE(bool forceExe);

    QString CompanyName() const { return GetPreDef(pdCompanyName); }
    QString FileDescription() const { return GetPreDef(pdFileDescription); }
    QString InternalName() const { return GetPreDef(pdInternalName); }
    QString LegalCopyright() const { return GetPreDef(pdLegalCopyright); }
    QString LegalTrademarks() const { return GetPreDef(pdLegalTrademarks); }
    QString OriginalFilename() const { return GetPreDef(pdOriginalFilename); }
    QString ProductName() const { return GetPreDef(pdProductName); }
    QString Comments() const { return GetPreDef(pdComments); }

    QLabel *VersionLabel() const { return m_versionLabel; }
    void setVersionLabel(QLabel *label);
    QTreeWidget *VersionListView() const { return m_versionListView; }
    void setVersionListView(QTreeWidget *listView);
    QLabel *DescriptionLabel() const { return m_descriptionLabel; }
    void setDescriptionLabel(QLabel *label);
    QLabel *CopyrightLabel() const { return m_copyrightLabel; }
    void setCopyrightLabel(QLabel *label);
    QLabel *ProductLabel() const { return m_productLabel; }
    void setProductLabel(QLabel *label);
    TPreDefs ShowResource() const { return m_showResource; }
    void setShowResource(TPreDefs names);

    const TVersionNumberInformation &FileVersionNumber() const { return m_fileVersionNumber; }
    const TVersionNumberInformation &ProductVersionNumber() const { return m_productVersionNumber; }
    const TFixedFileVersionInfo &FixedInfo() const { return m_fixedInfo; }
    const QStringList &Translations() const { return m_translations; }
    int TranslationIndex() const { return m_translationIndex; }
    // The whole version data read, and its size; empty and 0 when none.
    QByteArray Buffer() const;
    quint32 BufferSize() const { return m_bufferSize; }

    // The value of a predefined name; empty for an index outside them.
    QString GetPreDef(int index) const;
    // A string of the block the translation index chooses; empty when the
    // data has no such string.
    QString QueryString(const QString &keyName) const;

    virtual QString GetVersionFileName() const;
    virtual void UpdateDisplay();
    // The set file flags as text, "Debug, Pre-Release".
    virtual QString GetBuildFlags() const;
    virtual void FillListView();
    virtual void ReadVersionInfo();

private:
    void bindLabel(QPointer<QLabel> &field, QLabel *label, TPreDef shownByLabel);

    std::optional<VersionBlock::Parsed> m_buffer;
    quint32 m_bufferSize = 0;
    QString m_filename;
    QStringList m_translations;
    int m_translationIndex = 0;
    TFixedFileVersionInfo m_fixedInfo;
    bool m_forceExe = false;
    TVersionNumberInformation m_fileVersionNumber;
    TVersionNumberInformation m_productVersionNumber;
    // Bound controls: a control that goes away unbinds itself.
    QPointer<QLabel> m_versionLabel;
    QPointer<QLabel> m_copyrightLabel;
    QPointer<QTreeWidget> m_versionListView;
    QPointer<QLabel> m_descriptionLabel;
    QPointer<QLabel> m_productLabel;
    TPreDefs m_showResource = allPreDefs;
};
