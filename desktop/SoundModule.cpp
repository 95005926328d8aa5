// The sound module: the player and all it stands on (Qt Multimedia, the
// sound server's client library, the decoders), loaded by Sound::playFile at
// the first sound. Nothing here is linked into the program itself.

#include "SoundModule.h"

#include "SoundFile.h"
#include "SoundStream.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QCoreApplication>
#include <QMediaDevices>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <memory>

namespace {

// Below this a file holds no sound anyone would call one, and the audio
// output's timing divides by it (a rate of a few hertz crashed the player).
constexpr int LowestSampleRate = 1000;
// The rates an output is opened at as the file has them; a file outside is
// resampled to the device's own rate.
constexpr int LowestOutputRate = 8000;
constexpr int HighestOutputRate = 384000;

// The richest format the device takes that keeps the file's rate (where it
// is a usual one) and channels; failing that, the device's own channel count
// at that rate; failing that, whatever the device prefers (the stream
// converts to it).
QAudioFormat outputFormatFor(const QAudioDevice &device, int fileRate, int channelCount)
{
    const QAudioFormat::SampleFormat sampleFormats[] = {QAudioFormat::Float, QAudioFormat::Int32,
                                                        QAudioFormat::Int16, QAudioFormat::UInt8};
    const QAudioFormat preferred = device.preferredFormat();
    const bool usualRate = fileRate >= qMax(LowestOutputRate, device.minimumSampleRate())
                        && fileRate <= qMin(HighestOutputRate, device.maximumSampleRate());
    const int sampleRate = usualRate ? fileRate : preferred.sampleRate();
    for (const int channels : {channelCount, preferred.channelCount()}) {
        for (const QAudioFormat::SampleFormat sampleFormat : sampleFormats) {
            QAudioFormat format;
            format.setSampleRate(sampleRate);
            format.setChannelCount(channels);
            format.setSampleFormat(sampleFormat);
            if (format.isValid() && device.isFormatSupported(format))
                return format;
        }
    }
    return preferred;
}

// Plays one sound at a time; a new one replaces the one that is playing, as a
// second alarm should: two alarms never talk over each other.
class SoundPlayer final : public QObject
{
    Q_DECLARE_TR_FUNCTIONS(Sound)

public:
    explicit SoundPlayer(QObject *parent) : QObject(parent)
    {
        m_finishTimer.setSingleShot(true);
        connect(&m_finishTimer, &QTimer::timeout, this, &SoundPlayer::stop);
    }

    ~SoundPlayer() override { stop(); }

    // Opens the file for playing; returns why it cannot be played, or
    // nothing.
    static QString openPlayable(SoundFile &file, const QString &path)
    {
        if (!file.open(path))
            return file.errorString();
        if (file.sampleRate() < LowestSampleRate)
            return tr("its sample rate of %1 Hz is too low to be played").arg(file.sampleRate());
        return {};
    }

    QString play(const QString &path)
    {
        stop();

        auto file = std::make_unique<SoundFile>();
        const QString unplayable = openPlayable(*file, path);
        if (!unplayable.isEmpty())
            return unplayable;

        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull())
            return tr("no sound output is available");
        const QAudioFormat format =
            outputFormatFor(device, file->sampleRate(), file->channelCount());
        if (!format.isValid())
            return tr("the sound output takes no format the sound can be converted to");

        auto *sink = new QAudioSink(device, format, this);
        // A buffer long enough to ride out a busy moment of the program (a
        // pop-up being built) and short enough that the end of a sound is not
        // waited for long.
        sink->setBufferSize(int(format.bytesForDuration(500 * 1000)));
        // The stream belongs to the sink, so that the sink never reads from
        // a stream that is gone.
        auto *stream = new SoundStream(std::move(file), format, sink);
        connect(sink, &QAudioSink::stateChanged, this, [this, sink, stream](QAudio::State state) {
            if (sink == m_sink && state == QAudio::IdleState && sink->error() == QAudio::NoError
                && stream->atEnd()) {
                finishAfterBuffer(sink);
            }
        });

        // Without a sound server the sink fails here and now; with one it
        // starts pulling frames from the stream on the event loop.
        sink->start(stream);
        if (sink->error() != QAudio::NoError || sink->state() == QAudio::StoppedState) {
            const QAudio::Error error = sink->error();
            sink->deleteLater();
            return error == QAudio::FatalError ? tr("the sound server cannot be reached")
                                               : tr("the sound output cannot be opened");
        }
        m_sink = sink;
        return QString();
    }

    void stop()
    {
        m_finishTimer.stop();
        if (!m_sink)
            return;
        QAudioSink *sink = m_sink;
        m_sink = nullptr;
        sink->disconnect(this);
        sink->stop();
        // Deleting a sink can run the event loop; never do it inside the
        // caller, which may be the sink's own signal or an alarm's firing.
        sink->deleteLater();
    }

private:
    // The sink reports the end as soon as the last frames are handed over,
    // while its buffer still holds them; stopping it then would cut them off.
    void finishAfterBuffer(QAudioSink *sink)
    {
        const qint64 buffered = sink->format().durationForBytes(sink->bufferSize()) / 1000;
        m_finishTimer.start(int(buffered) + 250);
    }

    QPointer<QAudioSink> m_sink;
    QTimer m_finishTimer;
};

// One player for the whole program, owned by the application object so that
// it, its sinks and their streams go before the audio backend does.
QPointer<SoundPlayer> thePlayer;

SoundPlayer *player()
{
    if (!thePlayer) {
        QCoreApplication *app = QCoreApplication::instance();
        if (!app || QThread::currentThread() != app->thread())
            return nullptr;
        thePlayer = new SoundPlayer(app);
    }
    return thePlayer;
}

} // namespace

extern "C" Q_DECL_EXPORT void restiq_sound_play_file(const QString &path, QString *reason)
{
    if (SoundPlayer *soundPlayer = player())
        *reason = soundPlayer->play(path);
    else
        *reason = QCoreApplication::translate("Sound", "sounds play only on the program's main thread");
}

extern "C" Q_DECL_EXPORT void restiq_sound_check_file(const QString &path, QString *reason)
{
    SoundFile file;
    *reason = SoundPlayer::openPlayable(file, path);
}

extern "C" Q_DECL_EXPORT void restiq_sound_stop()
{
    // Only a player that has played has anything to stop: none is made here.
    QCoreApplication *app = QCoreApplication::instance();
    if (thePlayer && app && QThread::currentThread() == app->thread())
        thePlayer->stop();
}
