#pragma once

#include "RecordingPrefSource.h"

#include "prefs/KwIniComponent.h"
#include "prefs/KwIniFormSource.h"

#include <QObject>

// A component with a few published properties to store, counting how often
// its number is set.
class TGadget : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int Number READ Number WRITE setNumber)
    Q_PROPERTY(QString Text READ Text WRITE setText)

public:
    explicit TGadget(QObject *owner = nullptr, const QString &name = {})
        : QObject(owner)
    {
        setObjectName(name);
    }

    int Number() const { return m_number; }
    void setNumber(int number)
    {
        m_number = number;
        ++numberSets;
    }
    QString Text() const { return m_text; }
    void setText(const QString &text) { m_text = text; }

    int numberSets = 0;

private:
    int m_number = 0;
    QString m_text;
};

// A gadget with one more published property.
class TBigGadget : public TGadget
{
    Q_OBJECT
    Q_PROPERTY(bool Big READ Big WRITE setBig)

public:
    using TGadget::TGadget;
    bool Big() const { return m_big; }
    void setBig(bool big) { m_big = big; }

private:
    bool m_big = true;
};

// A stored component for gadgets.
class TGadgetStore : public TKwIniComponent
{
    Q_OBJECT

public:
    explicit TGadgetStore(QObject *owner, const QString &name = {}, QObject *stored = nullptr)
        : TKwIniComponent(owner)
    {
        setObjectName(name);
        setHandledClass(&TGadget::staticMetaObject);
        setStoredComponent(stored);
    }
};

// Writes the events of a form source or stored component into a log:
// "<name> CheckLoad", "<name> BeforeSave", ... Its check handlers answer with
// `allow`.
template <typename Raiser>
void recordEvents(QStringList &log, Raiser *raiser, bool allow = true)
{
    const auto note = [&log](const char *event) {
        return [&log, event](QObject *sender) { log << sender->objectName() + QLatin1Char(' ') + QLatin1String(event); };
    };
    const auto check = [&log, allow](const char *event) {
        return [&log, event, allow](QObject *sender, bool &isOK) {
            log << sender->objectName() + QLatin1Char(' ') + QLatin1String(event)
                    + QLatin1String(isOK ? "" : " (not OK on entry)");
            isOK = allow;
        };
    };
    raiser->setCheckLoad(check("CheckLoad"));
    raiser->setBeforeLoad(note("BeforeLoad"));
    raiser->setAfterLoad(note("AfterLoad"));
    raiser->setCheckSave(check("CheckSave"));
    raiser->setBeforeSave(note("BeforeSave"));
    raiser->setAfterSave(note("AfterSave"));
}
