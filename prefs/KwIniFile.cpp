#include "KwIniFile.h"

#include "platform/IniFile.h"

#include <type_traits>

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
TIniFile &TKwIniFile::accessor()
{
    EnsureActive();
    if (!m_iniAccess)
        Open();
    return *m_iniAccess;
}

template <typename Operation>
auto TKwIniFile::onDemand(Operation operation)
{
    // An error on the way leaves the source as the error found it.
    const bool wasActive = Active();
    if constexpr (std::is_void_v<std::invoke_result_t<Operation, TIniFile &>>) {
        operation(accessor());
        setActive(wasActive);
    } else {
        auto result = operation(accessor());
        setActive(wasActive);
        return result;
    }
}

void TKwIniFile::WriteBool(const QString &Section, const QString &Identifier, bool Value)
{
    onDemand([&](TIniFile &file) { file.WriteBool(Section, Identifier, Value); });
}

bool TKwIniFile::ReadBool(const QString &Section, const QString &Identifier, bool Default)
{
    return onDemand([&](TIniFile &file) { return file.ReadBool(Section, Identifier, Default); });
}

void TKwIniFile::WriteInteger(const QString &Section, const QString &Identifier, qint32 Value)
{
    onDemand([&](TIniFile &file) { file.WriteInteger(Section, Identifier, Value); });
}

qint32 TKwIniFile::ReadInteger(const QString &Section, const QString &Identifier, qint32 Default)
{
    return onDemand([&](TIniFile &file) { return file.ReadInteger(Section, Identifier, Default); });
}

void TKwIniFile::WriteString(const QString &Section, const QString &Identifier, const QString &Value)
{
    onDemand([&](TIniFile &file) { file.WriteString(Section, Identifier, Value); });
}

QString TKwIniFile::ReadString(const QString &Section, const QString &Identifier, const QString &Default)
{
    return onDemand([&](TIniFile &file) { return file.ReadString(Section, Identifier, Default); });
}

bool TKwIniFile::SectionExists(const QString &Section)
{
    return onDemand([&](TIniFile &file) { return file.SectionExists(Section); });
}

QStringList TKwIniFile::ReadSections()
{
    return onDemand([](TIniFile &file) { return file.ReadSections(); });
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
