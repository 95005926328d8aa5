#pragma once

#include <functional>
#include <utility>

class QObject;

// A plain notification from the framework: Sender is the object raising it.
using TNotifyEvent = std::function<void(QObject *Sender)>;

// A question the framework asks before a load or save: isOK is true on entry,
// and the handler vetoes by setting it to false.
using TAuthoriseEvent = std::function<void(QObject *Sender, bool &isOK)>;

// The events of a load and a save cycle, raised alike by a form source for
// the whole window and by a stored component for its own part: a veto, then
// an event before and one after the values are read or written.
class TKwIniCycleEvents
{
public:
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

protected:
    ~TKwIniCycleEvents() = default;

    // Runs one cycle for `sender`: the veto, and unless vetoed the before
    // event, `body` and the after event. Each handler is copied just before it
    // runs, since a handler may replace itself or the ones that follow.
    template <typename Body>
    static void runCycle(QObject *sender, const TAuthoriseEvent &check, const TNotifyEvent &before,
                         const TNotifyEvent &after, Body &&body)
    {
        bool isOK = true;
        if (const TAuthoriseEvent checkNow = check)
            checkNow(sender, isOK);
        if (!isOK)
            return;
        if (const TNotifyEvent beforeNow = before)
            beforeNow(sender);
        body();
        if (const TNotifyEvent afterNow = after)
            afterNow(sender);
    }

private:
    TAuthoriseEvent m_checkLoad;
    TNotifyEvent m_beforeLoad;
    TNotifyEvent m_afterLoad;
    TAuthoriseEvent m_checkSave;
    TNotifyEvent m_beforeSave;
    TNotifyEvent m_afterSave;
};
