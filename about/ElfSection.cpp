/*
 * Looks a section up by name in an ELF file through a caller's read function, so the whole file
 * need not be in memory. Each step is checked before the next relies on it: the identification
 * bytes give the layout, the file header the section table, the table the section names, and the
 * matching entry the data. Reads pass through one helper that refuses ranges outside the file and
 * short results. An image in memory takes the same path behind a small read function.
 */
#include "ElfSection.h"

#include <QtEndian>

namespace ElfSection {

namespace {

// Beyond these the file is not one a program would be: refuse it rather
// than read megabytes of headers.
constexpr quint64 maximumSectionCount = 65536;
constexpr quint64 maximumNameTableSize = 1024 * 1024;
// With at most 65536 entries of 1024 bytes the section table stays within 64 MiB, and count times
// entry size cannot overflow.
constexpr quint64 maximumSectionHeaderSize = 1024;

// A section of this type occupies no bytes in the file, so there is nothing to read for it.
constexpr quint32 sectionTypeNoBits = 8;
constexpr quint16 extendedIndex = 0xFFFF; // SHN_XINDEX: the index is in section 0

struct Layout
{
    bool is64 = false;
    bool bigEndian = false;
    quint64 headerSize() const { return is64 ? 64 : 52; }
    quint64 sectionHeaderSize() const { return is64 ? 64 : 40; }
};

// Keeps references only, so the bytes and the layout must outlive it, and does no bounds checks:
// the caller hands in a buffer long enough for each offset read.
class Fields
{
public:
    Fields(const QByteArray &bytes, const Layout &layout)
        : m_bytes(bytes), m_layout(layout)
    {
    }

    quint16 u16(int at) const
    {
        const char *p = m_bytes.constData() + at;
        return m_layout.bigEndian ? qFromBigEndian<quint16>(p) : qFromLittleEndian<quint16>(p);
    }
    quint32 u32(int at) const
    {
        const char *p = m_bytes.constData() + at;
        return m_layout.bigEndian ? qFromBigEndian<quint32>(p) : qFromLittleEndian<quint32>(p);
    }
    quint64 u64(int at) const
    {
        const char *p = m_bytes.constData() + at;
        return m_layout.bigEndian ? qFromBigEndian<quint64>(p) : qFromLittleEndian<quint64>(p);
    }
    // A 32-bit file's address-sized field, or a 64-bit file's.
    quint64 word(int at32, int at64) const { return m_layout.is64 ? u64(at64) : u32(at32); }

private:
    const QByteArray &m_bytes;
    const Layout &m_layout;
};

struct Section
{
    quint32 name = 0;
    quint32 type = 0;
    quint64 offset = 0;
    quint64 size = 0;
    quint32 link = 0;
};

// Entries are entrySize apart, which may be more than the header fields take up; the surplus is
// skipped. The index must lie inside the table.
Section sectionAt(const QByteArray &table, quint64 index, quint64 entrySize, const Layout &layout)
{
    const QByteArray entry = table.mid(qsizetype(index * entrySize), qsizetype(layout.sectionHeaderSize()));
    const Fields fields(entry, layout);
    Section section;
    section.name = fields.u32(0);
    section.type = fields.u32(4);
    section.offset = fields.word(0x10, 0x18);
    section.size = fields.word(0x14, 0x20);
    section.link = fields.u32(layout.is64 ? 0x28 : 0x18);
    return section;
}

// Subtracting instead of adding keeps a huge offset from wrapping round: in a file of 100 bytes,
// offset 90 and length 20 fail because 20 > 10.
bool fits(quint64 offset, quint64 length, quint64 fileSize)
{
    return offset <= fileSize && length <= fileSize - offset;
}

std::optional<QByteArray> readExactly(const ReadAt &readAt, quint64 offset, quint64 length, quint64 fileSize)
{
    if (!fits(offset, length, fileSize))
        return std::nullopt;
    QByteArray bytes = readAt(offset, length);
    if (quint64(bytes.size()) != length)
        return std::nullopt;
    return bytes;
}

} // namespace

std::optional<QByteArray> find(const ReadAt &readAt, quint64 fileSize, const QByteArray &sectionName,
                               quint64 maximumSectionSize)
{
    // These 16 bytes come first because the class in byte 4 decides how long the full header is.
    const std::optional<QByteArray> ident = readExactly(readAt, 0, 16, fileSize);
    if (!ident || !ident->startsWith("\x7F" "ELF"))
        return std::nullopt;
    Layout layout;
    const char elfClass = ident->at(4);
    const char elfData = ident->at(5);
    if ((elfClass != 1 && elfClass != 2) || (elfData != 1 && elfData != 2))
        return std::nullopt;
    layout.is64 = elfClass == 2;
    layout.bigEndian = elfData == 2;

    const std::optional<QByteArray> header = readExactly(readAt, 0, layout.headerSize(), fileSize);
    if (!header)
        return std::nullopt;
    const Fields headerFields(*header, layout);
    const quint64 tableOffset = headerFields.word(0x20, 0x28);
    const quint16 entrySize = headerFields.u16(layout.is64 ? 0x3A : 0x2E);
    quint64 sectionCount = headerFields.u16(layout.is64 ? 0x3C : 0x30);
    quint32 namesIndex = headerFields.u16(layout.is64 ? 0x3E : 0x32);
    if (tableOffset == 0 || entrySize < layout.sectionHeaderSize() || entrySize > maximumSectionHeaderSize)
        return std::nullopt;

    // Files with very many sections keep the real count and the index of the
    // section names in the first section header.
    if (sectionCount == 0 || namesIndex == extendedIndex) {
        const std::optional<QByteArray> first = readExactly(readAt, tableOffset, entrySize, fileSize);
        if (!first)
            return std::nullopt;
        const Section zero = sectionAt(*first, 0, entrySize, layout);
        // Each value is replaced only if its own field holds the marker, so the other keeps what
        // the file header said.
        if (sectionCount == 0)
            sectionCount = zero.size;
        if (namesIndex == extendedIndex)
            namesIndex = zero.link;
    }
    // Checked after the replacement, since section 0 can supply a count of up to 64 bits; this
    // also bounds the multiplication below.
    if (sectionCount == 0 || sectionCount > maximumSectionCount || namesIndex >= sectionCount)
        return std::nullopt;
    const std::optional<QByteArray> table = readExactly(readAt, tableOffset, sectionCount * entrySize, fileSize);
    if (!table)
        return std::nullopt;

    const Section namesSection = sectionAt(*table, namesIndex, entrySize, layout);
    if (namesSection.type == sectionTypeNoBits || namesSection.size > maximumNameTableSize)
        return std::nullopt;
    const std::optional<QByteArray> names = readExactly(readAt, namesSection.offset, namesSection.size, fileSize);
    if (!names)
        return std::nullopt;

    for (quint64 index = 0; index < sectionCount; ++index) {
        const Section section = sectionAt(*table, index, entrySize, layout);
        // A bad name offset passes over this one section and lets the search go on.
        if (section.name >= quint64(names->size()))
            continue;
        const qsizetype nameEnd = names->indexOf('\0', section.name);
        if (nameEnd < 0 || names->mid(section.name, nameEnd - section.name) != sectionName)
            continue;
        // The first section with the name settles the result; a later one of the same name is not
        // tried.
        if (section.type == sectionTypeNoBits || section.size > maximumSectionSize)
            return std::nullopt;
        return readExactly(readAt, section.offset, section.size, fileSize);
    }
    return std::nullopt;
}

std::optional<QByteArray> findInImage(const QByteArray &image, const QByteArray &sectionName,
                                      quint64 maximumSectionSize)
{
    const ReadAt readAt = [&image](quint64 offset, quint64 length) {
        if (offset > quint64(image.size()))
            return QByteArray();
        return image.mid(qsizetype(offset), qsizetype(qMin<quint64>(length, quint64(image.size()) - offset)));
    };
    return find(readAt, quint64(image.size()), sectionName, maximumSectionSize);
}

} // namespace ElfSection
