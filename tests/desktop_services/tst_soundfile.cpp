// Sound files decoded without a sound server: every WAV layout and sample
// format, FLAC and Ogg, files that cannot be played (and why), files replaced
// on disk, and the conversion to what an audio output takes. The files are
// made here with libsndfile, as sine tones whose loudness is known, so a
// decoded channel that is missing, swapped, scaled or cut short shows.

#include "desktop/SoundFile.h"
#include "desktop/SoundStream.h"
#include "platform/DataFiles.h"
#include "support/ToneFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sndfile.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <vector>

namespace {

using namespace ToneFiles;

// Every frame of an open file, interleaved.
std::vector<float> readAll(SoundFile &file)
{
    // Reading goes on until readFrames returns 0, so what comes back starts at the file's current
    // position. The file must be open, since the chunk is sized by its channel count. The last
    // read may be shorter than 777 frames, which is why the insert goes by the returned count and
    // not by the chunk's size.
    std::vector<float> all;
    std::vector<float> chunk(size_t(777 * file.channelCount()));
    while (const qint64 read = file.readFrames(chunk.data(), 777))
        all.insert(all.end(), chunk.begin(), chunk.begin() + read * file.channelCount());
    return all;
}

// Root mean square of one channel, found by starting at that channel's index and stepping a whole
// frame at a time. For mono samples 0.3 and 0.4 the squares sum to 0.25, and the root of 0.25 / 2
// is about 0.354.
double channelRms(const std::vector<float> &interleaved, int channels, int channel)
{
    double sum = 0;
    qint64 count = 0;
    for (size_t i = size_t(channel); i < interleaved.size(); i += size_t(channels)) {
        sum += double(interleaved[i]) * interleaved[i];
        ++count;
    }
    // Without samples the result is 0 and not a division by zero, so a decoder that gave nothing
    // fails the loudness comparison with a plain number instead of NaN.
    return count ? std::sqrt(sum / double(count)) : 0.0;
}

// The bytes an output got, back as floats in [-1, 1].
std::vector<float> samplesOf(const QByteArray &bytes, QAudioFormat::SampleFormat format)
{
    std::vector<float> samples;
    const char *data = bytes.constData();
    switch (format) {
    case QAudioFormat::UInt8:
        // Unsigned 8-bit audio is centred on 128: byte 255 becomes 1.0, 128 becomes 0 and 1
        // becomes -1.0. The cast to quint8 matters because char is signed on many platforms, where
        // 255 would otherwise read as -1.
        for (char byte : bytes)
            samples.push_back((float(quint8(byte)) - 128.0f) / 127.0f);
        break;
    case QAudioFormat::Int16:
        // The bound lets whole samples through and leaves out a stray last byte. Copying with
        // memcpy avoids reading the byte array through a pointer of another type.
        for (int i = 0; i + 2 <= bytes.size(); i += 2) {
            qint16 sample;
            std::memcpy(&sample, data + i, 2);
            samples.push_back(float(sample) / 32767.0f);
        }
        break;
    case QAudioFormat::Int32:
        for (int i = 0; i + 4 <= bytes.size(); i += 4) {
            qint32 sample;
            std::memcpy(&sample, data + i, 4);
            // The division is done in double because a float has 24 bits of precision and cannot
            // hold a 32-bit sample or 2147483647 exactly.
            samples.push_back(float(double(sample) / 2147483647.0));
        }
        break;
    case QAudioFormat::Float:
        for (int i = 0; i + 4 <= bytes.size(); i += 4) {
            float sample;
            std::memcpy(&sample, data + i, 4);
            samples.push_back(sample);
        }
        break;
    // Any other format yields an empty vector, which channelRms turns into 0, so a comparison with
    // a real tone fails.
    default:
        break;
    }
    return samples;
}

QAudioFormat audioFormat(QAudioFormat::SampleFormat sampleFormat, int channels, int rate)
{
    QAudioFormat format;
    format.setSampleFormat(sampleFormat);
    format.setChannelCount(channels);
    format.setSampleRate(rate);
    return format;
}

} // namespace

// Qt Test runs the private slots as tests: initTestCase first, then each test once per row that
// its _data slot adds. The tests share one temporary folder, so they keep apart by using different
// file names in it.
class TestSoundFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void decodesEveryLayout_data();
    void decodesEveryLayout();
    void refusesWhatCannotPlay_data();
    void refusesWhatCannotPlay();
    void readsWhatIsLeftOfATruncatedFile();
    void opensTheFileAfresh();
    void convertsToTheOutputFormat_data();
    void convertsToTheOutputFormat();
    void convertsFloatBeyondFullScaleWithoutWrapping();
    void shippedSoundsDecode_data();
    void shippedSoundsDecode();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // The folder and the fixtures in it are removed when the test object is destroyed.
    QTemporaryDir m_dir;
};

void TestSoundFile::initTestCase()
{
    // A failure here makes Qt Test skip the remaining tests, which would otherwise have no folder
    // to write to.
    QVERIFY(m_dir.isValid());
}

void TestSoundFile::decodesEveryLayout_data()
{
    // This holds libsndfile's combined code: the container, such as WAV or FLAC, ORed with the
    // sample encoding.
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("rate");
    // Lossy codecs give back a tone of about, not exactly, the same loudness
    // and length.
    QTest::addColumn<bool>("lossy");

    const int wav = SF_FORMAT_WAV;
    const int wavex = SF_FORMAT_WAVEX;
    QTest::newRow("WAV 8-bit unsigned mono") << (wav | SF_FORMAT_PCM_U8) << 1 << 22050 << false;
    QTest::newRow("WAV 16-bit mono") << (wav | SF_FORMAT_PCM_16) << 1 << 44100 << false;
    QTest::newRow("WAV 16-bit stereo") << (wav | SF_FORMAT_PCM_16) << 2 << 44100 << false;
    QTest::newRow("WAV 24-bit mono") << (wav | SF_FORMAT_PCM_24) << 1 << 48000 << false;
    QTest::newRow("WAV 24-bit stereo") << (wav | SF_FORMAT_PCM_24) << 2 << 48000 << false;
    QTest::newRow("WAV 32-bit integer stereo") << (wav | SF_FORMAT_PCM_32) << 2 << 44100 << false;
    QTest::newRow("WAV 32-bit float mono") << (wav | SF_FORMAT_FLOAT) << 1 << 44100 << false;
    QTest::newRow("WAV 32-bit float stereo") << (wav | SF_FORMAT_FLOAT) << 2 << 96000 << false;
    QTest::newRow("extensible 16-bit stereo") << (wavex | SF_FORMAT_PCM_16) << 2 << 44100 << false;
    QTest::newRow("extensible 24-bit mono") << (wavex | SF_FORMAT_PCM_24) << 1 << 48000 << false;
    QTest::newRow("extensible 32-bit integer stereo") << (wavex | SF_FORMAT_PCM_32) << 2 << 48000 << false;
    QTest::newRow("extensible 32-bit float stereo") << (wavex | SF_FORMAT_FLOAT) << 2 << 44100 << false;
    QTest::newRow("FLAC 16-bit stereo") << (SF_FORMAT_FLAC | SF_FORMAT_PCM_16) << 2 << 44100 << false;
    QTest::newRow("FLAC 24-bit mono") << (SF_FORMAT_FLAC | SF_FORMAT_PCM_24) << 1 << 48000 << false;
    QTest::newRow("Ogg Vorbis stereo") << (SF_FORMAT_OGG | SF_FORMAT_VORBIS) << 2 << 44100 << true;
    QTest::newRow("Ogg Opus mono") << (SF_FORMAT_OGG | SF_FORMAT_OPUS) << 1 << 48000 << true;
}

// Writes half a second of tone in the row's format, decodes it completely, and compares rate,
// channel count, length and the loudness of each channel with what was written.
void TestSoundFile::decodesEveryLayout()
{
    QFETCH(int, format);
    QFETCH(int, channels);
    QFETCH(int, rate);
    QFETCH(bool, lossy);

    // The neutral suffix is the same for WAV, FLAC and Ogg rows, so decoding has to go by the
    // content and not by the file name. The rows reuse this one path.
    const QString file = path(QStringLiteral("layout.snd"));
    if (!canWrite(format, channels, rate))
        QSKIP("this build of libsndfile cannot write the format");
    // writeTone returns an empty string on success and otherwise the text that is shown as the
    // failure message.
    const QString written = writeTone(file, format, channels, rate, 0.5);
    QVERIFY2(written.isEmpty(), qPrintable(written));
    // The container is a number within the masked bits, not a single flag, so it is masked out and
    // compared as a whole.
    if ((format & SF_FORMAT_TYPEMASK) == SF_FORMAT_WAVEX) {
        // The fixture must really use the layout it is named after: format
        // tag 0xFFFE at offset 20 of the header.
        const QByteArray header = readBytes(file).left(22);
        // The tag is stored low byte first, so 0xFE comes before 0xFF.
        QCOMPARE(quint8(header.at(20)), quint8(0xFE));
        QCOMPARE(quint8(header.at(21)), quint8(0xFF));
    }

    SoundFile sound;
    QVERIFY2(sound.open(file), qPrintable(sound.errorString()));
    QVERIFY(sound.errorString().isEmpty());
    QCOMPARE(sound.sampleRate(), rate);
    QCOMPARE(sound.channelCount(), channels);
    const std::vector<float> samples = readAll(sound);
    const qint64 frames = qint64(samples.size()) / channels;
    // Half a second is rate / 2 frames, 22050 at 44100 Hz. Lossless rows must match that exactly;
    // lossy ones may be off by less than a twentieth, here 1102 frames.
    const qint64 expectedFrames = rate / 2;
    if (lossy)
        QVERIFY2(std::abs(frames - expectedFrames) < expectedFrames / 20, qPrintable(QString::number(frames)));
    else
        QCOMPARE(frames, expectedFrames);
    // The announced length must equal what was really decoded, for lossy files too, where the
    // length itself may differ from the tone's.
    QCOMPARE(sound.frameCount(), frames);

    // 8 bits quantise the tone coarsely, lossy codecs shape it.
    const double tolerance = lossy ? 0.04 : 0.01;
    // The first two channels have amplitudes 0.5 and 0.25, so their RMS values are about 0.354 and
    // 0.177. That gap is far wider than either tolerance, so swapped or merged channels are
    // caught.
    for (int channel = 0; channel < channels; ++channel) {
        const double rms = channelRms(samples, channels, channel);
        QVERIFY2(std::abs(rms - sineRms(amplitudeOf(channel))) < tolerance,
                 qPrintable(QStringLiteral("channel %1: RMS %2").arg(channel).arg(rms)));
    }
}

void TestSoundFile::refusesWhatCannotPlay_data()
{
    QTest::addColumn<QString>("name");
    // A piece of text the error message must contain. Rows that leave it empty accept any message,
    // as long as there is one.
    QTest::addColumn<QString>("reason");

    QTest::newRow("missing file") << QStringLiteral("missing.wav") << QStringLiteral("no such file");
    QTest::newRow("empty name") << QString() << QStringLiteral("no file is named");
    QTest::newRow("a folder") << QStringLiteral("folder.wav") << QStringLiteral("folder");
    QTest::newRow("a FIFO without writer") << QStringLiteral("fifo.wav")
                                           << QStringLiteral("not a regular file");
    QTest::newRow("a link to a FIFO") << QStringLiteral("link-to-fifo.wav")
                                      << QStringLiteral("not a regular file");
    // An absolute path, which the test uses as it stands instead of placing it in the temporary
    // folder.
    QTest::newRow("a device") << QStringLiteral("/dev/zero") << QStringLiteral("not a regular file");
    QTest::newRow("a link to a device") << QStringLiteral("link-to-zero.wav")
                                        << QStringLiteral("not a regular file");
    QTest::newRow("not a sound file") << QStringLiteral("garbage.wav") << QString();
    QTest::newRow("text named .wav") << QStringLiteral("text.wav") << QString();
    QTest::newRow("header cut short") << QStringLiteral("cut-header.wav") << QString();
    QTest::newRow("header without samples") << QStringLiteral("no-samples.wav")
                                            << QStringLiteral("holds no sound");
}

// Builds the fixtures, then checks that opening the row's file fails quickly, leaves the object
// closed and gives a reason.
void TestSoundFile::refusesWhatCannotPlay()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);

    const QString tone = path(QStringLiteral("tone-for-fixtures.wav"));
    QVERIFY(writeTone(tone, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 44100, 0.2).isEmpty());
    // The whole body runs again for each row, so making the fixtures must tolerate those left by
    // earlier rows. mkpath accepts an existing folder, while mkfifo would fail with an error and
    // is therefore guarded by the exists check.
    QDir(m_dir.path()).mkpath(QStringLiteral("folder.wav"));
    const QString fifo = path(QStringLiteral("fifo.wav"));
    if (!QFileInfo::exists(fifo))
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // From the second row on the links already exist and QFile::link returns false, so its result
    // is not checked.
    QFile::link(fifo, path(QStringLiteral("link-to-fifo.wav")));
    QFile::link(QStringLiteral("/dev/zero"), path(QStringLiteral("link-to-zero.wav")));
    // A fixed formula makes the same bytes on every run, beginning 0, 138, 25, so a failure can be
    // repeated. The largest product, 4095 * 7919, still fits in an int.
    QByteArray garbage(4096, '\0');
    for (int i = 0; i < garbage.size(); ++i)
        garbage[i] = char((i * 7919) % 251);
    QVERIFY(writeBytes(path(QStringLiteral("garbage.wav")), garbage));
    QVERIFY(writeBytes(path(QStringLiteral("text.wav")), "[Settings]\nAlarmCount=1\n"));
    // A plain 16-bit WAV header takes 44 bytes. Keeping 30 cuts it inside the format description,
    // whereas keeping 44 in the next fixture leaves a complete header followed by no samples.
    QVERIFY(writeBytes(path(QStringLiteral("cut-header.wav")), readBytes(tone).left(30)));
    QVERIFY(writeBytes(path(QStringLiteral("no-samples.wav")), readBytes(tone).left(44)));

    // QDir::filePath returns an absolute name unchanged, which the /dev/zero row needs;
    // QTemporaryDir::filePath, used by path(), rejects absolute names. An empty name is passed on
    // as empty because joining it would give the folder itself and test the wrong case.
    const QString file = name.isEmpty() ? QString() : QDir(m_dir.path()).filePath(name);
    SoundFile sound;
    QElapsedTimer call;
    call.start();
    QVERIFY(!sound.open(file));
    // A FIFO or a device is never waited on or read.
    QVERIFY2(call.elapsed() < 2000, qPrintable(QString::number(call.elapsed())));
    QVERIFY(!sound.isOpen());
    QVERIFY(!sound.errorString().isEmpty());
    if (!reason.isEmpty())
        QVERIFY2(sound.errorString().contains(reason), qPrintable(sound.errorString()));
    // Reading after a failed open must return 0 frames. The buffer has room for one frame of up to
    // eight channels.
    float frame[8];
    QCOMPARE(sound.readFrames(frame, 1), 0);
}

void TestSoundFile::readsWhatIsLeftOfATruncatedFile()
{
    const QString file = path(QStringLiteral("truncated.wav"));
    // One second of 16-bit stereo is 44100 * 4 = 176400 bytes of samples. Keeping 88200 of them
    // after the 44-byte header leaves 88200 / 4 = 22050 frames, the count expected below.
    QVERIFY(writeTone(file, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100, 1.0).isEmpty());
    // Half the samples are gone, but the header still claims them all.
    QVERIFY(writeBytes(file, readBytes(file).left(44 + 44100 * 2)));

    SoundFile sound;
    QVERIFY2(sound.open(file), qPrintable(sound.errorString()));
    const std::vector<float> samples = readAll(sound);
    QCOMPARE(qint64(samples.size()) / 2, qint64(22050));
    // Checking loudness as well as length shows that the remaining half is the real tone, with no
    // silence filled in for the lost part.
    QVERIFY(std::abs(channelRms(samples, 2, 0) - sineRms(0.5)) < 0.01);
    QVERIFY(std::abs(channelRms(samples, 2, 1) - sineRms(0.25)) < 0.01);
}

// Each firing opens the file again: one replaced on disk (rewritten in place
// or renamed over, as editors do) gives its new content, and one that failed
// is tried again.
void TestSoundFile::opensTheFileAfresh()
{
    const QString file = path(QStringLiteral("replaced.wav"));
    QVERIFY(writeTone(file, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 22050, 0.2).isEmpty());
    // The same object is used for all three opens, so anything kept from an earlier file would
    // show up in the later checks.
    SoundFile sound;
    QVERIFY(sound.open(file));
    QCOMPARE(sound.sampleRate(), 22050);
    QCOMPARE(sound.channelCount(), 1);

    QVERIFY(writeBytes(file, "not a sound"));
    // A failed open must also let go of the file opened before it; otherwise isOpen would still be
    // true and the old sound could be played.
    QVERIFY(!sound.open(file));
    QVERIFY(!sound.isOpen());

    const QString replacement = path(QStringLiteral("replacement.wav"));
    QVERIFY(writeTone(replacement, SF_FORMAT_WAVEX | SF_FORMAT_FLOAT, 2, 48000, 0.3).isEmpty());
    // QFile::rename does not overwrite an existing file, so the old one has to be removed first.
    QVERIFY(QFile::remove(file));
    QVERIFY(QFile::rename(replacement, file));
    QVERIFY2(sound.open(file), qPrintable(sound.errorString()));
    // The message left by the failed open must be gone after a successful one.
    QVERIFY(sound.errorString().isEmpty());
    QCOMPARE(sound.sampleRate(), 48000);
    QCOMPARE(sound.channelCount(), 2);
    // 48000 * 0.3 is 14400 frames, or 28800 samples in stereo. Rate, channels and length all
    // differ from the first file's, so stale values cannot pass.
    QCOMPARE(qint64(readAll(sound).size()), qint64(48000 * 0.3 * 2));
}

void TestSoundFile::convertsToTheOutputFormat_data()
{
    QTest::addColumn<int>("fileChannels");
    QTest::addColumn<int>("fileRate");
    QTest::addColumn<QAudioFormat>("output");
    // Expected loudness per output channel; the list must have as many entries as the output has
    // channels.
    QTest::addColumn<QList<double>>("channelRms");

    const double left = sineRms(0.5);
    const double right = sineRms(0.25);
    // Mixing to mono averages the channels. Both carry the same tone in step, so the amplitudes
    // average too: (0.5 + 0.25) / 2 = 0.375, an RMS of about 0.265.
    const double mean = sineRms((0.5 + 0.25) / 2);
    QTest::newRow("as it is, float")
        << 2 << 44100 << audioFormat(QAudioFormat::Float, 2, 44100) << QList<double>{left, right};
    QTest::newRow("to 16-bit")
        << 2 << 44100 << audioFormat(QAudioFormat::Int16, 2, 44100) << QList<double>{left, right};
    QTest::newRow("to 32-bit integer")
        << 1 << 48000 << audioFormat(QAudioFormat::Int32, 1, 48000) << QList<double>{left};
    QTest::newRow("to 8-bit unsigned")
        << 1 << 22050 << audioFormat(QAudioFormat::UInt8, 1, 22050) << QList<double>{left};
    QTest::newRow("mono to stereo")
        << 1 << 44100 << audioFormat(QAudioFormat::Int16, 2, 44100) << QList<double>{left, left};
    QTest::newRow("stereo to mono")
        << 2 << 44100 << audioFormat(QAudioFormat::Float, 1, 44100) << QList<double>{mean};
    // The two file channels go to the first two outputs and the other four must stay silent, not
    // receive copies.
    QTest::newRow("stereo to six channels")
        << 2 << 48000 << audioFormat(QAudioFormat::Int16, 6, 48000)
        << QList<double>{left, right, 0, 0, 0, 0};
    QTest::newRow("up from 22050 Hz")
        << 2 << 22050 << audioFormat(QAudioFormat::Int16, 2, 48000) << QList<double>{left, right};
    QTest::newRow("down from 96000 Hz")
        << 2 << 96000 << audioFormat(QAudioFormat::Float, 2, 44100) << QList<double>{left, right};
    QTest::newRow("rate, channels and format at once")
        << 2 << 44100 << audioFormat(QAudioFormat::UInt8, 1, 8000) << QList<double>{mean};
}

// Plays a file through SoundStream as an audio output would, by repeated reads, then measures the
// length and loudness of the bytes received.
void TestSoundFile::convertsToTheOutputFormat()
{
    QFETCH(int, fileChannels);
    QFETCH(int, fileRate);
    QFETCH(QAudioFormat, output);
    QFETCH(QList<double>, channelRms);

    const QString file = path(QStringLiteral("convert.wav"));
    const double seconds = 0.5;
    QVERIFY(writeTone(file, SF_FORMAT_WAV | SF_FORMAT_PCM_24, fileChannels, fileRate, seconds).isEmpty());
    auto sound = std::make_unique<SoundFile>();
    QVERIFY(sound->open(file));
    // The stream takes over the opened file, so the pointer must not be used after this line.
    SoundStream stream(std::move(sound), output);
    QVERIFY(stream.isOpen());
    QVERIFY(!stream.atEnd());

    // An output sizes its first buffering by what the stream says it holds.
    const qint64 announced = stream.bytesAvailable();
    QByteArray bytes;
    // Reads of odd sizes, as an output makes them, never split a frame.
    while (!stream.atEnd()) {
        // 1001 is no multiple of the 4, 8 or 12 byte frames used here, so the stream has to return
        // less than asked: at most 996 bytes for six 16-bit channels.
        const QByteArray chunk = stream.read(1001);
        QCOMPARE(chunk.size() % output.bytesPerFrame(), 0);
        // A stream that gives nothing yet does not report its end would loop for ever. Leaving the
        // loop lets the atEnd check after it fail instead.
        if (chunk.isEmpty())
            break;
        bytes += chunk;
    }
    QVERIFY(stream.atEnd());
    QCOMPARE(stream.bytesAvailable(), qint64(0));
    QVERIFY(stream.read(1001).isEmpty());

    const qint64 frames = bytes.size() / output.bytesPerFrame();
    const qint64 expectedFrames = qint64(std::llround(output.sampleRate() * seconds));
    // Rate conversion may round the length, so one frame more or less is accepted, as it is for
    // the announced size below.
    QVERIFY2(std::abs(frames - expectedFrames) <= 1,
             qPrintable(QStringLiteral("%1 frames, %2 expected").arg(frames).arg(expectedFrames)));
    QVERIFY2(std::abs(announced - bytes.size()) <= output.bytesPerFrame(),
             qPrintable(QStringLiteral("announced %1, gave %2").arg(announced).arg(bytes.size())));

    const std::vector<float> samples = samplesOf(bytes, output.sampleFormat());
    // Also keeps the at() calls in the loop below within the list.
    QCOMPARE(channelRms.size(), output.channelCount());
    // An 8 kHz output of a 440 Hz tone interpolated from 44.1 kHz loses a
    // little loudness; 8-bit samples are coarse.
    const double tolerance = output.sampleFormat() == QAudioFormat::UInt8 ? 0.02 : 0.01;
    for (int channel = 0; channel < output.channelCount(); ++channel) {
        // The leading :: is needed because the fetched list of the same name hides the function
        // here.
        const double rms = ::channelRms(samples, output.channelCount(), channel);
        QVERIFY2(std::abs(rms - channelRms.at(channel)) < tolerance,
                 qPrintable(QStringLiteral("channel %1: RMS %2, %3 expected").arg(channel).arg(rms)
                                .arg(channelRms.at(channel))));
    }
}

// Float files may go beyond full scale; a 16-bit output must clip them, not
// wrap them round to the opposite sign.
void TestSoundFile::convertsFloatBeyondFullScaleWithoutWrapping()
{
    const QString file = path(QStringLiteral("loud.wav"));
    // The samples are written directly with libsndfile because the test needs exact values and not
    // a tone.
    SF_INFO info = {};
    info.samplerate = 8000;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE *writer = sf_open(QFile::encodeName(file).constData(), SFM_WRITE, &info);
    QVERIFY(writer);
    const float samples[] = {2.0f, -3.0f, 1.5f, 0.25f};
    QCOMPARE(sf_writef_float(writer, samples, 4), sf_count_t(4));
    // Closing completes the file on disk, so it must happen before the file is opened for reading.
    sf_close(writer);

    auto sound = std::make_unique<SoundFile>();
    QVERIFY(sound->open(file));
    SoundStream stream(std::move(sound), audioFormat(QAudioFormat::Int16, 1, 8000));
    const QByteArray bytes = stream.readAll();
    // Four mono 16-bit samples make 8 bytes. A wrong size ends the test here, before the copy
    // could read past the data.
    QCOMPARE(bytes.size(), 8);
    qint16 out[4];
    std::memcpy(out, bytes.constData(), 8);
    QCOMPARE(out[0], qint16(32767));
    // Clipping to -1.0 comes before scaling by 32767, so the lowest value is -32767 and not
    // -32768.
    QCOMPARE(out[1], qint16(-32767));
    QCOMPARE(out[2], qint16(32767));
    // 0.25 * 32767 is 8191.75, so this value also requires rounding to nearest; cutting off the
    // fraction would give 8191.
    QCOMPARE(out[3], qint16(8192));
}

void TestSoundFile::shippedSoundsDecode_data()
{
    QTest::addColumn<QString>("name");
    // One row per name, so a failure names the sound that caused it.
    const QStringList names = DataFiles::soundNames();
    for (const QString &name : names)
        QTest::newRow(qPrintable(name)) << name;
}

// Each sound the program ships, as it lies in the source tree: a second or
// two of sound the player takes as it is, loud enough to be heard and never
// clipped.
void TestSoundFile::shippedSoundsDecode()
{
    QFETCH(QString, name);
    SoundFile file;
    // The macro must expand to a string literal, as it is joined with the folder name at compile
    // time.
    QVERIFY2(file.open(QStringLiteral(RESTIQ_DATA_SOURCE_DIR "/sounds/") + name), qPrintable(file.errorString()));
    QVERIFY(file.sampleRate() >= 8000);
    // The cast comes before the division; with whole numbers 66150 / 44100 would give 1 second
    // instead of 1.5.
    const double seconds = double(file.frameCount()) / file.sampleRate();
    QVERIFY2(seconds >= 0.5 && seconds <= 3, qPrintable(QString::number(seconds)));

    std::vector<float> frames(std::size_t(file.frameCount() * file.channelCount()));
    // The whole sound is asked for in a single call, which must deliver as many frames as
    // frameCount announced.
    QCOMPARE(file.readFrames(frames.data(), file.frameCount()), file.frameCount());
    float peak = 0;
    for (const float sample : frames)
        peak = std::max(peak, std::abs(sample));
    // The peak is the largest absolute sample over all channels, so a loud negative swing counts
    // as much as a positive one. A silent file leaves it at 0 and fails the lower bound.
    QVERIFY2(peak > 0.3f && peak < 0.99f, qPrintable(QString::number(peak)));
}

// Runs the tests under a QCoreApplication, so no display is needed. The moc file is included after
// it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestSoundFile)
#include "tst_soundfile.moc"
