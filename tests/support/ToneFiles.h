#pragma once

// Sound files for the tests, made with libsndfile: sine tones whose loudness
// is known, in any format libsndfile writes, and files of raw bytes.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sndfile.h>

#include <cmath>
#include <vector>

namespace ToneFiles {

inline constexpr double Frequency = 440.0;

// Peak amplitude of each channel of a written tone: channels differ, so that
// swapped or mixed channels show in their loudness.
inline double amplitudeOf(int channel)
{
    return channel == 0 ? 0.5 : 0.25;
}

inline double sineRms(double amplitude)
{
    return amplitude / std::sqrt(2.0);
}

// Whether this build of libsndfile writes the format (Ogg and FLAC depend on
// the libraries it was built with).
inline bool canWrite(int format, int channels, int rate)
{
    SF_INFO info = {};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    return sf_format_check(&info) != 0;
}

// Writes a sine tone with libsndfile; returns its error text, empty on success.
inline QString writeTone(const QString &path, int format, int channels, int rate, double seconds)
{
    SF_INFO info = {};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!file)
        return QString::fromLocal8Bit(sf_strerror(nullptr));
    const qint64 frames = qint64(rate * seconds);
    std::vector<float> samples(size_t(frames * channels));
    for (qint64 frame = 0; frame < frames; ++frame) {
        const double phase = 2 * M_PI * Frequency * double(frame) / rate;
        for (int channel = 0; channel < channels; ++channel)
            samples[size_t(frame * channels + channel)] = float(amplitudeOf(channel) * std::sin(phase));
    }
    const sf_count_t written = sf_writef_float(file, samples.data(), frames);
    sf_close(file);
    return written == frames ? QString() : QStringLiteral("short write");
}

inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

inline QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace ToneFiles
