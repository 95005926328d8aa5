#pragma once

#include <QCoreApplication>
#include <QString>
#include <QtGlobal>

// A sound file open for reading, decoded by libsndfile: every WAV layout and
// sample format it reads (8-bit unsigned, 16-, 24- and 32-bit integer, 32-bit
// float, the "extensible" header), FLAC and Ogg among others. Frames come out
// as interleaved floats in [-1, 1], a few at a time, so a long file costs no
// memory.
//
// Only a regular file is opened, and never in a way that can block: a FIFO or
// a device named as a sound would otherwise hang the program, or worse, be
// read for ever.
class SoundFile final
{
    Q_DECLARE_TR_FUNCTIONS(SoundFile)

public:
    SoundFile() = default;
    ~SoundFile();
    Q_DISABLE_COPY(SoundFile)

    // Opens the file at path, closing any file open before. On failure it
    // returns false and errorString() says why, in a few words the user can
    // read after the file's name.
    bool open(const QString &path);
    void close();
    bool isOpen() const { return m_file != nullptr; }
    QString errorString() const { return m_error; }

    int sampleRate() const { return m_sampleRate; }
    int channelCount() const { return m_channelCount; }
    // The number of frames the file says it holds. A file cut short reads
    // fewer; readFrames() then ends early.
    qint64 frameCount() const { return m_frameCount; }

    // Reads up to frames frames into interleaved (channelCount() floats a
    // frame); returns how many were read, 0 at the end of the file or after a
    // read error.
    qint64 readFrames(float *interleaved, qint64 frames);

private:
    struct sf_private_tag *m_file = nullptr;
    int m_descriptor = -1;
    int m_sampleRate = 0;
    int m_channelCount = 0;
    qint64 m_frameCount = 0;
    QString m_error;
};
