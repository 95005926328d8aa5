/*
 * Raises real signals in the test process and checks that a live TerminationSignals object reports
 * each one through terminationRequested, with the signal number as its argument.
 */
#include "platform/TerminationSignals.h"

#include <QSignalSpy>
#include <QtTest>

#include <csignal>

class TestTerminationSignals : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void signalArrivesInTheEventLoop_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }

    void signalArrivesInTheEventLoop()
    {
        QFETCH(int, signalNumber);
        TerminationSignals signals_;
        QSignalSpy spy(&signals_, &TerminationSignals::terminationRequested);
        QVERIFY(!signals_.received());

        // The process survives the signal: the handler only records it.
        ::raise(signalNumber);
        // Emission needs the event loop, so the check polls while events run; comparing straight
        // after raise() could come too early.
        QTRY_COMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), signalNumber);
        QVERIFY(signals_.received());
    }

    void twoSignalsAreBothDelivered()
    {
        TerminationSignals signals_;
        QSignalSpy spy(&signals_, &TerminationSignals::terminationRequested);
        ::raise(SIGTERM);
        ::raise(SIGINT);
        // Both signals are raised before the event loop runs, so the second must not overwrite the
        // first.
        QTRY_COMPARE(spy.count(), 2);
    }
};

QTEST_GUILESS_MAIN(TestTerminationSignals)
#include "tst_terminationsignals.moc"
