/*
 * Feeds an audio output by pulling: each read walks a fractional position through the decoded
 * frames and writes the interpolated samples as bytes. When too few frames wait, readData() has
 * decodeMore() drop the used ones and append a chunk already laid out in the output's channels, so
 * interpolation and writeSample() deal with that layout alone. The position counts from the start
 * of m_pending, so dropping frames must move both together. bytesAvailable() and atEnd() answer
 * from the same counters.
 */
#include "SoundStream.h"

#include "SoundFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Frames decoded from the file at a time: a few milliseconds of sound, far
// less than an audio output asks for in one go.
constexpr qint64 DecodeChunkFrames = 1024;

} // namespace

SoundStream::SoundStream(std::unique_ptr<SoundFile> file, const QAudioFormat &output,
                         QObject *parent)
    : QIODevice(parent), m_soundFile(std::move(file)), m_outputFormat(output)
{
    Q_ASSERT(m_soundFile && m_soundFile->isOpen());
    Q_ASSERT(m_outputFormat.isValid());
    m_fileChannels = m_soundFile->channelCount();
    m_outputChannels = m_outputFormat.channelCount();
    // A 44100 Hz file on a 48000 Hz output gives 0.91875, so the position moves by less than one
    // file frame for each output frame.
    m_inputFramesPerOutputFrame = double(m_soundFile->sampleRate()) / double(m_outputFormat.sampleRate());
    m_inputFramesLeft = m_soundFile->frameCount();
    m_decodeBuffer.resize(size_t(DecodeChunkFrames * m_fileChannels));
    // Unbuffered: the output's reads come straight to readData(), so what is
    // available and whether the end is reached are the stream's own answers.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

SoundStream::~SoundStream() = default;

qint64 SoundStream::convertedFramesAvailable() const
{
    // With a step above 1 the position can pass the last decoded frame: 4 frames and position 5.2
    // would give -1 without the clamp.
    return std::max<qint64>(0, m_pendingFrames - qint64(std::floor(m_position)));
}

qint64 SoundStream::bytesAvailable() const
{
    // A file cut short ends with m_inputFramesLeft still above zero; m_fileEnded overrides that
    // count.
    const double inputFrames =
        double(convertedFramesAvailable()) + double(m_fileEnded ? 0 : std::max<qint64>(0, m_inputFramesLeft));
    // Rounded up because the first output frame falls on position 0: 3 input frames at a step of 2
    // yield 2 frames, at 0 and 2.
    const qint64 outputFrames = qint64(std::ceil(inputFrames / m_inputFramesPerOutputFrame));
    return outputFrames * m_outputFormat.bytesPerFrame() + QIODevice::bytesAvailable();
}

bool SoundStream::atEnd() const
{
    const bool nothingToDecode = m_fileEnded || m_inputFramesLeft <= 0;
    return nothingToDecode && convertedFramesAvailable() == 0;
}

bool SoundStream::decodeMore()
{
    // Drop the frames already played past, keeping the one the next output
    // frame starts from (the interpolation needs it).
    const qint64 used = std::min<qint64>(qint64(std::floor(m_position)), m_pendingFrames);
    if (used > 0) {
        m_pending.erase(m_pending.begin(), m_pending.begin() + used * m_outputChannels);
        m_pendingFrames -= used;
        // Any excess past the dropped frames is kept: with 1024 frames and position 1025.5, 1.5
        // remains as the place in the next chunk.
        m_position -= double(used);
    }

    const qint64 read = m_soundFile->readFrames(m_decodeBuffer.data(), DecodeChunkFrames);
    // The end of the file and a read error both arrive as 0. Setting the flag is what ends the
    // retry loop in readData().
    if (read <= 0) {
        m_fileEnded = true;
        return false;
    }
    m_inputFramesLeft -= read;

    m_pending.resize(size_t((m_pendingFrames + read) * m_outputChannels));
    float *out = m_pending.data() + m_pendingFrames * m_outputChannels;
    for (qint64 frame = 0; frame < read; ++frame) {
        const float *in = m_decodeBuffer.data() + frame * m_fileChannels;
        if (m_fileChannels == m_outputChannels) {
            std::copy(in, in + m_fileChannels, out);
        } else if (m_fileChannels == 1) {
            std::fill(out, out + m_outputChannels, in[0]);
        } else if (m_outputChannels == 1) {
            float sum = 0.0f;
            for (int channel = 0; channel < m_fileChannels; ++channel)
                sum += in[channel];
            out[0] = sum / float(m_fileChannels);
        } else {
            // A six-channel file on a stereo output keeps its first two channels and drops the
            // others.
            for (int channel = 0; channel < m_outputChannels; ++channel)
                out[channel] = channel < m_fileChannels ? in[channel] : 0.0f;
        }
        out += m_outputChannels;
    }
    m_pendingFrames += read;
    return true;
}

void SoundStream::writeSample(char *&out, float value) const
{
    // Float files may hold values beyond full scale; an integer output would
    // wrap them round into loud clicks.
    value = std::clamp(value, -1.0f, 1.0f);
    switch (m_outputFormat.sampleFormat()) {
    case QAudioFormat::UInt8: {
        // Unsigned samples have silence at 128, so -1 becomes 1 and 1 becomes 255.
        const quint8 sample = quint8(std::lround(value * 127.0f) + 128);
        std::memcpy(out, &sample, sizeof sample);
        out += sizeof sample;
        break;
    }
    case QAudioFormat::Int16: {
        const qint16 sample = qint16(std::lround(value * 32767.0f));
        std::memcpy(out, &sample, sizeof sample);
        out += sizeof sample;
        break;
    }
    case QAudioFormat::Int32: {
        // Computed in double, since a float would round 2147483647 up to 2147483648, which
        // overflows the sample.
        const qint32 sample = qint32(std::llround(double(value) * 2147483647.0));
        std::memcpy(out, &sample, sizeof sample);
        out += sizeof sample;
        break;
    }
    case QAudioFormat::Float:
        std::memcpy(out, &value, sizeof value);
        out += sizeof value;
        break;
    case QAudioFormat::Unknown:
    case QAudioFormat::NSampleFormats:
        break;
    }
}

qint64 SoundStream::readData(char *data, qint64 maxSize)
{
    const int bytesPerFrame = m_outputFormat.bytesPerFrame();
    if (bytesPerFrame <= 0)
        return -1;
    // Whole frames only: 4098 bytes at 8 bytes a frame make 512 frames, and 2 bytes stay unused.
    const qint64 wanted = maxSize / bytesPerFrame;
    // Linear interpolation reads the frame after the current one as well.
    const qint64 lookahead = m_inputFramesPerOutputFrame == 1.0 ? 1 : 2;
    char *out = data;
    qint64 produced = 0;
    while (produced < wanted) {
        const qint64 index = qint64(std::floor(m_position));
        // decodeMore() shifts the position and may move m_pending's storage, so the loop starts
        // over to compute the index and pointers afresh.
        if (m_pendingFrames < index + lookahead && !m_fileEnded) {
            decodeMore();
            continue;
        }
        if (index >= m_pendingFrames)
            break;
        const float *current = m_pending.data() + index * m_outputChannels;
        // The file's last frame has no successor and stands in for it, which holds its value
        // instead of reading past the buffer.
        const float *next = index + 1 < m_pendingFrames ? current + m_outputChannels : current;
        // At position 10.25, samples 0.2 and 0.6 give 0.2 + 0.4 * 0.25 = 0.3.
        const float fraction = float(m_position - double(index));
        for (int channel = 0; channel < m_outputChannels; ++channel)
            writeSample(out, current[channel] + (next[channel] - current[channel]) * fraction);
        m_position += m_inputFramesPerOutputFrame;
        ++produced;
    }
    return produced * bytesPerFrame;
}

qint64 SoundStream::writeData(const char *, qint64)
{
    return -1;
}
