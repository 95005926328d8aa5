#include "IniFile.h"

#include "Clock.h"
#include "FileNames.h"
#include "RegularFile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTemporaryFile>

#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// A read returns at most this many characters, as the classic profile
// functions did with their fixed buffer.
constexpr qsizetype MaxReadLength = 1023;

enum class LineEnd : quint8 { None, LF, CRLF, CR };

#ifdef Q_OS_WIN
constexpr LineEnd NativeLineEnd = LineEnd::CRLF;
#else
constexpr LineEnd NativeLineEnd = LineEnd::LF;
#endif

// Windows-1252 differs from Latin-1 only in 0x80..0x9F. The five codes it
// leaves undefined keep their C1 control meaning.
constexpr char16_t Cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

QString fromWindows1252(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        *out++ = (b >= 0x80 && b < 0xA0) ? QChar(Cp1252High[b - 0x80]) : QChar(b);
    }
    return text;
}

// One line: valid UTF-8 as such, anything else as Windows-1252.
QString decodeLine(QByteArrayView bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = fromWindows1252(bytes);
    return text;
}

// Section names, keys and values are single lines of the file: a line break
// inside one would cut the file's structure and let a value create keys and
// sections of its own. Each one becomes a blank.
QString singleLine(const QString &text)
{
    if (!text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString result = text;
    result.replace(QLatin1Char('\r'), QLatin1Char(' '));
    result.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return result;
}

// The reader trims blanks around a value and removes one pair of matching
// outer quotes. A value that would lose something to either is written between
// double quotes, which the reader takes off again; any other value is written
// bare, as people and other programs write them.
QString quotedForWrite(const QString &value)
{
    if (value.isEmpty())
        return value;
    const QChar first = value.front();
    const QChar last = value.back();
    const bool blankAtAnEnd = first.isSpace() || last.isSpace();
    const bool inQuotes = value.size() >= 2 && (first == QLatin1Char('"') || first == QLatin1Char('\''))
        && last == first;
    if (!blankAtAnEnd && !inQuotes)
        return value;
    return QLatin1Char('"') + value + QLatin1Char('"');
}

// What was found where the file should be.
enum class FileState : quint8 {
    Missing,
    Read,
    Unreadable,  // a folder, a file that cannot be opened, a read error
    NotRegular,  // a FIFO, a device, a socket
    TooLarge,
};

// Reads the whole file into bytes, if it is a regular file of at most
// TIniFile::MaxFileSize bytes. A FIFO or a device is never read: a FIFO
// with no writer, or /dev/zero, would hold the program up for good.
FileState readSettingsFile(const QString &path, QByteArray &bytes)
{
    bytes.clear();
    QFile file;
    qint64 expectedSize = 0;
#ifdef Q_OS_UNIX
    const RegularFile::Opened opened = RegularFile::openForReading(path);
    switch (opened.kind) {
    case RegularFile::Kind::Regular:
        break;
    case RegularFile::Kind::Missing:
        return FileState::Missing;
    case RegularFile::Kind::Special:
        return FileState::NotRegular;
    case RegularFile::Kind::Folder:
    case RegularFile::Kind::Unopenable:
        return FileState::Unreadable;
    }
    if (opened.status.st_size > TIniFile::MaxFileSize) {
        ::close(opened.descriptor);
        return FileState::TooLarge;
    }
    if (!file.open(opened.descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(opened.descriptor);
        return FileState::Unreadable;
    }
    expectedSize = opened.status.st_size;
#else
    const QFileInfo info(path);
    if (!info.exists())
        return FileState::Missing;
    if (info.isDir())
        return FileState::Unreadable;
    if (!info.isFile())
        return FileState::NotRegular;
    if (info.size() > TIniFile::MaxFileSize)
        return FileState::TooLarge;
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly))
        return FileState::Unreadable;
    expectedSize = info.size();
#endif
    // The size found above is only a hint: a file that grows while it is read
    // is held to the limit all the same.
    bytes.reserve(expectedSize + 1);
    char chunk[64 * 1024];
    while (bytes.size() <= TIniFile::MaxFileSize) {
        const qint64 got = file.read(chunk, sizeof chunk);
        if (got < 0) {
            bytes.clear();
            return FileState::Unreadable;
        }
        if (got == 0)
            return FileState::Read;
        bytes.append(chunk, got);
    }
    bytes.clear();
    return FileState::TooLarge;
}

// What the user is told about a file that was not read.
QString refusalMessage(FileState state, const QString &path)
{
    const QString shown = QDir::toNativeSeparators(path);
    if (state == FileState::TooLarge) {
        return QCoreApplication::translate(
                   "TIniFile",
                   "The settings file %1 was not read, because it is larger than %2 MB. The program goes on "
                   "with its default settings and will leave that file as it is.")
            .arg(shown)
            .arg(TIniFile::MaxFileSize / (1024 * 1024));
    }
    return QCoreApplication::translate(
               "TIniFile",
               "The settings file %1 was not read, because it is not a regular file. The program goes on "
               "with its default settings and will leave that file as it is.")
        .arg(shown);
}

// Folds text for comparison without regard to case, one UTF-16 unit for one,
// so that the folded copy of a whole file lines up with the file itself.
void foldInto(QStringView in, QChar *out)
{
    const qsizetype size = in.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t u = in[i].unicode();
        if (u < 0x80) {
            out[i] = QChar(u >= 'A' && u <= 'Z' ? char16_t(u + ('a' - 'A')) : u);
        } else if (QChar::isHighSurrogate(u) && i + 1 < size && in[i + 1].isLowSurrogate()) {
            const char32_t folded = QChar::toCaseFolded(QChar::surrogateToUcs4(u, in[i + 1].unicode()));
            const bool fits = QChar::requiresSurrogates(folded);
            out[i] = fits ? QChar(QChar::highSurrogate(folded)) : in[i];
            out[i + 1] = fits ? QChar(QChar::lowSurrogate(folded)) : in[i + 1];
            ++i;
        } else {
            const char32_t folded = QChar::toCaseFolded(char32_t(u));
            out[i] = QChar::requiresSurrogates(folded) ? in[i] : QChar(char16_t(folded));
        }
    }
}

// The form under which a name is looked up: trimmed and folded, into a
// buffer that keeps its memory from one lookup to the next.
const QString &foldName(QStringView name, QString &buffer)
{
    name = name.trimmed();
    buffer.resize(name.size());
    foldInto(name, buffer.data());
    return buffer;
}

QStringView truncatedForRead(QStringView text)
{
    if (text.size() > MaxReadLength) {
        qsizetype length = MaxReadLength;
        if (text.at(length - 1).isHighSurrogate())
            --length;
        text.truncate(length);
    }
    return text;
}

// The integer rules of the classic reader: "0x"/"0X" followed by at least one
// more character means hexadecimal; otherwise an optional sign, then either
// "$" and hexadecimal digits or decimal digits, and nothing else. Hexadecimal
// text gives the 32 bits it spells ($FFFFFFFF is -1); decimal text must lie in
// the 32-bit signed range.
bool textToInt32(QStringView text, qint32 &result)
{
    bool hex = false;
    if (text.size() > 2 && text.at(0) == QLatin1Char('0')
        && (text.at(1) == QLatin1Char('x') || text.at(1) == QLatin1Char('X'))) {
        hex = true;
        text = text.mid(2);
    }
    bool negative = false;
    if (!hex && !text.isEmpty() && (text.front() == QLatin1Char('-') || text.front() == QLatin1Char('+'))) {
        negative = text.front() == QLatin1Char('-');
        text = text.mid(1);
    }
    if (!hex && !text.isEmpty() && text.front() == QLatin1Char('$')) {
        hex = true;
        text = text.mid(1);
    }
    if (text.isEmpty())
        return false;

    quint64 magnitude = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        int digit;
        if (u >= '0' && u <= '9')
            digit = u - '0';
        else if (hex && u >= 'a' && u <= 'f')
            digit = u - 'a' + 10;
        else if (hex && u >= 'A' && u <= 'F')
            digit = u - 'A' + 10;
        else
            return false;
        magnitude = magnitude * (hex ? 16 : 10) + digit;
        if (magnitude > 0xFFFFFFFFull)
            return false;
    }

    if (hex) {
        const auto bits = static_cast<quint32>(magnitude);
        result = static_cast<qint32>(negative ? 0u - bits : bits);
        return true;
    }
    if (negative ? magnitude > 0x80000000ull : magnitude > 0x7FFFFFFFull)
        return false;
    result = static_cast<qint32>(negative ? -static_cast<qint64>(magnitude) : static_cast<qint64>(magnitude));
    return true;
}

// Whether the system has the file's data safely on the disk. A file system
// that cannot be asked is taken at its word.
bool keptOnDisk(QFileDevice &file)
{
#ifdef Q_OS_UNIX
    return ::fsync(file.handle()) == 0 || errno == EINVAL || errno == ENOSYS || errno == ENOTSUP;
#else
    Q_UNUSED(file);
    return true;
#endif
}

// The files whose writes stay in memory (TIniFile::holdBackWrites).
QSet<QString> &heldBackPaths()
{
    static QSet<QString> paths;
    return paths;
}

IniFileTesting::BeforeReplaceHook &beforeReplaceHook()
{
    static IniFileTesting::BeforeReplaceHook hook;
    return hook;
}

// A save's new file is named ".<file>.<six letters>" and this: a name no one
// else gives a file, so that the new file of a save killed half-way can be
// told from the user's own files ("RestiqAlarm.INI.Backup") and removed.
const QLatin1String SaveSuffix(".restiq-save");
constexpr qsizetype SaveRandomLength = 6;

// The new file of a save, made beside the file it replaces (the one links
// lead to) and renamed over it in one step once it is whole, so that a
// crash or a full disk never leaves half a file. It takes the old file's
// permissions. Removed again unless it was put in place.
class ReplacingFile
{
public:
    // Makes the new file; false, with nothing made, where the save could not
    // work: a folder that cannot be written, a file the user made read-only.
    bool open(const QString &path)
    {
        m_target = TIniFile::savedPath(path);
        const QFileInfo target(m_target);
        const QByteArray targetName = QFile::encodeName(m_target);
        struct stat status = {};
        const bool exists = ::stat(targetName.constData(), &status) == 0;
        if (exists && (!S_ISREG(status.st_mode) || ::access(targetName.constData(), W_OK) != 0))
            return false;
        m_file.setFileTemplate(target.absolutePath() + QStringLiteral("/.") + target.fileName() + QLatin1Char('.')
                               + QString(SaveRandomLength, QLatin1Char('X')) + SaveSuffix);
        if (!m_file.open())
            return false;
        mode_t mode = 0;
        if (exists) {
            mode = status.st_mode & 07777;
        } else {
            // As a file made the ordinary way: what the user's mask allows.
            const mode_t mask = ::umask(0);
            ::umask(mask);
            mode = 0666 & ~mask;
        }
        if (::fchmod(m_file.handle(), mode) != 0) {
            m_file.remove();
            return false;
        }
        return true;
    }

    QFileDevice &device() { return m_file; }

    // Gives the new file its name beside the old one. Until then it may have
    // none (the system's unnamed temporary files): a save killed before
    // leaves nothing behind.
    bool name()
    {
        m_name = m_file.fileName();
        return !m_name.isEmpty() && QFileInfo::exists(m_name);
    }

    // Puts the new file in the old one's place.
    bool commit()
    {
        if (!m_file.flush() || (m_name.isEmpty() && !name()))
            return false;
        if (::rename(QFile::encodeName(m_name).constData(), QFile::encodeName(m_target).constData()) != 0)
            return false;
        m_file.setAutoRemove(false);
        m_file.close();
        return true;
    }

private:
    QString m_target;
    QString m_name;
    QTemporaryFile m_file;
};

// What the file on disk looked like when it was last read or written. A
// different stamp means that someone else has changed the file since.
struct DiskStamp
{
    bool exists = false;
    qint64 size = 0;
    qint64 modified = 0;
    qint64 changed = 0;

    static DiskStamp of(const QString &path)
    {
        DiskStamp stamp;
        const QFileInfo info(path);
        stamp.exists = info.exists();
        if (stamp.exists) {
            stamp.size = info.size();
            stamp.modified = info.lastModified().toMSecsSinceEpoch();
            stamp.changed = info.metadataChangeTime().toMSecsSinceEpoch();
        }
        return stamp;
    }

    bool operator==(const DiskStamp &other) const
    {
        return exists == other.exists && size == other.size && modified == other.modified
            && changed == other.changed;
    }
    bool operator!=(const DiskStamp &other) const { return !(*this == other); }
};

} // namespace

// The parsed file, shared by every accessor and batch of one path.
//
// The file's text is decoded once and kept whole; a line is a span of it until
// a write gives the line a text of its own, and the names in the indexes are
// spans of a folded copy of the text. So reading a file costs a few passes
// over its text and a few allocations per section, however many keys it has.
//
// The lines are kept in blocks: the lines before the first section, then one
// block per section header with the lines that follow it. A new key goes into
// its block right after the block's last key, so no write moves more than the
// few comment or blank lines that close a section, however long the file.
class IniDocument
{
public:
    explicit IniDocument(const QString &path, bool createFolder)
        : m_path(path), m_createFolder(createFolder)
    {
    }
    ~IniDocument();
    Q_DISABLE_COPY_MOVE(IniDocument)

    static std::shared_ptr<IniDocument> acquire(const QString &path, bool createFolder);

    const QString &path() const { return m_path; }

    // The value of a key, quotes removed and cut to the longest text a read
    // returns; valid until the next write. Nothing when there is no such key.
    std::optional<QStringView> read(const QString &section, const QString &key);
    bool hasSection(const QString &section);
    QStringList sectionNames();
    void write(const QString &section, const QString &key, const QString &value);

    void beginBatch();
    void endBatch();      // may raise EIniFileException
    void abandonBatch();  // writes what it can, raises nothing

private:
    // Kept small: a long file has hundreds of thousands of them.
    struct Line
    {
        qint32 start = 0;        // the line as read: its span of m_text
        qint32 length = 0;
        qint32 valueStart = -1;  // key lines: the position after '='
        qint32 own = -1;         // a line written since: its text in m_owned
        LineEnd end = LineEnd::None;
    };

    // The first line of each key name in a section. Most sections hold a
    // few keys read or written one after the other: a short list, searched
    // from just after the last key found, costs less than a hash table for
    // each of thousands of sections. A long section gets a table as well.
    class KeyIndex
    {
    public:
        // The line of the key, or -1.
        qsizetype find(const QString &folded) const;
        // Adds the key unless it is there already; false when it was.
        bool add(QString folded, qsizetype line);

    private:
        static constexpr size_t TableFrom = 32;

        struct Entry
        {
            QString name;  // folded
            size_t hash;
            qsizetype line;
        };
        std::vector<Entry> m_entries;
        QHash<QString, qsizetype> m_table;  // name -> entry, for long sections
        mutable size_t m_next = 0;           // where the next search starts
    };

    struct Block
    {
        bool hasHeader = false;
        Line header;
        std::vector<Line> lines;
        KeyIndex keys;
        qsizetype lastKey = -1;
    };

    struct Span
    {
        qsizetype start;
        qsizetype length;
        LineEnd end;
    };

    QStringView textOf(const Line &line) const
    {
        return line.own >= 0 ? QStringView(m_owned[line.own]) : QStringView(m_text).sliced(line.start, line.length);
    }
    void setText(Line &line, QString text)
    {
        if (line.own < 0) {
            line.own = qint32(m_owned.size());
            m_owned.push_back(std::move(text));
        } else {
            m_owned[line.own] = std::move(text);
        }
    }
    Line newLine(QString text, qsizetype valueStart)
    {
        Line line;
        line.valueStart = qint32(valueStart);
        line.end = m_lineEnd;
        setText(line, std::move(text));
        return line;
    }
    // A name in the file, as its index keeps it: a span of the folded text.
    QString foldedSpan(QStringView name) const
    {
        name = name.trimmed();
        return QString::fromRawData(m_folded.constData() + (name.data() - m_text.constData()), name.size());
    }

    void refresh();
    void load(const DiskStamp &stamp);
    void parse(const QByteArray &bytes);
    std::vector<Span> decodeLines(QByteArrayView data);
    void indexLines(const std::vector<Span> &spans);
    void addLine(const Span &span, qsizetype blockSize);
    void forget();
    Block *blockFor(const QString &section);
    Line *lastLine();
    void endLineBefore(Line *line);
    QByteArray serialize() const;
    void checkWritable();
    void commit();
    // Opens the new file that will replace this one; false, with nothing
    // opened, for a file that was turned away unread.
    bool openForWriting(ReplacingFile &file) const;
    [[noreturn]] void failWrite() const;
    void reportRefusal();

    QString m_path;
    bool m_createFolder = false;

    bool m_loaded = false;
    // The file exists but could not be read: writing it would lose its
    // contents, so every write fails instead.
    bool m_unreadable = false;
    // Why the thing in the file's place was turned away unread (empty when it
    // was not), and whether the user has been told: once is enough, as
    // nothing changes until that thing goes away.
    QString m_refusal;
    bool m_refusalReported = false;
    DiskStamp m_stamp;
    bool m_bom = false;
    LineEnd m_lineEnd = NativeLineEnd;
    QString m_text;    // the file as read, decoded; never changed once read
    QString m_folded;  // m_text folded, unit for unit
    std::vector<QString> m_owned;  // the texts of lines written since
    std::vector<Block> m_blocks;
    QHash<QString, qsizetype> m_sections;  // first block of each section name
    // Reads and writes come section by section: the last section found
    // spares the look-up in a table as long as the file has sections.
    QString m_lastSection;
    qsizetype m_lastBlock = -1;
    QString m_foldedSection;  // buffers of foldName
    QString m_foldedKey;

    int m_batchDepth = 0;
    bool m_dirty = false;
    bool m_writableChecked = false;
};

namespace {

// Every live document by path, so that two accessors of one file (and a batch
// opened before either of them) see and change the same contents.
QHash<QString, std::weak_ptr<IniDocument>> &documents()
{
    static QHash<QString, std::weak_ptr<IniDocument>> all;
    return all;
}

} // namespace

std::shared_ptr<IniDocument> IniDocument::acquire(const QString &path, bool createFolder)
{
    std::weak_ptr<IniDocument> &entry = documents()[path];
    std::shared_ptr<IniDocument> document = entry.lock();
    if (!document) {
        document = std::make_shared<IniDocument>(path, createFolder);
        entry = document;
    }
    return document;
}

IniDocument::~IniDocument()
{
    const auto it = documents().constFind(m_path);
    if (it != documents().cend() && it->expired())
        documents().erase(it);
}

qsizetype IniDocument::KeyIndex::find(const QString &folded) const
{
    if (!m_table.isEmpty()) {
        const auto it = m_table.constFind(folded);
        return it == m_table.cend() ? -1 : m_entries[*it].line;
    }
    const size_t count = m_entries.size();
    const size_t hash = qHash(folded);
    for (size_t i = 0; i < count; ++i) {
        const size_t at = (m_next + i) % count;
        const Entry &entry = m_entries[at];
        if (entry.hash == hash && entry.name == folded) {
            m_next = at + 1;
            return entry.line;
        }
    }
    return -1;
}

bool IniDocument::KeyIndex::add(QString folded, qsizetype line)
{
    if (find(folded) >= 0)
        return false;
    const size_t hash = qHash(folded);
    m_entries.push_back(Entry{std::move(folded), hash, line});
    if (m_entries.size() == TableFrom) {
        m_table.reserve(qsizetype(TableFrom) * 2);
        for (size_t i = 0; i < m_entries.size(); ++i)
            m_table.insert(m_entries[i].name, qsizetype(i));
    } else if (!m_table.isEmpty()) {
        m_table.insert(m_entries.back().name, qsizetype(m_entries.size() - 1));
    }
    return true;
}

void IniDocument::refresh()
{
    const DiskStamp stamp = DiskStamp::of(m_path);
    if (m_loaded && stamp == m_stamp)
        return;
    load(stamp);
}

void IniDocument::forget()
{
    m_loaded = false;
    // The indexes point into the folded text: they go first.
    m_sections.clear();
    m_blocks.clear();
    m_lastSection.clear();
    m_lastBlock = -1;
    m_folded.clear();
    m_text.clear();
    m_owned.clear();
    m_dirty = false;
}

void IniDocument::load(const DiskStamp &stamp)
{
    forget();
    m_stamp = stamp;
    m_unreadable = false;
    m_bom = false;
    m_lineEnd = NativeLineEnd;

    QByteArray bytes;
    const FileState state = stamp.exists ? readSettingsFile(m_path, bytes) : FileState::Missing;
    m_unreadable = state == FileState::Unreadable;
    if (state == FileState::NotRegular || state == FileState::TooLarge) {
        m_refusal = refusalMessage(state, m_path);
    } else {
        m_refusal.clear();
        m_refusalReported = false;
    }
    parse(bytes);
    m_loaded = true;
}

void IniDocument::reportRefusal()
{
    if (m_refusal.isEmpty() || m_refusalReported)
        return;
    m_refusalReported = true;
    throw EIniFileException(m_refusal);
}

namespace {

// Calls takeLine(start, length, end) for each line of `view`, ended by CR, LF
// or CRLF (the last one may have none); `firstEnd` becomes the first line
// end seen, if any.
template <typename View, typename TakeLine>
void splitLines(View view, std::optional<LineEnd> &firstEnd, TakeLine takeLine)
{
    const auto isCR = [](auto c) { return c == u'\r'; };
    const auto isLF = [](auto c) { return c == u'\n'; };
    const qsizetype size = view.size();
    qsizetype start = 0;
    while (start < size) {
        qsizetype pos = start;
        while (pos < size && !isLF(view[pos]) && !isCR(view[pos]))
            ++pos;
        LineEnd end = LineEnd::None;
        qsizetype next = pos;
        if (pos < size) {
            if (isCR(view[pos]) && pos + 1 < size && isLF(view[pos + 1])) {
                end = LineEnd::CRLF;
                next = pos + 2;
            } else {
                end = isCR(view[pos]) ? LineEnd::CR : LineEnd::LF;
                next = pos + 1;
            }
            if (!firstEnd)
                firstEnd = end;
        }
        takeLine(start, pos - start, end);
        start = next;
    }
}

} // namespace

void IniDocument::parse(const QByteArray &bytes)
{
    m_blocks.emplace_back();  // the lines before the first section

    QByteArrayView data(bytes);
    if (data.startsWith("\xEF\xBB\xBF")) {
        m_bom = true;
        data = data.sliced(3);
    }
    const std::vector<Span> spans = decodeLines(data);

    // Lines are spans of the text in 32 bits; no settings file comes near.
    if (m_text.size() > std::numeric_limits<qint32>::max()) {
        m_unreadable = true;
        m_text.clear();
        return;
    }

    m_folded = QString(m_text.size(), Qt::Uninitialized);
    foldInto(m_text, m_folded.data());
    indexLines(spans);
}

// Decodes the file into m_text and returns its lines.
//
// Decoding the whole file at once is the common case; a file with bytes that
// are not UTF-8 is decoded line by line, so that a file carried over from an
// 8-bit system and edited since keeps both kinds of line readable. A UTF-16
// file (as the classic profile functions write for Unicode) says so with its
// byte-order mark; it is written back as UTF-8.
std::vector<IniDocument::Span> IniDocument::decodeLines(QByteArrayView data)
{
    const bool utf16LE = data.startsWith("\xFF\xFE");
    const bool utf16BE = data.startsWith("\xFE\xFF");
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    bool decodedWhole = true;
    if (utf16LE || utf16BE) {
        QStringDecoder utf16(utf16LE ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE,
                             QStringDecoder::Flag::Stateless);
        m_text = utf16.decode(data.sliced(2));
    } else {
        m_text = utf8.decode(data);
        decodedWhole = !utf8.hasError();
    }

    std::vector<Span> spans;
    std::optional<LineEnd> firstEnd;
    if (decodedWhole) {
        splitLines(QStringView(m_text), firstEnd, [&](qsizetype start, qsizetype length, LineEnd end) {
            spans.push_back(Span{start, length, end});
        });
    } else {
        m_text.clear();
        splitLines(data, firstEnd, [&](qsizetype start, qsizetype length, LineEnd end) {
            const QString line = decodeLine(data.sliced(start, length));
            spans.push_back(Span{m_text.size(), line.size(), end});
            m_text += line;
        });
    }
    // New lines follow the way the file already ends its lines.
    if (firstEnd)
        m_lineEnd = *firstEnd;
    return spans;
}

// Sorts the lines into their sections' blocks.
void IniDocument::indexLines(const std::vector<Span> &spans)
{
    const auto isHeader = [this](const Span &span) {
        return QStringView(m_text).sliced(span.start, span.length).trimmed().startsWith(QLatin1Char('['));
    };
    // Every block gets its room at once, rather than growing line by line.
    std::vector<qsizetype> blockSizes(1, 0);
    for (const Span &span : spans) {
        if (isHeader(span))
            blockSizes.push_back(0);
        else
            ++blockSizes.back();
    }
    m_blocks.reserve(blockSizes.size());
    m_sections.reserve(qsizetype(blockSizes.size()));
    m_blocks.front().lines.reserve(blockSizes.front());
    qsizetype block = 0;
    for (const Span &span : spans) {
        const bool header = isHeader(span);
        if (header)
            ++block;
        addLine(span, header ? blockSizes[block] : 0);
    }
}

void IniDocument::addLine(const Span &span, qsizetype blockSize)
{
    Line line;
    line.start = qint32(span.start);
    line.length = qint32(span.length);
    line.end = span.end;
    const QStringView text = textOf(line);
    qsizetype first = 0;
    while (first < text.size() && text[first].isSpace())
        ++first;

    if (first < text.size() && text[first] == QLatin1Char('[')) {
        // The name ends at the first ']', as with the classic profile
        // functions, so that a comment after the header is no part of it. A
        // header without ']' still opens the section named by the rest of the
        // line rather than giving its keys to the one before.
        qsizetype close = text.indexOf(QLatin1Char(']'), first + 1);
        if (close < 0)
            close = text.size();
        const QString name = foldedSpan(text.sliced(first + 1, close - first - 1));
        if (!m_sections.contains(name))
            m_sections.insert(name, qsizetype(m_blocks.size()));
        Block block;
        block.hasHeader = true;
        block.header = line;
        block.lines.reserve(blockSize);
        m_blocks.push_back(std::move(block));
        return;
    }

    Block &block = m_blocks.back();
    const bool comment = first < text.size() && text[first] == QLatin1Char(';');
    const qsizetype equals = comment ? -1 : text.indexOf(QLatin1Char('='));
    if (equals >= 0) {
        line.valueStart = qint32(equals + 1);
        const qsizetype index = qsizetype(block.lines.size());
        block.lastKey = index;
        // Keys of a repeated section are never read, so they need no index.
        if (block.hasHeader) {
            block.keys.add(foldedSpan(text.first(equals)), index);
        }
    }
    block.lines.push_back(line);
}

IniDocument::Block *IniDocument::blockFor(const QString &section)
{
    if (m_lastBlock >= 0 && section == m_lastSection)
        return &m_blocks[m_lastBlock];
    const auto it = m_sections.constFind(foldName(section, m_foldedSection));
    if (it == m_sections.cend())
        return nullptr;
    m_lastSection = section;
    m_lastBlock = *it;
    return &m_blocks[m_lastBlock];
}

std::optional<QStringView> IniDocument::read(const QString &section, const QString &key)
{
    if (m_batchDepth == 0)
        refresh();
    reportRefusal();

    const Block *block = blockFor(section);
    if (!block)
        return std::nullopt;
    const qsizetype index = block->keys.find(foldName(key, m_foldedKey));
    if (index < 0)
        return std::nullopt;

    const Line &line = block->lines[index];
    QStringView value = textOf(line).sliced(line.valueStart).trimmed();
    if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\''))
        && value.back() == value.front())
        value = value.sliced(1, value.size() - 2);
    return truncatedForRead(value);
}

bool IniDocument::hasSection(const QString &section)
{
    if (m_batchDepth == 0)
        refresh();
    reportRefusal();
    return blockFor(section) != nullptr;
}

QStringList IniDocument::sectionNames()
{
    if (m_batchDepth == 0)
        refresh();
    reportRefusal();
    std::vector<qsizetype> firstBlocks;
    firstBlocks.reserve(std::size_t(m_sections.size()));
    for (const qsizetype block : std::as_const(m_sections))
        firstBlocks.push_back(block);
    std::sort(firstBlocks.begin(), firstBlocks.end());
    QStringList names;
    names.reserve(qsizetype(firstBlocks.size()));
    for (const qsizetype block : firstBlocks) {
        // The name runs from '[' to the first ']', as the reading rules say.
        QStringView header = textOf(m_blocks[std::size_t(block)].header).trimmed().sliced(1);
        const qsizetype close = header.indexOf(QLatin1Char(']'));
        if (close >= 0)
            header = header.first(close);
        names.append(header.trimmed().toString());
    }
    return names;
}

IniDocument::Line *IniDocument::lastLine()
{
    for (auto block = m_blocks.rbegin(); block != m_blocks.rend(); ++block) {
        if (!block->lines.empty())
            return &block->lines.back();
        if (block->hasHeader)
            return &block->header;
    }
    return nullptr;
}

void IniDocument::endLineBefore(Line *line)
{
    if (line && line->end == LineEnd::None)
        line->end = m_lineEnd;
}

void IniDocument::write(const QString &sectionName, const QString &keyName, const QString &value)
{
    const bool single = m_batchDepth == 0;
    if (single)
        refresh();
    reportRefusal();
    if (!single && !m_writableChecked) {
        // The batch writes the file only when it ends; finding out now whether
        // that can work lets the error come from the first write, as it would
        // without a batch, before the rest of a save goes on in vain.
        checkWritable();
        m_writableChecked = true;
    }

    const QString section = singleLine(sectionName);
    const QString key = singleLine(keyName);
    const QString text = quotedForWrite(singleLine(value));

    const QString &foldedKey = foldName(key, m_foldedKey);
    Block *block = blockFor(section);
    if (!block) {
        endLineBefore(lastLine());
        Block added;
        added.hasHeader = true;
        added.header = newLine(QLatin1Char('[') + section + QLatin1Char(']'), -1);
        added.lines.push_back(newLine(key + QLatin1Char('=') + text, key.size() + 1));
        added.keys.add(foldedKey, 0);
        added.lastKey = 0;
        m_sections.insert(foldName(section, m_foldedSection), qsizetype(m_blocks.size()));
        m_blocks.push_back(std::move(added));
    } else if (const qsizetype found = block->keys.find(foldedKey); found >= 0) {
        Line &line = block->lines[found];
        const QStringView spelling = textOf(line).first(line.valueStart - 1).trimmed();
        QString replaced;
        replaced.reserve(spelling.size() + 1 + text.size());
        replaced.append(spelling).append(QLatin1Char('=')).append(text);
        line.valueStart = qint32(spelling.size() + 1);
        setText(line, std::move(replaced));
    } else {
        const qsizetype index = block->lastKey + 1;
        endLineBefore(index > 0 ? &block->lines[index - 1] : &block->header);
        block->lines.insert(block->lines.begin() + index, newLine(key + QLatin1Char('=') + text, key.size() + 1));
        block->keys.add(foldedKey, index);
        block->lastKey = index;
    }
    m_dirty = true;

    if (single) {
        try {
            commit();
        } catch (...) {
            forget();
            throw;
        }
    }
}

void IniDocument::beginBatch()
{
    if (m_batchDepth == 0) {
        refresh();
        m_writableChecked = false;
    }
    ++m_batchDepth;
}

void IniDocument::endBatch()
{
    if (--m_batchDepth > 0 || !m_dirty)
        return;
    try {
        commit();
    } catch (...) {
        forget();
        throw;
    }
}

void IniDocument::abandonBatch()
{
    try {
        endBatch();
    } catch (...) {
        // The error that ends the batch early is the one the user hears of.
    }
}

QByteArray IniDocument::serialize() const
{
    QString text;
    text.reserve(m_text.size() + m_text.size() / 8 + 1024);
    auto put = [&](const Line &line) {
        text.append(textOf(line));
        switch (line.end) {
        case LineEnd::None: break;
        case LineEnd::LF: text.append(QLatin1Char('\n')); break;
        case LineEnd::CRLF: text.append(QLatin1String("\r\n")); break;
        case LineEnd::CR: text.append(QLatin1Char('\r')); break;
        }
    };
    for (const Block &block : m_blocks) {
        if (block.hasHeader)
            put(block.header);
        for (const Line &line : block.lines)
            put(line);
    }
    QByteArray out = m_bom ? QByteArray("\xEF\xBB\xBF") : QByteArray();
    out += text.toUtf8();
    return out;
}

void IniDocument::failWrite() const
{
    throw EIniFileException(
        QCoreApplication::translate("TIniFile", "Unable to write to %1").arg(QDir::toNativeSeparators(m_path)));
}

bool IniDocument::openForWriting(ReplacingFile &file) const
{
    // What was turned away unread is never written over; the user was told
    // so, and the writes live on in memory. So do the writes of a program
    // that does not own the file.
    if (!m_refusal.isEmpty() || heldBackPaths().contains(m_path))
        return false;
    if (m_unreadable || m_path.isEmpty())
        failWrite();
    if (m_createFolder)
        QDir().mkpath(QFileInfo(m_path).absolutePath());
    // Opening creates the new file beside the old one and fails where the
    // commit would: a folder that cannot be written, or a file the user made
    // read-only.
    if (!file.open(m_path))
        failWrite();
    return true;
}

void IniDocument::checkWritable()
{
    // Not committing throws the new file away again.
    ReplacingFile probe;
    openForWriting(probe);
}

void IniDocument::commit()
{
    ReplacingFile file;
    if (!openForWriting(file))
        return;
    const QByteArray data = serialize();
    if (file.device().write(data) != data.size())
        failWrite();
    // Up to 16 KB of what was written waits in the file's buffer: it goes out
    // here, and the system is asked to keep the data (some file systems find
    // a full disk only then), while the old file is still there to keep.
    if (!file.device().flush() || !keptOnDisk(file.device()) || !file.name())
        failWrite();
    if (const auto &hook = beforeReplaceHook(); hook && !hook(m_path))
        failWrite();
    if (!file.commit())
        failWrite();

    m_stamp = DiskStamp::of(m_path);
    m_dirty = false;
}

// --- TIniFile -------------------------------------------------------------

QString TIniFile::ResolvePath(const QString &fileName)
{
    if (fileName.isEmpty())
        return {};
    if (FileNames::isBareName(fileName))
        return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)).filePath(fileName);
    return QDir::cleanPath(QFileInfo(fileName).absoluteFilePath());
}

void TIniFile::holdBackWrites(const QString &path)
{
    heldBackPaths().insert(path);
}

QString TIniFile::savedPath(const QString &path)
{
    // Step by step as a save follows them, rather than the canonical
    // path, which is empty for a link to a file that does not exist yet.
    QFileInfo target(path);
    for (int depth = 0; depth < 128 && target.isSymLink(); ++depth)
        target.setFile(target.symLinkTarget());
    if (target.isSymLink() || (target.exists() && !target.isFile()))
        return path;
    return target.filePath();
}

namespace {

bool isNameOfASave(const QByteArray &name, const QByteArray &savedName)
{
    const QByteArray suffix = QByteArray(SaveSuffix.data(), SaveSuffix.size());
    const qsizetype prefixLength = 1 + savedName.size() + 1;
    if (name.size() != prefixLength + SaveRandomLength + suffix.size() || !name.startsWith('.')
        || name.mid(1, savedName.size()) != savedName || name.at(prefixLength - 1) != '.'
        || !name.endsWith(suffix)) {
        return false;
    }
    const QByteArray random = name.mid(prefixLength, SaveRandomLength);
    return std::all_of(random.begin(), random.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    });
}

} // namespace

QStringList TIniFile::removeLeftoverSaves(const QString &path)
{
    QStringList removed;
#ifdef Q_OS_UNIX
    const QFileInfo saved(savedPath(path));
    const QString folder = saved.absolutePath();
    const QByteArray savedName = QFile::encodeName(saved.fileName());
    const int folderFd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0)
        return removed;
    DIR *entries = ::fdopendir(folderFd);
    if (!entries) {
        ::close(folderFd);
        return removed;
    }
    while (const dirent *entry = ::readdir(entries)) {
        const QByteArray name(entry->d_name);
        if (!isNameOfASave(name, savedName))
            continue;
        // Looked at and removed by name within the folder opened above, and
        // never through a link: a link named like a save is the user's, and
        // so is whatever it points to.
        struct stat status = {};
        if (::fstatat(folderFd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0
            || !S_ISREG(status.st_mode) || status.st_uid != ::geteuid()) {
            continue;
        }
        if (::unlinkat(folderFd, entry->d_name, 0) == 0)
            removed << QDir(folder).filePath(QFile::decodeName(name));
    }
    ::closedir(entries);
#else
    Q_UNUSED(path);
#endif
    return removed;
}

QString TIniFile::keepAside(const QString &path)
{
    const QString saved = savedPath(path);
    const QString stem = saved + QStringLiteral(".kept-")
                       + Clock::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HHmmss"));
    for (int n = 1; n < 100; ++n) {
        const QString copy = n == 1 ? stem : stem + QLatin1Char('-') + QString::number(n);
        if (QFileInfo::exists(copy) || QFileInfo(copy).isSymLink())
            continue;
        return QFile::copy(saved, copy) ? copy : QString();
    }
    return {};
}

namespace {

std::shared_ptr<IniDocument> documentFor(const QString &fileName)
{
    // The configuration folder may not exist yet on a new account; the
    // program creates it, as any program keeping its settings there does. A
    // folder the user named is never created.
    return IniDocument::acquire(TIniFile::ResolvePath(fileName), FileNames::isBareName(fileName));
}

} // namespace

TIniFile::TIniFile(const QString &fileName)
    : m_fileName(fileName), m_document(documentFor(fileName))
{
}

TIniFile::~TIniFile() = default;

QString TIniFile::path() const
{
    return m_document->path();
}

QString TIniFile::ReadString(const QString &Section, const QString &Ident, const QString &Default)
{
    // The default comes back through the same fixed-size buffer as a value.
    if (const std::optional<QStringView> value = m_document->read(Section, Ident))
        return value->toString();
    return Default.size() > MaxReadLength ? truncatedForRead(Default).toString() : Default;
}

bool TIniFile::SectionExists(const QString &Section)
{
    return m_document->hasSection(Section);
}

QStringList TIniFile::ReadSections()
{
    return m_document->sectionNames();
}

void TIniFile::WriteString(const QString &Section, const QString &Ident, const QString &Value)
{
    m_document->write(Section, Ident, Value);
}

qint32 TIniFile::ReadInteger(const QString &Section, const QString &Ident, qint32 Default)
{
    const std::optional<QStringView> text = m_document->read(Section, Ident);
    qint32 value;
    return text && textToInt32(*text, value) ? value : Default;
}

void TIniFile::WriteInteger(const QString &Section, const QString &Ident, qint32 Value)
{
    m_document->write(Section, Ident, QString::number(Value));
}

bool TIniFile::ReadBool(const QString &Section, const QString &Ident, bool Default)
{
    return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

void TIniFile::WriteBool(const QString &Section, const QString &Ident, bool Value)
{
    m_document->write(Section, Ident, Value ? QStringLiteral("1") : QStringLiteral("0"));
}

// --- TIniFileBatch --------------------------------------------------------

TIniFileBatch::TIniFileBatch(const QString &fileName)
    : m_document(documentFor(fileName))
{
    m_document->beginBatch();
}

TIniFileBatch::~TIniFileBatch()
{
    if (m_document)
        m_document->abandonBatch();
}

void TIniFileBatch::Finish()
{
    if (!m_document)
        return;
    const std::shared_ptr<IniDocument> document = std::move(m_document);
    document->endBatch();
}

void IniFileTesting::setBeforeReplaceHook(BeforeReplaceHook hook)
{
    beforeReplaceHook() = std::move(hook);
}
