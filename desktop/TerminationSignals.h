#pragma once

#include <QObject>

class QSocketNotifier;

// Turns the signals with which a desktop or a terminal ends a program
// (SIGTERM, SIGINT, SIGHUP) into a Qt signal delivered on the GUI thread, so
// the program can end the normal way and write its settings. The handler only
// writes to a self-pipe; everything else happens in the event loop.
//
// Until the program has loaded what it would save, a signal must not wait for
// the event loop: start-up may be blocked in a read that only the signal can
// end, and an orderly end would write settings that were never read. In that
// phase (EndAtOnce) the signal ends the process at once, as if no handler
// were installed; only while an event loop waits for events (a message box
// shown during start-up) is it delivered as usual, since then it is read at
// once and the program can end the normal way.
class TerminationSignals : public QObject
{
    Q_OBJECT

public:
    enum class Handling {
        Deliver,    // emit terminationRequested from the event loop
        EndAtOnce,  // end the process at once, by the signal itself,
                    // unless an event loop waits for events
    };

    // Installs the handlers, delivering; they are restored to the defaults on
    // destruction. Only one instance may exist at a time.
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

    // Safe at any time: a signal sees either the old or the new handling.
    void setHandling(Handling handling);
    Handling handling() const;

    // True once a termination signal has arrived.
    bool received() const { return m_received; }

Q_SIGNALS:
    void terminationRequested(int signalNumber);

private:
    void readSignal();

    QSocketNotifier *m_notifier = nullptr;
    bool m_received = false;
};
