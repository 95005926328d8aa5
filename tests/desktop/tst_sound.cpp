// Sound::playFile against a real sound server: what it plays is recorded from
// the monitor of a null sink and measured, not merely requested. The harness
// (run-qtest.sh --sound) starts a private PulseAudio server and names its
// sink in DESK_SINK; without --sound the machine has no sound server at all,
// and only the cases about that run.

#include "platform/Sound.h"

#include <QDataStream>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QtMath>

namespace {

// A mono 16-bit PCM wave file holding a sine tone at half of full scale.
void writeTone(const QString &path, int milliseconds, double frequency = 440.0)
{
    const int rate = 44100;
    const quint32 samples = quint32(qint64(rate) * milliseconds / 1000);
    const quint32 dataBytes = samples * 2;
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    out << quint32(36 + dataBytes);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(1) << quint32(rate) << quint32(rate * 2)
        << quint16(2) << quint16(16);
    out.writeRawData("data", 4);
    out << dataBytes;
    for (quint32 i = 0; i < samples; ++i)
        out << qint16(qRound(16383 * qSin(2 * M_PI * frequency * i / rate)));
}

QString sink()
{
    return qEnvironmentVariable("DESK_SINK");
}

bool run(const QString &program, const QStringList &arguments, QByteArray *output = nullptr)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(10000))
        return false;
    if (output)
        *output = process.readAll();
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Records the null sink's monitor with parecord into a WAV file.
class Recording
{
public:
    explicit Recording(const QString &path) : m_path(path) {}
    ~Recording() { stop(); }

    bool start()
    {
        m_recorder.start(QStringLiteral("parecord"),
                         {QStringLiteral("--device=%1.monitor").arg(sink()),
                          QStringLiteral("--file-format=wav"), QStringLiteral("--latency-msec=20"),
                          m_path});
        if (!m_recorder.waitForStarted(5000))
            return false;
        // Only a connected recorder hears what is played next.
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 10000) {
            QByteArray streams;
            if (run(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("short"),
                                              QStringLiteral("source-outputs")},
                    &streams)
                && !streams.trimmed().isEmpty()) {
                return true;
            }
            QTest::qWait(50);
        }
        return false;
    }

    // Seconds of audio written so far (the monitor gives 44.1 kHz stereo
    // 16-bit samples; the header is 44 bytes). A sink with nothing playing
    // gives no samples at all.
    double recordedSeconds() const
    {
        return qMax<qint64>(0, QFileInfo(m_path).size() - 44) / 176400.0;
    }

    void stop()
    {
        if (m_recorder.state() == QProcess::NotRunning)
            return;
        m_recorder.terminate();  // parecord completes the file on SIGTERM
        if (!m_recorder.waitForFinished(5000))
            m_recorder.kill();
    }

    struct Stats
    {
        double seconds = 0;
        double rms = 0;
    };

    // The recording measured with sox.
    Stats measure()
    {
        stop();
        Stats stats;
        QByteArray report;
        run(QStringLiteral("sox"), {m_path, QStringLiteral("-n"), QStringLiteral("stat")}, &report);
        for (const QByteArray &line : report.split('\n')) {
            const int colon = line.indexOf(':');
            if (colon < 0)
                continue;
            const QByteArray name = line.left(colon).simplified();
            const double value = line.mid(colon + 1).trimmed().toDouble();
            if (name == "Length (seconds)")
                stats.seconds = value;
            else if (name == "RMS amplitude")
                stats.rms = value;
        }
        return stats;
    }

private:
    QString m_path;
    QProcess m_recorder;
};

} // namespace

#define REQUIRE_SOUND_SERVER()                                                                      \
    do {                                                                                            \
        if (sink().isEmpty())                                                                       \
            QSKIP("needs the harness's sound server (run-qtest.sh --sound)");                      \
    } while (false)

class TestSound : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void playsWaveFile();
    void playsAgainAndReplaces();
    void unplayableFilesStaySilent_data();
    void unplayableFilesStaySilent();
    void withoutSoundServerNeverBlocks();

private:
    QTemporaryDir m_dir;
};

void TestSound::initTestCase()
{
    QVERIFY(m_dir.isValid());
    writeTone(m_dir.filePath(QStringLiteral("tone.wav")), 600);
    writeTone(m_dir.filePath(QStringLiteral("other.wav")), 600, 880);
    QFile garbage(m_dir.filePath(QStringLiteral("garbage.wav")));
    QVERIFY(garbage.open(QIODevice::WriteOnly));
    garbage.write(QByteArray(4096, '\x5a'));
}

void TestSound::playsWaveFile()
{
    REQUIRE_SOUND_SERVER();
    Recording recording(m_dir.filePath(QStringLiteral("played.wav")));
    QVERIFY(recording.start());

    QElapsedTimer call;
    call.start();
    Sound::playFile(m_dir.filePath(QStringLiteral("tone.wav")));
    // Asynchronous: the call comes back long before the 0.6 s tone is over.
    QVERIFY2(call.elapsed() < 500, qPrintable(QString::number(call.elapsed())));

    QTRY_VERIFY_WITH_TIMEOUT(recording.recordedSeconds() >= 0.8, 15000);
    const Recording::Stats stats = recording.measure();
    QVERIFY2(stats.seconds > 0 && stats.rms > 0.01,
             qPrintable(QStringLiteral("%1 s, RMS %2").arg(stats.seconds).arg(stats.rms)));
}

// The one effect object of the program must play a second time, the same file
// and another one, as alarm after alarm does.
void TestSound::playsAgainAndReplaces()
{
    REQUIRE_SOUND_SERVER();
    const QStringList files = {QStringLiteral("tone.wav"), QStringLiteral("tone.wav"),
                               QStringLiteral("other.wav")};
    int round = 0;
    for (const QString &file : files) {
        Recording recording(m_dir.filePath(QStringLiteral("again%1.wav").arg(++round)));
        QVERIFY(recording.start());
        Sound::playFile(m_dir.filePath(file));
        QTRY_VERIFY_WITH_TIMEOUT(recording.recordedSeconds() >= 0.8, 15000);
        const Recording::Stats stats = recording.measure();
        QVERIFY2(stats.rms > 0.01, qPrintable(QStringLiteral("round %1 (%2): %3 s, RMS %4")
                                                  .arg(round).arg(file).arg(stats.seconds)
                                                  .arg(stats.rms)));
    }
}

void TestSound::unplayableFilesStaySilent_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("missing file") << QStringLiteral("missing.wav");
    QTest::newRow("not a wave file") << QStringLiteral("garbage.wav");
    QTest::newRow("a folder") << QString();
    QTest::newRow("empty name") << QStringLiteral("<empty>");
}

void TestSound::unplayableFilesStaySilent()
{
    REQUIRE_SOUND_SERVER();
    QFETCH(QString, name);
    QString path = m_dir.filePath(name);
    if (name == QLatin1String("<empty>"))
        path.clear();

    Recording recording(m_dir.filePath(QStringLiteral("silent.wav")));
    QVERIFY(recording.start());
    QElapsedTimer call;
    call.start();
    Sound::playFile(path);
    QVERIFY2(call.elapsed() < 500, qPrintable(QString::number(call.elapsed())));
    // Nothing can announce that nothing plays: watch the sink for a while
    // (longer than the played case needs to show sound) and then measure.
    QTest::qWait(1500);
    const Recording::Stats stats = recording.measure();
    QVERIFY2(stats.rms <= 0.001, qPrintable(QStringLiteral("%1 s, RMS %2").arg(stats.seconds)
                                                .arg(stats.rms)));
}

void TestSound::withoutSoundServerNeverBlocks()
{
    if (!sink().isEmpty())
        QSKIP("runs only on a machine without a sound server");
    // With no server the effect reports that it plays and never finishes;
    // nothing may wait for it, neither the call nor a second alarm after it.
    for (const QString &file : {QStringLiteral("tone.wav"), QStringLiteral("tone.wav"),
                                QStringLiteral("other.wav"), QStringLiteral("garbage.wav")}) {
        QElapsedTimer call;
        call.start();
        Sound::playFile(m_dir.filePath(file));
        QVERIFY2(call.elapsed() < 500, qPrintable(QString::number(call.elapsed())));
        // Let the background loading and the failing connection run.
        QTest::qWait(300);
    }
}

QTEST_GUILESS_MAIN(TestSound)
#include "tst_sound.moc"
