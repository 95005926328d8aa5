#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

// The program's version data: a fixed part with the version numbers and
// flags, a translation table, and one table of named strings per translation.
// The build writes it into its own section of the executable file
// (VersionFile.h reads it back); this file is the format alone, free of any
// file, so a damaged block can be tried on it directly.
//
// Layout, every number little-endian, no padding:
//   header (16 bytes)   magic "RQVB", u32 length of the whole block,
//                       u16 format (1), u16 number of translations, u32 0
//   fixed part (52)     thirteen u32, in the order of FixedFileInfo below
//   translations        per translation: u16 language, u16 code page
//   string tables       per translation, in the same order: u32 length of
//                       the table, u16 number of strings, u16 0, then per
//                       string: u16 key length, u16 value length, the key,
//                       the value (UTF-8, no terminating zero)
namespace VersionBlock {

// The fixed part's record, as the version numbers and flags are stored.
struct FixedFileInfo
{
    quint32 signature = 0xFEEF04BD;
    quint32 structVersion = 0x00010000;
    quint32 fileVersionMS = 0;
    quint32 fileVersionLS = 0;
    quint32 productVersionMS = 0;
    quint32 productVersionLS = 0;
    quint32 fileFlagsMask = 0;
    quint32 fileFlags = 0;
    quint32 fileOS = 0;
    quint32 fileType = 0;
    quint32 fileSubtype = 0;
    quint32 fileDateMS = 0;
    quint32 fileDateLS = 0;
};

constexpr int fixedFileInfoSize = 13 * 4;
constexpr int headerSize = 16;
// Larger blocks are not ours: they are refused rather than read.
constexpr int maximumSize = 64 * 1024;

struct Translation
{
    quint16 language = 0;
    quint16 codePage = 0;
};

using StringTable = QList<QPair<QByteArray, QByteArray>>;

// What a block holds, for writing one.
struct Contents
{
    FixedFileInfo fixed;
    QList<Translation> translations;
    QList<StringTable> stringTables; // one per translation
};

// The block for these contents; empty when they cannot be written (string
// tables not matching the translations, a fixed part without its signature,
// a text or the whole too long).
QByteArray write(const Contents &contents);

// A block checked whole once, then answered from. Every length and count is
// checked against the bytes there are: a truncated or damaged block, or
// bytes that are not a block at all, give no Parsed.
class Parsed
{
public:
    static std::optional<Parsed> parse(const QByteArray &bytes);

    // The version-information queries, by path:
    //   "\"                                  the fixed part's 52 bytes
    //   "\VarFileInfo\Translation"           the translation table, 4 bytes each
    //   "\StringFileInfo\<block>\<key>"      one string's value; <block> is
    //                                        language and code page as eight
    //                                        hexadecimal digits ("040904E4")
    // Names are matched without regard to case. None when the path names
    // nothing in the block.
    std::optional<QByteArray> query(const QString &path) const;

    const QByteArray &bytes() const { return m_bytes; }
    const FixedFileInfo &fixed() const { return m_contents.fixed; }
    const QList<Translation> &translations() const { return m_contents.translations; }

private:
    QByteArray m_bytes;
    Contents m_contents;
    QByteArray m_translationTable;
};

// The block name of a translation: "%.4x%.4x" of language and code page.
QString blockName(const Translation &translation);

// The fixed part as the query "\" gives it, and back.
QByteArray fixedFileInfoBytes(const FixedFileInfo &fixed);
std::optional<FixedFileInfo> fixedFileInfoFrom(const QByteArray &bytes);

} // namespace VersionBlock
