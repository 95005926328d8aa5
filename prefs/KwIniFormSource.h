#pragma once

#include "KwIniEvents.h"
#include "KwIniPrefSource.h"

#include "platform/PreferenceAccess.h"

#include <QList>
#include <QObject>
#include <QPointer>

class TKwIniComponent;

// The per-window hub of the preference framework. It keeps the window's
// stored components that are linked to it, in the order they were linked,
// runs the load and save cycles over them with a veto and before and after
// events, and forwards single reads and writes to its preference source.
//
// A whole Load() or Save() - the check, the before event, the components'
// cycle and the after event with everything its handler reads or writes - is
// one run of the preference source (BeginUpdate / EndUpdate), so that saving
// the whole alarm list writes the settings file once.
class TKwIniFormSource : public QObject, public PreferenceAccess
{
    Q_OBJECT
    Q_PROPERTY(bool AutoLink READ AutoLink WRITE setAutoLink)
    Q_PROPERTY(TKwIniPrefSource *PrefSource READ PrefSource WRITE setPrefSource)

public:
    explicit TKwIniFormSource(QObject *owner = nullptr);
    // Unlinks every linked component. A link found broken is reported in the
    // error box (a destructor cannot raise), and the destruction completes.
    ~TKwIniFormSource() override;

    // Turning AutoLink on links the owner's stored components that have no
    // form source yet; a stored component created later on the same owner
    // links itself. Turning it off unlinks nothing.
    bool AutoLink() const { return m_autoLink; }
    void setAutoLink(bool autoLink);

    // Not owned; it may belong to another window. When it is destroyed first,
    // the form source forgets it.
    TKwIniPrefSource *PrefSource() const { return m_prefSource; }
    void setPrefSource(TKwIniPrefSource *source);

    const TAuthoriseEvent &CheckLoad() const { return m_checkLoad; }
    void setCheckLoad(TAuthoriseEvent handler) { m_checkLoad = std::move(handler); }
    const TNotifyEvent &BeforeLoad() const { return m_beforeLoad; }
    void setBeforeLoad(TNotifyEvent handler) { m_beforeLoad = std::move(handler); }
    const TNotifyEvent &AfterLoad() const { return m_afterLoad; }
    void setAfterLoad(TNotifyEvent handler) { m_afterLoad = std::move(handler); }
    const TAuthoriseEvent &CheckSave() const { return m_checkSave; }
    void setCheckSave(TAuthoriseEvent handler) { m_checkSave = std::move(handler); }
    const TNotifyEvent &BeforeSave() const { return m_beforeSave; }
    void setBeforeSave(TNotifyEvent handler) { m_beforeSave = std::move(handler); }
    const TNotifyEvent &AfterSave() const { return m_afterSave; }
    void setAfterSave(TNotifyEvent handler) { m_afterSave = std::move(handler); }

    // In the order they were linked. An entry is null where a component
    // went away without unlinking (which the destruction check reports).
    QList<TKwIniComponent *> LinkedComponents() const;

    // The cycles. Each raises message 4 when there is no PrefSource; a veto
    // ends it silently. The after event runs after the preference source's
    // FinishIni. An error ends the cycle where it happens.
    void Load();
    void Save();

    // Forwarded to PrefSource; message 4 when there is none. Outside a cycle
    // each one opens and closes an on-demand source by itself.
    void WriteBool(const QString &Section, const QString &Identifier, bool Value) override;
    bool ReadBool(const QString &Section, const QString &Identifier, bool Default) override;
    void WriteInteger(const QString &Section, const QString &Identifier, qint32 Value) override;
    qint32 ReadInteger(const QString &Section, const QString &Identifier, qint32 Default) override;
    void WriteString(const QString &Section, const QString &Identifier, const QString &Value) override;
    QString ReadString(const QString &Section, const QString &Identifier, const QString &Default) override;
    bool SectionExists(const QString &Section) override;

    // Only TKwIniComponent::setIniSource calls these, which keeps a
    // component linked here exactly while its IniSource is this form source.
    void AddLink(TKwIniComponent *component);
    void RemoveLink(TKwIniComponent *component);

private:
    TKwIniPrefSource &Source() const;
    void RunCycle(const TAuthoriseEvent &check, const TNotifyEvent &before, const TNotifyEvent &after,
                  void (TKwIniComponent::*prefs)());
    void UnlinkAll();

    bool m_autoLink = false;
    QPointer<TKwIniPrefSource> m_prefSource;
    TAuthoriseEvent m_checkLoad;
    TNotifyEvent m_beforeLoad;
    TNotifyEvent m_afterLoad;
    TAuthoriseEvent m_checkSave;
    TNotifyEvent m_beforeSave;
    TNotifyEvent m_afterSave;
    QList<QPointer<TKwIniComponent>> m_linked;
};
