#include "SoundFile.h"

#include "platform/RegularFile.h"

#include <sndfile.h>

#include <unistd.h>

namespace {

// A library's or the system's message made to follow "Cannot play the sound
// <name>: " as the program's own reasons do: no full stop of its own, and a
// small first letter unless the first word is an abbreviation ("WAV").
QString asReason(QString message)
{
    message = message.trimmed();
    while (message.endsWith(QLatin1Char('.')))
        message.chop(1);
    if (message.size() > 1 && message.at(0).isUpper() && message.at(1).isLower())
        message[0] = message.at(0).toLower();
    return message;
}

} // namespace

SoundFile::~SoundFile()
{
    close();
}

void SoundFile::close()
{
    if (m_file) {
        sf_close(m_file);
        m_file = nullptr;
    }
    if (m_descriptor >= 0) {
        ::close(m_descriptor);
        m_descriptor = -1;
    }
    m_sampleRate = 0;
    m_channelCount = 0;
    m_frameCount = 0;
}

bool SoundFile::open(const QString &path)
{
    close();
    m_error.clear();
    if (path.isEmpty()) {
        m_error = tr("no file is named");
        return false;
    }
    const RegularFile::Opened opened = RegularFile::openForReading(path);
    switch (opened.kind) {
    case RegularFile::Kind::Regular:
        break;
    case RegularFile::Kind::Folder:
        m_error = tr("it is a folder, not a file");
        return false;
    case RegularFile::Kind::Special:
        m_error = tr("it is not a regular file");
        return false;
    case RegularFile::Kind::Missing:
    case RegularFile::Kind::Unopenable:
        m_error = asReason(qt_error_string(opened.error));
        return false;
    }
    const int descriptor = opened.descriptor;
    m_descriptor = descriptor;

    // The descriptor stays ours: libsndfile's own closing of it on a failed
    // open is not documented, and closing it twice could close another file.
    SF_INFO info = {};
    m_file = sf_open_fd(descriptor, SFM_READ, &info, SF_FALSE);
    if (!m_file) {
        const QString reason = asReason(QString::fromLocal8Bit(sf_strerror(nullptr)));
        close();
        m_error = reason;
        return false;
    }
    if (info.samplerate <= 0 || info.channels <= 0) {
        close();
        m_error = tr("the file names no sample rate or no channels");
        return false;
    }
    if (info.frames <= 0) {
        close();
        m_error = tr("the file holds no sound");
        return false;
    }
    m_sampleRate = info.samplerate;
    m_channelCount = info.channels;
    m_frameCount = info.frames;
    return true;
}

qint64 SoundFile::readFrames(float *interleaved, qint64 frames)
{
    if (!m_file || frames <= 0)
        return 0;
    const sf_count_t read = sf_readf_float(m_file, interleaved, frames);
    return read > 0 ? read : 0;
}
