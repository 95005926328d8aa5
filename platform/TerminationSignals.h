#pragma once

#include <QObject>

class QSocketNotifier;

// Turns the signals with which a desktop or a terminal ends a program
// (SIGTERM, SIGINT, SIGHUP) into a Qt signal delivered on the GUI thread, so
// the program can end the normal way and write its settings. The handler only
// writes to a self-pipe; everything else happens in the event loop.
class TerminationSignals : public QObject
{
    Q_OBJECT

public:
    // Installs the handlers; they are restored to the defaults on destruction.
    // Only one instance may exist at a time.
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

    // True once a termination signal has arrived.
    bool received() const { return m_received; }

Q_SIGNALS:
    void terminationRequested(int signalNumber);

private:
    void readSignal();

    QSocketNotifier *m_notifier = nullptr;
    bool m_received = false;
};
