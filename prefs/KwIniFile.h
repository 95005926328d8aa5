#pragma once

#include "KwIniPrefSource.h"

#include <QString>

#include <memory>
#include <vector>

class TIniFile;
class TIniFileBatch;

// The preference source that keeps its values in an INI file, through the
// platform's INI accessor (platform/IniFile.h).
//
// Each read and write opens the source first when it is switched off and
// AutoActive is set, and closes it again afterwards; an error on the way
// leaves the source as the error found it.
class TKwIniFile : public TKwIniPrefSource
{
    Q_OBJECT
    Q_PROPERTY(QString IniFile READ IniFile WRITE setIniFile)

public:
    explicit TKwIniFile(QObject *owner = nullptr);
    ~TKwIniFile() override;

    // The file's name, handed to the accessor unchanged: a bare name lies in
    // the user's configuration folder. A new name (compared exactly, letter
    // case included) rebinds an open source at once.
    const QString &IniFile() const { return m_iniFile; }
    void setIniFile(const QString &iniFile);

    // The accessor; it exists exactly while the source is open.
    TIniFile *IniAccess() const { return m_iniAccess.get(); }

    void WriteBool(const QString &Section, const QString &Identifier, bool Value) override;
    bool ReadBool(const QString &Section, const QString &Identifier, bool Default) override;
    void WriteInteger(const QString &Section, const QString &Identifier, qint32 Value) override;
    qint32 ReadInteger(const QString &Section, const QString &Identifier, qint32 Default) override;
    void WriteString(const QString &Section, const QString &Identifier, const QString &Value) override;
    QString ReadString(const QString &Section, const QString &Identifier, const QString &Default) override;
    bool SectionExists(const QString &Section) override;
    QStringList ReadSections() override;

    // The file is read at the start of the outermost run and written once, at
    // its end, when something was written.
    void BeginUpdate() override;
    void EndUpdate() override;

protected:
    void Open() override;
    void Close() override;

private:
    TIniFile &accessor();
    // Runs one read or write, opening the source for it and closing it again
    // when it was switched off.
    template <typename Operation>
    auto onDemand(Operation operation);

    QString m_iniFile;
    std::unique_ptr<TIniFile> m_iniAccess;
    std::vector<std::unique_ptr<TIniFileBatch>> m_updates;
};
