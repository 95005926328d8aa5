#pragma once

#include "KwIniEvents.h"

#include "platform/PreferenceAccess.h"

#include <QObject>

// A store of named preferences, each addressed by section and identifier,
// handed out as booleans, integers or strings. This class owns the Active
// state, opening on demand (AutoActive) and the bracket of a whole load or save
// cycle (StartIni / FinishIni); a concrete source opens, closes, reads and
// writes (TKwIniFile).
class TKwIniPrefSource : public QObject, public PreferenceAccess
{
    Q_OBJECT
    Q_PROPERTY(bool Active READ Active WRITE setActive)
    Q_PROPERTY(bool AutoActive READ AutoActive WRITE setAutoActive)

public:
    explicit TKwIniPrefSource(QObject *owner = nullptr);
    ~TKwIniPrefSource() override;

    // Switching the source on opens it, switching it off closes it; the flag
    // changes before the source opens or closes. While the owner's design is
    // being read, the value is only remembered until Loaded().
    bool Active() const { return m_active; }
    void setActive(bool active);

    // Lets every operation open the source for itself.
    bool AutoActive() const { return m_autoActive; }
    void setAutoActive(bool autoActive) { m_autoActive = autoActive; }

    const TNotifyEvent &OnStartIni() const { return m_onStartIni; }
    void setOnStartIni(TNotifyEvent handler) { m_onStartIni = std::move(handler); }
    const TNotifyEvent &OnFinishIni() const { return m_onFinishIni; }
    void setOnFinishIni(TNotifyEvent handler) { m_onFinishIni = std::move(handler); }

    // Opens the source when AutoActive allows it; raises message 3 when the
    // source is still not active.
    virtual void EnsureActive();

    // The bracket of a load or save cycle: the source is opened once for the
    // whole cycle and put back as it was at its end. The bracket does not
    // nest.
    void StartIni();
    void FinishIni();

    // A run of reads and writes that the source may keep in memory and
    // commit together, once, when the outermost run ends (EndUpdate may then
    // raise the source's write error). Runs nest. Here they change nothing.
    virtual void BeginUpdate();
    virtual void EndUpdate();

    // The component model's reading of a window's design: between
    // BeginReading() and Loaded() an assignment to Active is only recorded,
    // and Loaded() applies a recorded true.
    void BeginReading() { m_reading = true; }
    virtual void Loaded();

protected:
    virtual void Open() = 0;
    virtual void Close() = 0;

private:
    bool m_active = true;
    bool m_autoActive = false;
    bool m_reading = false;
    bool m_streamedActive = false;
    bool m_savedActive = false;
    TNotifyEvent m_onStartIni;
    TNotifyEvent m_onFinishIni;
};
