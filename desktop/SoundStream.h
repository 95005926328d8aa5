#pragma once

#include <QAudioFormat>
#include <QIODevice>

#include <memory>
#include <vector>

class SoundFile;

// The frames of an open sound file as bytes in the format an audio output
// takes, made as the output asks for them: the file is read a little at a
// time, so a firing starts at once and a long file costs no memory.
//
// The samples are converted to the output's sample format, its channel count
// (a mono file goes to every channel, a many-channel file to a mono output as
// the mean of its channels, otherwise channel by channel, with silence in any
// channel the file lacks) and, should the output insist on another rate, to
// its rate by linear interpolation.
class SoundStream final : public QIODevice
{
    Q_OBJECT

public:
    // Takes over file, which must be open; output must be valid.
    SoundStream(std::unique_ptr<SoundFile> file, const QAudioFormat &output,
                QObject *parent = nullptr);
    ~SoundStream() override;

    QAudioFormat outputFormat() const { return m_outputFormat; }

    bool isSequential() const override { return true; }
    // What remains to be read, as far as the file's length tells. An audio
    // output sizes its first buffering by it, so that a sound shorter than
    // the buffer still starts.
    qint64 bytesAvailable() const override;
    bool atEnd() const override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 maxSize) override;

private:
    bool decodeMore();
    qint64 convertedFramesAvailable() const;
    void writeSample(char *&out, float value) const;

    std::unique_ptr<SoundFile> m_soundFile;
    QAudioFormat m_outputFormat;
    int m_fileChannels = 0;
    int m_outputChannels = 0;
    // Input frames for each output frame: 1 when the rates agree.
    double m_inputFramesPerOutputFrame = 1.0;
    // Decoded frames already in the output's channel layout, not yet used.
    std::vector<float> m_pending;
    qint64 m_pendingFrames = 0;
    // Position of the next output frame in m_pending, in frames.
    double m_position = 0.0;
    std::vector<float> m_decodeBuffer;
    qint64 m_inputFramesLeft = 0;
    bool m_fileEnded = false;
};
