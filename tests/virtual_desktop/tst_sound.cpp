// Sound::playFile against a real sound server: what it plays is recorded from
// the monitor of a null sink and measured, not merely requested. The harness
// (run-qtest.sh --sound) starts a private PulseAudio server and names its
// sink in DESK_SINK; without --sound the machine has no sound server at all,
// and only the cases about that run. The sound files are made here with
// libsndfile, in every layout the program must play.

#include "desktop/Sound.h"
#include "support/ToneFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace ToneFiles;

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

    // Returns once the recorder hears the sink: only then does it hear all
    // of what is played next. While another recorder with as short a
    // latency listens (see TestSound::initTestCase), the sink passes on what
    // it plays, silence included, a few hundredths of a second after it.
    bool start()
    {
        // A case's recording may have the name of an earlier one.
        QFile::remove(m_path);
        m_recorder.start(QStringLiteral("parecord"),
                         {QStringLiteral("--device=%1.monitor").arg(sink()),
                          QStringLiteral("--file-format=wav"), QStringLiteral("--latency-msec=20"),
                          m_path});
        if (!m_recorder.waitForStarted(5000))
            return false;
        return QTest::qWaitFor([this] { return recordedSeconds() > 0; }, 10000);
    }

    // Seconds of audio written so far (the monitor gives 44.1 kHz stereo
    // 16-bit samples; the header is 44 bytes).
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
        // From the first to the last sample above 1 % of full scale.
        double audibleSeconds = 0;
        // Up to the first such sample.
        double silentLead = 0;
    };

    // The recording measured with sox.
    Stats measure()
    {
        stop();
        Stats stats = statsOf({});
        const QStringList trimSilence = {QStringLiteral("silence"), QStringLiteral("1"),
                                         QStringLiteral("0.005"), QStringLiteral("1%")};
        const QStringList reverse = {QStringLiteral("reverse")};
        stats.audibleSeconds = statsOf(trimSilence + reverse + trimSilence + reverse).seconds;
        stats.silentLead = stats.seconds - statsOf(trimSilence).seconds;
        return stats;
    }

private:
    Stats statsOf(const QStringList &effects) const
    {
        Stats stats;
        QByteArray report;
        run(QStringLiteral("sox"),
            QStringList{m_path, QStringLiteral("-n")} + effects + QStringList{QStringLiteral("stat")},
            &report);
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

    QString m_path;
    QProcess m_recorder;
};

// Whether anything plays into the sound server: the player's stream stays
// connected while its sound lasts, and is let go once it is over.
bool somethingPlays()
{
    QByteArray streams;
    return run(QStringLiteral("pactl"),
               {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sink-inputs")}, &streams)
        && !streams.trimmed().isEmpty();
}

// Catches what is written to standard error meanwhile, where the reason a
// sound cannot play goes.
class StandardErrorCapture
{
public:
    StandardErrorCapture()
    {
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        if (m_file.open())
            ::dup2(m_file.handle(), STDERR_FILENO);
    }
    ~StandardErrorCapture() { restore(); }

    QString text()
    {
        restore();
        m_file.seek(0);
        return QString::fromLocal8Bit(m_file.readAll());
    }

private:
    void restore()
    {
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
        m_saved = -1;
    }

    QTemporaryFile m_file;
    int m_saved = -1;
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
    // First: nothing has loaded the module yet, and it is loaded once, by
    // the first sound that finds it.
    void stopBeforeAnySoundLoadsNothing();
    void withoutTheModuleStaysSilent();
    void playsEveryLayout_data();
    void playsEveryLayout();
    void playsAgainAndReplaces();
    void playsTheFileAsItIsAtEachFiring();
    void unplayableFilesStaySilent_data();
    void unplayableFilesStaySilent();
    void lowRatesAreRefused_data();
    void lowRatesAreRefused();
    void stopSilencesALongSound();
    void withoutSoundServerNeverBlocks();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // Plays the file and checks that the call came back at once and that the
    // sink heard all of it, audibleSeconds long.
    void checkPlayed(const QString &file, const QString &recordingName, double audibleSeconds = 1.0);
    // Plays the file and checks that the call came back at once with a
    // reason, wrote it to standard error, and that the sink stayed silent.
    void checkSilent(const QString &file, const QString &recordingName);

    QTemporaryDir m_dir;
    // Listens to the sink for the whole test (see initTestCase).
    std::unique_ptr<Recording> m_listener;
};

namespace {

// How long a silent case listens after the call: a played sound is heard
// within it (checkPlayed makes sure).
constexpr double ListenSeconds = 0.5;

} // namespace

void TestSound::initTestCase()
{
    // The player is a module the program finds beside itself; this test
    // program lives elsewhere in the build tree.
    Sound::setModuleFile(QStringLiteral(RESTIQ_SOUND_MODULE_FILE));
    QVERIFY(m_dir.isValid());
    QVERIFY(writeTone(path(QStringLiteral("tone.wav")), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 44100, 1.0)
                .isEmpty());
    QVERIFY(writeTone(path(QStringLiteral("other.wav")), SF_FORMAT_WAVEX | SF_FORMAT_FLOAT, 2, 48000, 1.0)
                .isEmpty());
    QVERIFY(writeBytes(path(QStringLiteral("garbage.wav")), QByteArray(4096, '\x5a')));

    // A null sink that nobody listens to with a short latency renders two
    // seconds ahead, and a recorder that connects waits up to that long
    // before it hears anything. One recorder listens all along, so that the
    // sink renders in short steps and each case's recorder hears at once.
    if (!sink().isEmpty()) {
        m_listener = std::make_unique<Recording>(path(QStringLiteral("listener.wav")));
        QVERIFY(m_listener->start());
    }
}

void TestSound::checkPlayed(const QString &file, const QString &recordingName, double audibleSeconds)
{
    Recording recording(path(recordingName));
    QVERIFY(recording.start());

    QElapsedTimer call;
    call.start();
    const double heardAtCall = recording.recordedSeconds();
    const QString reason = Sound::playFile(file);
    // Asynchronous: the call comes back long before the 1 s tone is over.
    QVERIFY2(call.elapsed() < 500, qPrintable(QString::number(call.elapsed())));
    QVERIFY2(reason.isEmpty(), qPrintable(reason));

    // The whole sound reaches the sink, its end too, and then the player
    // lets go of its stream.
    QTRY_VERIFY_WITH_TIMEOUT(recording.recordedSeconds() >= heardAtCall + audibleSeconds, 15000);
    QTRY_VERIFY_WITH_TIMEOUT(!somethingPlays(), 15000);
    const Recording::Stats stats = recording.measure();
    const QString measured = QStringLiteral("%1 s, RMS %2, audible %3 s, %4 s after the call")
                                 .arg(stats.seconds).arg(stats.rms).arg(stats.audibleSeconds)
                                 .arg(stats.silentLead - heardAtCall);
    QVERIFY2(stats.seconds > 0 && stats.rms > 0.01, qPrintable(measured));
    QVERIFY2(std::abs(stats.audibleSeconds - audibleSeconds) < 0.1, qPrintable(measured));
    // Heard soon enough that a silent case, listening as long, would have
    // heard it.
    QVERIFY2(stats.silentLead - heardAtCall < ListenSeconds, qPrintable(measured));
}

void TestSound::checkSilent(const QString &file, const QString &recordingName)
{
    Recording recording(path(recordingName));
    QVERIFY(recording.start());
    StandardErrorCapture standardError;
    QElapsedTimer call;
    call.start();
    const double heardAtCall = recording.recordedSeconds();
    const QString reason = Sound::playFile(file);
    QVERIFY2(call.elapsed() < 500, qPrintable(QString::number(call.elapsed())));
    const QString written = standardError.text();

    // The reason comes back to the caller, and goes to standard error in one
    // line with the file's name.
    QVERIFY(!reason.isEmpty());
    QCOMPARE(written.count(QLatin1Char('\n')), 1);
    QVERIFY2(written.contains(reason) && written.contains(file), qPrintable(written));

    // Nothing can announce that nothing plays: listen to the sink for as
    // long as a played sound takes to be heard, and then measure.
    QTRY_VERIFY_WITH_TIMEOUT(recording.recordedSeconds() >= heardAtCall + ListenSeconds, 15000);
    const Recording::Stats stats = recording.measure();
    QVERIFY2(stats.rms <= 0.001, qPrintable(QStringLiteral("%1 s, RMS %2").arg(stats.seconds)
                                                .arg(stats.rms)));
}

namespace {

// Whether this process has mapped a file whose name holds the text.
bool mapped(const QByteArray &name)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(name);
}

} // namespace

void TestSound::stopBeforeAnySoundLoadsNothing()
{
    // A pop-up closed before any sound was played asks for silence: the
    // player, and the sound libraries under it, stay unloaded.
    QVERIFY(!mapped("restiq-alarm-sound"));
    Sound::stop();
    Sound::stop();
    QVERIFY(!mapped("restiq-alarm-sound"));
    QVERIFY(!mapped("libQt6Multimedia"));
}

void TestSound::withoutTheModuleStaysSilent()
{
    // A program installed without its sound module (or with a broken one)
    // stays silent and says why, at every firing, and plays once the module
    // is there.
    for (const QString &module : {m_dir.filePath(QStringLiteral("missing.so")), path(QStringLiteral("garbage.wav"))}) {
        Sound::setModuleFile(module);
        for (int firing = 0; firing < 2; ++firing) {
            StandardErrorCapture standardError;
            const QString reason = Sound::playFile(path(QStringLiteral("tone.wav")));
            if (reason.isEmpty() && firing == 0 && module.endsWith(QLatin1String("missing.so")))
                QSKIP("the module was loaded by an earlier case");
            QVERIFY2(reason.contains(QLatin1String("module")), qPrintable(reason));
            QVERIFY2(standardError.text().contains(reason), qPrintable(standardError.text()));
        }
    }
    Sound::setModuleFile(QStringLiteral(RESTIQ_SOUND_MODULE_FILE));
    if (!sink().isEmpty())
        checkPlayed(path(QStringLiteral("tone.wav")), QStringLiteral("after-module.wav"));
}

void TestSound::playsEveryLayout_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("rate");

    const int wav = SF_FORMAT_WAV;
    const int wavex = SF_FORMAT_WAVEX;
    QTest::newRow("WAV 8-bit unsigned mono") << (wav | SF_FORMAT_PCM_U8) << 1 << 22050;
    QTest::newRow("WAV 16-bit stereo") << (wav | SF_FORMAT_PCM_16) << 2 << 44100;
    QTest::newRow("WAV 24-bit mono") << (wav | SF_FORMAT_PCM_24) << 1 << 48000;
    QTest::newRow("WAV 24-bit stereo") << (wav | SF_FORMAT_PCM_24) << 2 << 44100;
    QTest::newRow("WAV 32-bit integer mono") << (wav | SF_FORMAT_PCM_32) << 1 << 44100;
    QTest::newRow("WAV 32-bit float stereo") << (wav | SF_FORMAT_FLOAT) << 2 << 48000;
    QTest::newRow("extensible 32-bit integer stereo") << (wavex | SF_FORMAT_PCM_32) << 2 << 44100;
    QTest::newRow("extensible 32-bit float mono") << (wavex | SF_FORMAT_FLOAT) << 1 << 96000;
    QTest::newRow("FLAC 16-bit stereo") << (SF_FORMAT_FLAC | SF_FORMAT_PCM_16) << 2 << 44100;
    QTest::newRow("Ogg Vorbis stereo") << (SF_FORMAT_OGG | SF_FORMAT_VORBIS) << 2 << 44100;
    // Rates the output is not opened at are resampled to the device's own.
    QTest::newRow("WAV 16-bit mono at 4,000 Hz") << (wav | SF_FORMAT_PCM_16) << 1 << 4000;
    QTest::newRow("WAV 16-bit mono at 1,000 Hz") << (wav | SF_FORMAT_PCM_16) << 1 << 1000;
    QTest::newRow("WAV 16-bit stereo at 192,000 Hz") << (wav | SF_FORMAT_PCM_16) << 2 << 192000;
    // The header claims a second, the file holds half of it.
    QTest::newRow("WAV cut short in its samples") << -1 << 2 << 44100;
}

void TestSound::playsEveryLayout()
{
    REQUIRE_SOUND_SERVER();
    QFETCH(int, format);
    QFETCH(int, channels);
    QFETCH(int, rate);

    const QString file = path(QStringLiteral("layout.snd"));
    if (format < 0) {
        QVERIFY(writeTone(file, SF_FORMAT_WAV | SF_FORMAT_PCM_16, channels, rate, 2.0).isEmpty());
        QVERIFY(writeBytes(file, readBytes(file).left(44 + rate * channels * 2)));
    } else {
        if (!canWrite(format, channels, rate))
            QSKIP("this build of libsndfile cannot write the format");
        QVERIFY(writeTone(file, format, channels, rate, 1.0).isEmpty());
    }
    checkPlayed(file, QStringLiteral("layout-played.wav"));
}

// The player must play a second time, the same file and another one, as
// alarm after alarm does.
void TestSound::playsAgainAndReplaces()
{
    REQUIRE_SOUND_SERVER();
    const QStringList files = {QStringLiteral("tone.wav"), QStringLiteral("tone.wav"),
                               QStringLiteral("other.wav")};
    int round = 0;
    for (const QString &file : files) {
        checkPlayed(path(file), QStringLiteral("again%1.wav").arg(++round));
        if (QTest::currentTestFailed())
            QFAIL(qPrintable(QStringLiteral("round %1 (%2)").arg(round).arg(file)));
    }
}

// Each firing opens the file afresh: one replaced on disk by something that
// is no sound goes silent, and one that failed plays once it is a sound again.
void TestSound::playsTheFileAsItIsAtEachFiring()
{
    REQUIRE_SOUND_SERVER();
    const QString file = path(QStringLiteral("replaced.wav"));
    QVERIFY(writeTone(file, SF_FORMAT_WAV | SF_FORMAT_PCM_24, 2, 44100, 1.0).isEmpty());
    checkPlayed(file, QStringLiteral("replaced1.wav"));
    if (QTest::currentTestFailed())
        return;

    QVERIFY(writeBytes(file, QByteArray(4096, '\x5a')));
    checkSilent(file, QStringLiteral("replaced2.wav"));
    if (QTest::currentTestFailed())
        return;

    const QString replacement = path(QStringLiteral("replacement.wav"));
    QVERIFY(writeTone(replacement, SF_FORMAT_WAVEX | SF_FORMAT_FLOAT, 1, 48000, 1.0).isEmpty());
    QVERIFY(QFile::remove(file));
    QVERIFY(QFile::rename(replacement, file));
    checkPlayed(file, QStringLiteral("replaced3.wav"));
}

void TestSound::unplayableFilesStaySilent_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("missing file") << QStringLiteral("missing.wav");
    QTest::newRow("not a sound file") << QStringLiteral("garbage.wav");
    QTest::newRow("header cut short") << QStringLiteral("cut-header.wav");
    QTest::newRow("a folder") << QStringLiteral("folder.wav");
    QTest::newRow("a FIFO") << QStringLiteral("fifo.wav");
    QTest::newRow("a device") << QStringLiteral("/dev/zero");
    QTest::newRow("empty name") << QString();
}

void TestSound::unplayableFilesStaySilent()
{
    REQUIRE_SOUND_SERVER();
    QFETCH(QString, name);
    QVERIFY(writeBytes(path(QStringLiteral("cut-header.wav")),
                       readBytes(path(QStringLiteral("tone.wav"))).left(30)));
    QDir(m_dir.path()).mkpath(QStringLiteral("folder.wav"));
    if (!QFileInfo::exists(path(QStringLiteral("fifo.wav"))))
        QCOMPARE(::mkfifo(QFile::encodeName(path(QStringLiteral("fifo.wav"))).constData(), 0600), 0);

    checkSilent(name.isEmpty() ? QString() : QDir(m_dir.path()).filePath(name),
                QStringLiteral("silent.wav"));
}

// A rate of a few hertz crashed the audio output; below a thousand a file is
// refused, saying why.
void TestSound::lowRatesAreRefused_data()
{
    QTest::addColumn<int>("rate");
    QTest::newRow("1 Hz") << 1;
    QTest::newRow("8 Hz") << 8;
    QTest::newRow("32 Hz") << 32;
    QTest::newRow("999 Hz") << 999;
}

void TestSound::lowRatesAreRefused()
{
    REQUIRE_SOUND_SERVER();
    QFETCH(int, rate);
    const QString file = path(QStringLiteral("low.wav"));
    QVERIFY(writeTone(file, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, rate, 60.0).isEmpty());
    const QString reason = Sound::playFile(file);
    QVERIFY2(reason.contains(QLatin1String("sample rate")), qPrintable(reason));
    checkSilent(file, QStringLiteral("low-played.wav"));
}

// A sound far longer than an alarm takes to answer stops when asked, at once,
// and the player plays the next sound whole.
void TestSound::stopSilencesALongSound()
{
    REQUIRE_SOUND_SERVER();
    const QString file = path(QStringLiteral("long.wav"));
    QVERIFY(writeTone(file, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100, 60.0).isEmpty());
    Recording recording(path(QStringLiteral("stopped.wav")));
    QVERIFY(recording.start());
    const QString reason = Sound::playFile(file);
    QVERIFY2(reason.isEmpty(), qPrintable(reason));
    QTRY_VERIFY_WITH_TIMEOUT(recording.recordedSeconds() >= 1.0, 15000);

    const double heardBeforeStop = recording.recordedSeconds();
    Sound::stop();
    // The player lets go of its stream, and what the sink heard ends with
    // the stop: at most the player's half-second buffer follows it.
    QTRY_VERIFY_WITH_TIMEOUT(!somethingPlays(), 2000);
    const Recording::Stats stats = recording.measure();
    const QString measured = QStringLiteral("%1 s recorded, audible %2 s, %3 s before the stop")
                                 .arg(stats.seconds).arg(stats.audibleSeconds).arg(heardBeforeStop);
    QVERIFY2(stats.rms > 0.01, qPrintable(measured));
    QVERIFY2(stats.audibleSeconds < heardBeforeStop + 0.75, qPrintable(measured));

    // Nothing is left to stop; the next sound plays whole.
    Sound::stop();
    checkPlayed(path(QStringLiteral("tone.wav")), QStringLiteral("after-stop.wav"));
}

void TestSound::withoutSoundServerNeverBlocks()
{
    if (!sink().isEmpty())
        QSKIP("runs only on a machine without a sound server");
    // With no server nothing can play, and nothing may wait for it: neither
    // the call nor a second alarm after it. Each says why it stays silent.
    for (const QString &file : {QStringLiteral("tone.wav"), QStringLiteral("tone.wav"),
                                QStringLiteral("other.wav"), QStringLiteral("garbage.wav")}) {
        QElapsedTimer call;
        call.start();
        const QString reason = Sound::playFile(path(file));
        QVERIFY2(call.elapsed() < 500, qPrintable(QString::number(call.elapsed())));
        QVERIFY2(!reason.isEmpty(), qPrintable(file));
        QTest::qWait(300);
    }
}

QTEST_GUILESS_MAIN(TestSound)
#include "tst_sound.moc"
