#include "IniFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringDecoder>

#include <vector>

namespace {

// A read returns at most this many characters, as the classic profile
// functions did with their fixed buffer.
constexpr qsizetype MaxReadLength = 1023;

enum class LineEnd : quint8 { None, LF, CRLF, CR };

QByteArrayView lineEndBytes(LineEnd end)
{
    switch (end) {
    case LineEnd::None: return {};
    case LineEnd::LF: return "\n";
    case LineEnd::CRLF: return "\r\n";
    case LineEnd::CR: return "\r";
    }
    return {};
}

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

QString lookupName(const QString &name)
{
    return name.trimmed().toCaseFolded();
}

QString truncatedForRead(QString text)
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

IniFileTesting::BeforeReplaceHook &beforeReplaceHook()
{
    static IniFileTesting::BeforeReplaceHook hook;
    return hook;
}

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

    QString read(const QString &section, const QString &key, const QString &defaultValue);
    void write(const QString &section, const QString &key, const QString &value);

    void beginBatch();
    void endBatch();      // may raise EIniFileException
    void abandonBatch();  // writes what it can, raises nothing

private:
    struct Line
    {
        QString text;
        LineEnd end = LineEnd::None;
        qsizetype valueStart = -1;  // key lines: the position after '='
    };

    struct Block
    {
        bool hasHeader = false;
        Line header;
        std::vector<Line> lines;
        QHash<QString, qsizetype> keys;  // first occurrence of each key
        qsizetype lastKey = -1;
    };

    void refresh();
    void load(const DiskStamp &stamp);
    void parse(const QByteArray &bytes);
    void addLine(QString text, LineEnd end);
    void forget();
    Line *lastLine();
    void endLineBefore(Line *line);
    QByteArray serialize() const;
    void checkWritable();
    void commit();
    [[noreturn]] void failWrite() const;

    QString m_path;
    bool m_createFolder = false;

    bool m_loaded = false;
    // The file exists but could not be read: writing it would lose its
    // contents, so every write fails instead.
    bool m_unreadable = false;
    DiskStamp m_stamp;
    bool m_bom = false;
    LineEnd m_lineEnd = NativeLineEnd;
    std::vector<Block> m_blocks;
    QHash<QString, qsizetype> m_sections;  // first block of each section name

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
    m_blocks.clear();
    m_sections.clear();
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
    if (stamp.exists) {
        QFile file(m_path);
        if (QFileInfo(m_path).isDir() || !file.open(QIODevice::ReadOnly)) {
            m_unreadable = true;
        } else {
            bytes = file.readAll();
            if (file.error() != QFileDevice::NoError) {
                m_unreadable = true;
                bytes.clear();
            }
        }
    }
    parse(bytes);
    m_loaded = true;
}

void IniDocument::parse(const QByteArray &bytes)
{
    m_blocks.emplace_back();  // the lines before the first section

    QByteArrayView data(bytes);
    if (data.startsWith("\xEF\xBB\xBF")) {
        m_bom = true;
        data = data.sliced(3);
    }

    // Decoding the whole file at once is the common case; a file with bytes
    // that are not UTF-8 is decoded line by line, so that a file carried over
    // from an 8-bit system and edited since keeps both kinds of line readable.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString whole = utf8.decode(data);
    const bool allUtf8 = !utf8.hasError();

    bool lineEndSeen = false;
    const auto isCR = [](auto c) { return c == u'\r'; };
    const auto isLF = [](auto c) { return c == u'\n'; };
    auto split = [&](auto view, auto makeText) {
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
                if (!lineEndSeen) {
                    // New lines follow the way the file already ends its lines.
                    m_lineEnd = end;
                    lineEndSeen = true;
                }
            }
            addLine(makeText(view.sliced(start, pos - start)), end);
            start = next;
        }
    };

    if (allUtf8)
        split(QStringView(whole), [](QStringView line) { return line.toString(); });
    else
        split(data, [](QByteArrayView line) { return decodeLine(line); });
}

void IniDocument::addLine(QString text, LineEnd end)
{
    QStringView view(text);
    qsizetype first = 0;
    while (first < view.size() && view[first].isSpace())
        ++first;

    if (first < view.size() && view[first] == QLatin1Char('[')) {
        // The name runs to the last ']' so that a name holding ']' reads back
        // as written; a header without ']' still opens the section named by
        // the rest of the line rather than giving its keys to the one before.
        qsizetype close = view.lastIndexOf(QLatin1Char(']'));
        if (close <= first)
            close = view.size();
        const QString name = view.mid(first + 1, close - first - 1).trimmed().toString();
        Block block;
        block.hasHeader = true;
        block.header = Line{std::move(text), end, -1};
        const QString folded = name.toCaseFolded();
        if (!m_sections.contains(folded))
            m_sections.insert(folded, qsizetype(m_blocks.size()));
        m_blocks.push_back(std::move(block));
        return;
    }

    Block &block = m_blocks.back();
    Line line{std::move(text), end, -1};
    const bool comment = first < line.text.size() && line.text.at(first) == QLatin1Char(';');
    const qsizetype equals = comment ? -1 : line.text.indexOf(QLatin1Char('='));
    if (equals >= 0) {
        line.valueStart = equals + 1;
        const qsizetype index = qsizetype(block.lines.size());
        block.lastKey = index;
        // Keys of a repeated section are never read, so they need no index.
        if (block.hasHeader) {
            const QString key = QStringView(line.text).left(equals).trimmed().toString().toCaseFolded();
            if (!block.keys.contains(key))
                block.keys.insert(key, index);
        }
    }
    block.lines.push_back(std::move(line));
}

QString IniDocument::read(const QString &section, const QString &key, const QString &defaultValue)
{
    if (m_batchDepth == 0)
        refresh();

    const auto blockIt = m_sections.constFind(lookupName(section));
    if (blockIt == m_sections.cend())
        return truncatedForRead(defaultValue);
    const Block &block = m_blocks[*blockIt];
    const auto keyIt = block.keys.constFind(lookupName(key));
    if (keyIt == block.keys.cend())
        return truncatedForRead(defaultValue);

    const Line &line = block.lines[*keyIt];
    QStringView value = QStringView(line.text).mid(line.valueStart).trimmed();
    if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\''))
        && value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return truncatedForRead(value.toString());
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
    if (single) {
        refresh();
    } else if (!m_writableChecked) {
        // The batch writes the file only when it ends; finding out now whether
        // that can work lets the error come from the first write, as it would
        // without a batch, before the rest of a save goes on in vain.
        checkWritable();
        m_writableChecked = true;
    }

    const QString section = singleLine(sectionName);
    const QString key = singleLine(keyName);
    const QString text = singleLine(value);

    const QString foldedSection = lookupName(section);
    const QString foldedKey = lookupName(key);
    const auto blockIt = m_sections.constFind(foldedSection);
    if (blockIt == m_sections.cend()) {
        endLineBefore(lastLine());
        Block block;
        block.hasHeader = true;
        block.header = Line{QLatin1Char('[') + section + QLatin1Char(']'), m_lineEnd, -1};
        block.lines.push_back(Line{key + QLatin1Char('=') + text, m_lineEnd, key.size() + 1});
        block.keys.insert(foldedKey, 0);
        block.lastKey = 0;
        m_sections.insert(foldedSection, qsizetype(m_blocks.size()));
        m_blocks.push_back(std::move(block));
    } else {
        Block &block = m_blocks[*blockIt];
        const auto keyIt = block.keys.constFind(foldedKey);
        if (keyIt != block.keys.cend()) {
            Line &line = block.lines[*keyIt];
            const QString spelling = QStringView(line.text).left(line.valueStart - 1).trimmed().toString();
            line.text = spelling + QLatin1Char('=') + text;
            line.valueStart = spelling.size() + 1;
        } else {
            const qsizetype index = block.lastKey + 1;
            endLineBefore(index > 0 ? &block.lines[index - 1] : &block.header);
            block.lines.insert(block.lines.begin() + index,
                               Line{key + QLatin1Char('=') + text, m_lineEnd, key.size() + 1});
            block.keys.insert(foldedKey, index);
            block.lastKey = index;
        }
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
    QByteArray out;
    if (m_bom)
        out += "\xEF\xBB\xBF";
    auto put = [&out](const Line &line) {
        out += line.text.toUtf8();
        out += lineEndBytes(line.end);
    };
    for (const Block &block : m_blocks) {
        if (block.hasHeader)
            put(block.header);
        for (const Line &line : block.lines)
            put(line);
    }
    return out;
}

void IniDocument::failWrite() const
{
    throw EIniFileException(QStringLiteral("Unable to write to %1").arg(QDir::toNativeSeparators(m_path)));
}

void IniDocument::checkWritable()
{
    if (m_unreadable || m_path.isEmpty())
        failWrite();
    if (m_createFolder)
        QDir().mkpath(QFileInfo(m_path).absolutePath());
    // Opening creates the new file beside the old one and fails where the
    // commit would: a folder that cannot be written, or a file the user made
    // read-only. Not committing throws the new file away again.
    QSaveFile probe(m_path);
    if (!probe.open(QIODevice::WriteOnly))
        failWrite();
}

void IniDocument::commit()
{
    if (m_unreadable || m_path.isEmpty())
        failWrite();
    if (m_createFolder)
        QDir().mkpath(QFileInfo(m_path).absolutePath());

    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        failWrite();
    const QByteArray data = serialize();
    if (file.write(data) != data.size())
        failWrite();
    if (const auto &hook = beforeReplaceHook(); hook && !hook(m_path))
        failWrite();
    if (!file.commit())
        failWrite();

    m_stamp = DiskStamp::of(m_path);
    m_dirty = false;
}

// --- TIniFile -------------------------------------------------------------

namespace {

bool isBareName(const QString &fileName)
{
    return !fileName.contains(QLatin1Char('/')) && !fileName.contains(QDir::separator());
}

} // namespace

QString TIniFile::ResolvePath(const QString &fileName)
{
    if (fileName.isEmpty())
        return {};
    if (isBareName(fileName))
        return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)).filePath(fileName);
    return QDir::cleanPath(QFileInfo(fileName).absoluteFilePath());
}

namespace {

std::shared_ptr<IniDocument> documentFor(const QString &fileName)
{
    // The configuration folder may not exist yet on a new account; the
    // program creates it, as any program keeping its settings there does. A
    // folder the user named is never created.
    return IniDocument::acquire(TIniFile::ResolvePath(fileName), !fileName.isEmpty() && isBareName(fileName));
}

} // namespace

TIniFile::TIniFile(const QString &fileName)
    : m_fileName(fileName), m_document(documentFor(fileName))
{
}

TIniFile::~TIniFile() = default;

QString TIniFile::Path() const
{
    return m_document->path();
}

QString TIniFile::ReadString(const QString &Section, const QString &Ident, const QString &Default)
{
    return m_document->read(Section, Ident, Default);
}

void TIniFile::WriteString(const QString &Section, const QString &Ident, const QString &Value)
{
    m_document->write(Section, Ident, Value);
}

qint32 TIniFile::ReadInteger(const QString &Section, const QString &Ident, qint32 Default)
{
    const QString text = m_document->read(Section, Ident, QString());
    qint32 value;
    return textToInt32(text, value) ? value : Default;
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
