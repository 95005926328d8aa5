/*
 * Writes version data as one little-endian block, reads it back and answers path queries on the
 * result. The block is a header, the fixed numbers, the translations and then one string table per
 * translation in the same order, so a shared index ties a translation to its strings. Writing
 * fills in lengths after the data they cover; parsing moves bounded cursors over the same layout
 * and refuses a block whose lengths do not add up.
 */
#include "VersionBlock.h"

#include <QtEndian>

namespace VersionBlock {

namespace {

constexpr char magic[4] = {'R', 'Q', 'V', 'B'};
constexpr quint16 formatVersion = 1;
// Four bytes of length, two of string count and two reserved.
constexpr int stringTableHeaderSize = 8;

void appendU16(QByteArray &out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

void appendU32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

// Overwrites four bytes that are already in the block, so a placeholder must have been appended at
// that position first.
void putU32(QByteArray &out, qsizetype at, quint32 value)
{
    qToLittleEndian(value, out.data() + at);
}

// Reads numbers and byte runs from a block, refusing to go past its end:
// every read says whether the bytes were there.
class Cursor
{
public:
    // Holds a pointer to the bytes, not a copy, so they must outlive the cursor; the pointer also
    // lets one cursor be assigned to another, as the parser does between tables.
    Cursor(const QByteArray &bytes, qsizetype begin, qsizetype end)
        : m_bytes(&bytes), m_at(begin), m_end(end)
    {
    }

    bool u16(quint16 &value)
    {
        if (left() < 2)
            return false;
        value = qFromLittleEndian<quint16>(m_bytes->constData() + m_at);
        m_at += 2;
        return true;
    }

    bool u32(quint32 &value)
    {
        if (left() < 4)
            return false;
        value = qFromLittleEndian<quint32>(m_bytes->constData() + m_at);
        m_at += 4;
        return true;
    }

    // A length of zero succeeds and gives an empty value. On failure neither the value nor the
    // position changes.
    bool run(qsizetype length, QByteArray &value)
    {
        if (length < 0 || left() < length)
            return false;
        value = m_bytes->mid(m_at, length);
        m_at += length;
        return true;
    }

    qsizetype at() const { return m_at; }
    qsizetype left() const { return m_end - m_at; }

private:
    const QByteArray *m_bytes;
    qsizetype m_at;
    qsizetype m_end;
};

// The order of the fields is the storage order and must match fixedFileInfoBytes. A signature
// other than the default counts as a failed read, though the fields have been filled by then.
bool readFixed(Cursor &cursor, FixedFileInfo &fixed)
{
    quint32 *const fields[] = {&fixed.signature,     &fixed.structVersion,    &fixed.fileVersionMS,
                               &fixed.fileVersionLS, &fixed.productVersionMS, &fixed.productVersionLS,
                               &fixed.fileFlagsMask, &fixed.fileFlags,        &fixed.fileOS,
                               &fixed.fileType,      &fixed.fileSubtype,      &fixed.fileDateMS,
                               &fixed.fileDateLS};
    for (quint32 *field : fields) {
        if (!cursor.u32(*field))
            return false;
    }
    return fixed.signature == FixedFileInfo().signature;
}

// The parts are views into the path, which must stay alive while they are used. Empty parts are
// dropped, so a lone backslash gives none and "\VarFileInfo\Translation" gives two.
QList<QStringView> pathParts(const QString &path)
{
    QList<QStringView> parts;
    for (QStringView part : QStringView(path).split(QLatin1Char('\\'))) {
        if (!part.isEmpty())
            parts.append(part);
    }
    return parts;
}

bool sameName(QStringView name, const QByteArray &stored)
{
    return name.compare(QString::fromUtf8(stored), Qt::CaseInsensitive) == 0;
}

} // namespace

// Language 0x0409 with code page 0x04B0 gives "040904B0": each number is padded to four
// hexadecimal digits.
QString blockName(const Translation &translation)
{
    return QStringLiteral("%1%2")
        .arg(translation.language, 4, 16, QLatin1Char('0'))
        .arg(translation.codePage, 4, 16, QLatin1Char('0'))
        .toUpper();
}

QByteArray fixedFileInfoBytes(const FixedFileInfo &fixed)
{
    QByteArray out;
    for (quint32 field : {fixed.signature, fixed.structVersion, fixed.fileVersionMS, fixed.fileVersionLS,
                          fixed.productVersionMS, fixed.productVersionLS, fixed.fileFlagsMask, fixed.fileFlags,
                          fixed.fileOS, fixed.fileType, fixed.fileSubtype, fixed.fileDateMS, fixed.fileDateLS})
        appendU32(out, field);
    return out;
}

// The size must match exactly, so trailing bytes are refused as well as missing ones.
std::optional<FixedFileInfo> fixedFileInfoFrom(const QByteArray &bytes)
{
    Cursor cursor(bytes, 0, bytes.size());
    FixedFileInfo fixed;
    if (bytes.size() != fixedFileInfoSize || !readFixed(cursor, fixed))
        return std::nullopt;
    return fixed;
}

// Gives an empty array when the contents cannot be stored: lists of different lengths, a count or
// string size beyond 16 bits, an empty key, or a block over the size limit. Otherwise a number
// would be cut short or parse would refuse the block.
QByteArray write(const Contents &contents)
{
    if (contents.translations.size() != contents.stringTables.size() || contents.translations.size() > 0xFFFF)
        return {};
    // A fixed part without the signature would not read back.
    if (contents.fixed.signature != FixedFileInfo().signature)
        return {};
    QByteArray out(magic, 4);
    appendU32(out, 0); // the whole length, known at the end
    appendU16(out, formatVersion);
    appendU16(out, quint16(contents.translations.size()));
    appendU32(out, 0);
    out += fixedFileInfoBytes(contents.fixed);
    for (const Translation &translation : contents.translations) {
        appendU16(out, translation.language);
        appendU16(out, translation.codePage);
    }
    for (const StringTable &table : contents.stringTables) {
        if (table.size() > 0xFFFF)
            return {};
        const qsizetype tableStart = out.size();
        appendU32(out, 0);
        appendU16(out, quint16(table.size()));
        appendU16(out, 0);
        for (const auto &[key, value] : table) {
            if (key.isEmpty() || key.size() > 0xFFFF || value.size() > 0xFFFF)
                return {};
            appendU16(out, quint16(key.size()));
            appendU16(out, quint16(value.size()));
            out += key;
            out += value;
        }
        // The length covers the table's own header: one string with a 3-byte key and a 5-byte
        // value makes 8 + 4 + 3 + 5 = 20.
        putU32(out, tableStart, quint32(out.size() - tableStart));
    }
    if (out.size() > maximumSize)
        return {};
    putU32(out, 4, quint32(out.size()));
    return out;
}

std::optional<Parsed> Parsed::parse(const QByteArray &bytes)
{
    if (bytes.size() < headerSize + fixedFileInfoSize || bytes.size() > maximumSize
        || !bytes.startsWith(QByteArray::fromRawData(magic, 4)))
        return std::nullopt;
    Cursor header(bytes, 4, bytes.size());
    quint32 length = 0;
    quint16 format = 0;
    quint16 translationCount = 0;
    quint32 reserved = 0;
    // The size check above already ensures that these bytes are there, so the results need no
    // test.
    header.u32(length);
    header.u16(format);
    header.u16(translationCount);
    header.u32(reserved);
    // The block may sit in a longer run of bytes (a section padded by the
    // linker), but never past their end.
    if (format != formatVersion || length < quint32(headerSize + fixedFileInfoSize) || length > quint32(bytes.size()))
        return std::nullopt;

    Parsed parsed;
    // Padding after the block is cut off here, so the checks below measure against the block's own
    // end.
    parsed.m_bytes = bytes.left(length);
    Cursor cursor(parsed.m_bytes, headerSize, parsed.m_bytes.size());
    if (!readFixed(cursor, parsed.m_contents.fixed))
        return std::nullopt;

    // The raw table is kept because query hands it out byte for byte; an entry takes 4 bytes, two
    // for the language and two for the code page.
    if (!cursor.run(qsizetype(translationCount) * 4, parsed.m_translationTable))
        return std::nullopt;
    Cursor translations(parsed.m_translationTable, 0, parsed.m_translationTable.size());
    for (int index = 0; index < translationCount; ++index) {
        Translation translation;
        translations.u16(translation.language);
        translations.u16(translation.codePage);
        parsed.m_contents.translations.append(translation);
    }

    for (int index = 0; index < translationCount; ++index) {
        const qsizetype tableStart = cursor.at();
        quint32 tableLength = 0;
        quint16 stringCount = 0;
        quint16 tableReserved = 0;
        if (!cursor.u32(tableLength) || !cursor.u16(stringCount) || !cursor.u16(tableReserved))
            return std::nullopt;
        if (tableLength < quint32(stringTableHeaderSize) || tableLength > quint32(parsed.m_bytes.size() - tableStart))
            return std::nullopt;
        const qsizetype tableEnd = tableStart + qsizetype(tableLength);
        // This cursor ends with the table, so a wrong string length cannot reach into the next
        // table.
        Cursor strings(parsed.m_bytes, cursor.at(), tableEnd);
        StringTable table;
        for (int string = 0; string < stringCount; ++string) {
            quint16 keyLength = 0;
            quint16 valueLength = 0;
            QByteArray key;
            QByteArray value;
            if (!strings.u16(keyLength) || !strings.u16(valueLength) || keyLength == 0
                || !strings.run(keyLength, key) || !strings.run(valueLength, value))
                return std::nullopt;
            table.append({key, value});
        }
        // A table says how long it is: bytes it does not account for are damage.
        if (strings.left() != 0)
            return std::nullopt;
        parsed.m_contents.stringTables.append(table);
        Cursor next(parsed.m_bytes, tableEnd, parsed.m_bytes.size());
        cursor = next;
    }
    if (cursor.left() != 0)
        return std::nullopt;
    return parsed;
}

// Names are compared without regard to case. A path with no parts gives the fixed numbers,
// "\VarFileInfo\Translation" the raw translation table, and "\StringFileInfo\040904B0\FileVersion"
// that string's value if the block holds it; other paths give nothing.
std::optional<QByteArray> Parsed::query(const QString &path) const
{
    const QList<QStringView> parts = pathParts(path);
    if (parts.isEmpty())
        return fixedFileInfoBytes(m_contents.fixed);
    if (parts.size() == 2 && parts[0].compare(QLatin1String("VarFileInfo"), Qt::CaseInsensitive) == 0
        && parts[1].compare(QLatin1String("Translation"), Qt::CaseInsensitive) == 0)
        return m_translationTable;
    if (parts.size() == 3 && parts[0].compare(QLatin1String("StringFileInfo"), Qt::CaseInsensitive) == 0) {
        for (qsizetype index = 0; index < m_contents.translations.size(); ++index) {
            if (parts[1].compare(blockName(m_contents.translations[index]), Qt::CaseInsensitive) != 0)
                continue;
            for (const auto &[key, value] : m_contents.stringTables[index]) {
                if (sameName(parts[2], key))
                    return value;
            }
            // Only the first translation with this name is searched; a key it lacks is not looked
            // for in another.
            return std::nullopt;
        }
    }
    return std::nullopt;
}

} // namespace VersionBlock
