#include "KwIniFile.h"

#include "platform/IniFile.h"

TKwIniFile::TKwIniFile(QObject *owner)
    : TKwIniPrefSource(owner)
{
}

TKwIniFile::~TKwIniFile()
{
    Close();
    // Runs still open here were cut short by an error; what they wrote is
    // kept, as it would have been without them.
    while (!m_updates.empty())
        m_updates.pop_back();
}

void TKwIniFile::setIniFile(const QString &iniFile)
{
    if (iniFile == m_iniFile)
        return;
    m_iniFile = iniFile;
    if (Active()) {
        Close();
        Open();
    }
}

void TKwIniFile::Open()
{
    m_iniAccess = std::make_unique<TIniFile>(m_iniFile);
}

void TKwIniFile::Close()
{
    m_iniAccess.reset();
}

// A source is active from construction but binds an accessor only when its
// file name is assigned; one that is used before that reads and writes the
// file it names now, rather than failing for want of an accessor.
TIniFile &TKwIniFile::Accessor()
{
    EnsureActive();
    if (!m_iniAccess)
        Open();
    return *m_iniAccess;
}

void TKwIniFile::WriteBool(const QString &Section, const QString &Identifier, bool Value)
{
    const bool wasActive = Active();
    Accessor().WriteBool(Section, Identifier, Value);
    setActive(wasActive);
}

bool TKwIniFile::ReadBool(const QString &Section, const QString &Identifier, bool Default)
{
    const bool wasActive = Active();
    const bool result = Accessor().ReadBool(Section, Identifier, Default);
    setActive(wasActive);
    return result;
}

void TKwIniFile::WriteInteger(const QString &Section, const QString &Identifier, qint32 Value)
{
    const bool wasActive = Active();
    Accessor().WriteInteger(Section, Identifier, Value);
    setActive(wasActive);
}

qint32 TKwIniFile::ReadInteger(const QString &Section, const QString &Identifier, qint32 Default)
{
    const bool wasActive = Active();
    const qint32 result = Accessor().ReadInteger(Section, Identifier, Default);
    setActive(wasActive);
    return result;
}

void TKwIniFile::WriteString(const QString &Section, const QString &Identifier, const QString &Value)
{
    const bool wasActive = Active();
    Accessor().WriteString(Section, Identifier, Value);
    setActive(wasActive);
}

QString TKwIniFile::ReadString(const QString &Section, const QString &Identifier, const QString &Default)
{
    const bool wasActive = Active();
    QString result = Accessor().ReadString(Section, Identifier, Default);
    setActive(wasActive);
    return result;
}

bool TKwIniFile::SectionExists(const QString &Section)
{
    const bool wasActive = Active();
    const bool result = Accessor().SectionExists(Section);
    setActive(wasActive);
    return result;
}

void TKwIniFile::BeginUpdate()
{
    m_updates.push_back(std::make_unique<TIniFileBatch>(m_iniFile));
}

void TKwIniFile::EndUpdate()
{
    if (m_updates.empty())
        return;
    const std::unique_ptr<TIniFileBatch> batch = std::move(m_updates.back());
    m_updates.pop_back();
    batch->Finish();
}
