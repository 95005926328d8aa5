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
class TKwIniFormSource : public QObject, public ForwardingPreferenceAccess, public TKwIniCycleEvents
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

    // In the order they were linked. An entry is null where a component
    // went away without unlinking (which the destruction check reports).
    QList<TKwIniComponent *> LinkedComponents() const;

    // The cycles. Each raises message 4 when there is no PrefSource; a veto
    // ends it silently. The after event runs after the preference source's
    // FinishIni. An error ends the cycle where it happens.
    void Load();
    void Save();

    // Only TKwIniComponent::setIniSource calls these, which keeps a
    // component linked here exactly while its IniSource is this form source.
    void AddLink(TKwIniComponent *component);
    void RemoveLink(TKwIniComponent *component);

protected:
    // The reads and writes go to PrefSource; message 4 when there is none.
    // Outside a cycle each one opens and closes an on-demand source by itself.
    PreferenceAccess &forwardTarget() override;

private:
    TKwIniPrefSource &assignedPrefSource() const;
    void runLinkedCycle(const TAuthoriseEvent &check, const TNotifyEvent &before, const TNotifyEvent &after,
                        void (TKwIniComponent::*prefs)());
    void unlinkAll();

    bool m_autoLink = false;
    QPointer<TKwIniPrefSource> m_prefSource;
    QList<QPointer<TKwIniComponent>> m_linked;
};
