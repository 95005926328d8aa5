#pragma once

#include <QByteArray>
#include <QtEndian>

// A minimal ELF file made in memory: a header, the section-name table and one
// section with the given bytes, in 32- or 64-bit layout and either byte order.
// Enough for the section reader, which looks at nothing else.
namespace ElfImage {

struct Writer
{
    bool is64;
    bool bigEndian;
    QByteArray bytes;

    template<typename T>
    void put(qsizetype at, T value)
    {
        if (bytes.size() < at + qsizetype(sizeof(T)))
            bytes.resize(at + qsizetype(sizeof(T)), '\0');
        if (bigEndian)
            qToBigEndian(value, bytes.data() + at);
        else
            qToLittleEndian(value, bytes.data() + at);
    }
    void word(qsizetype at, quint64 value)
    {
        if (is64)
            put<quint64>(at, value);
        else
            put<quint32>(at, quint32(value));
    }
};

inline QByteArray make(bool is64, bool bigEndian, const QByteArray &sectionName, const QByteArray &sectionBytes)
{
    Writer out{is64, bigEndian, QByteArray(is64 ? 64 : 52, '\0')};
    out.bytes[0] = '\x7F';
    out.bytes[1] = 'E';
    out.bytes[2] = 'L';
    out.bytes[3] = 'F';
    out.bytes[4] = is64 ? 2 : 1;
    out.bytes[5] = bigEndian ? 2 : 1;
    out.bytes[6] = 1;

    const QByteArray names = QByteArray("\0.shstrtab\0", 11) + sectionName + '\0';
    const qsizetype namesOffset = out.bytes.size();
    out.bytes += names;
    const qsizetype dataOffset = out.bytes.size();
    out.bytes += sectionBytes;
    while (out.bytes.size() % 8)
        out.bytes += '\0';
    const qsizetype tableOffset = out.bytes.size();
    const int entrySize = is64 ? 64 : 40;
    out.bytes.append(3 * entrySize, '\0'); // the null section, the names, the data

    const auto section = [&](int index, quint32 name, quint32 type, quint64 offset, quint64 size) {
        const qsizetype at = tableOffset + index * entrySize;
        out.put<quint32>(at, name);
        out.put<quint32>(at + 4, type);
        out.word(at + (is64 ? 0x18 : 0x10), offset);
        out.word(at + (is64 ? 0x20 : 0x14), size);
    };
    section(1, 1, 3, quint64(namesOffset), quint64(names.size()));
    section(2, 11, 1, quint64(dataOffset), quint64(sectionBytes.size()));

    out.word(is64 ? 0x28 : 0x20, quint64(tableOffset));
    out.put<quint16>(is64 ? 0x3A : 0x2E, quint16(entrySize));
    out.put<quint16>(is64 ? 0x3C : 0x30, 3);
    out.put<quint16>(is64 ? 0x3E : 0x32, 1);
    return out.bytes;
}

} // namespace ElfImage
