#pragma once

#include <QString>
#include <QStringList>

// The six typed reads and writes of a preference store, addressed by section
// and identifier. The preference framework implements it; the alarm records
// and the preferences dialog read and write the settings file only through it.
// A read returns the stored value, or the default when there is none.
class PreferenceAccess
{
public:
    virtual ~PreferenceAccess() = default;

    virtual void WriteBool(const QString &Section, const QString &Identifier, bool Value) = 0;
    virtual bool ReadBool(const QString &Section, const QString &Identifier, bool Default) = 0;
    virtual void WriteInteger(const QString &Section, const QString &Identifier, qint32 Value) = 0;
    virtual qint32 ReadInteger(const QString &Section, const QString &Identifier, qint32 Default) = 0;
    virtual void WriteString(const QString &Section, const QString &Identifier, const QString &Value) = 0;
    virtual QString ReadString(const QString &Section, const QString &Identifier, const QString &Default) = 0;
    // Whether the store has the section, even one with no values in it.
    virtual bool SectionExists(const QString &Section) = 0;
    // The names of the store's sections, each once, in the order they stand.
    virtual QStringList ReadSections() = 0;
};

// A preference store that hands every read and write on to another one,
// asked for afresh at each call.
class ForwardingPreferenceAccess : public PreferenceAccess
{
public:
    void WriteBool(const QString &Section, const QString &Identifier, bool Value) override
    {
        forwardTarget().WriteBool(Section, Identifier, Value);
    }
    bool ReadBool(const QString &Section, const QString &Identifier, bool Default) override
    {
        return forwardTarget().ReadBool(Section, Identifier, Default);
    }
    void WriteInteger(const QString &Section, const QString &Identifier, qint32 Value) override
    {
        forwardTarget().WriteInteger(Section, Identifier, Value);
    }
    qint32 ReadInteger(const QString &Section, const QString &Identifier, qint32 Default) override
    {
        return forwardTarget().ReadInteger(Section, Identifier, Default);
    }
    void WriteString(const QString &Section, const QString &Identifier, const QString &Value) override
    {
        forwardTarget().WriteString(Section, Identifier, Value);
    }
    QString ReadString(const QString &Section, const QString &Identifier, const QString &Default) override
    {
        return forwardTarget().ReadString(Section, Identifier, Default);
    }
    bool SectionExists(const QString &Section) override { return forwardTarget().SectionExists(Section); }
    QStringList ReadSections() override { return forwardTarget().ReadSections(); }

protected:
    virtual PreferenceAccess &forwardTarget() = 0;
};
