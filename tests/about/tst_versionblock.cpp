// The version block's format and the ELF section reader, on bytes in memory:
// what the build writes reads back whole, and damaged bytes give nothing.
#include "about/ElfSection.h"
#include "about/VersionBlock.h"
#include "about/VersionFile.h"

#include "ElfImage.h"

#include <QtEndian>
#include <QtTest>

using namespace VersionBlock;

namespace {

// The tables differ on purpose. Only the first has Comments, present but empty, and only the
// second has ProductName, so a query answered from the wrong table shows up. The other tests
// derive their damaged and padded blocks from these contents, and their offsets count on exactly
// two translations.
Contents twoTranslations()
{
    Contents contents;
    contents.fixed.fileVersionMS = 0x00020000;
    // Each 32-bit half holds two 16-bit parts, the high one first: 0x00020000 is 2 and 0,
    // 0x00039C40 is 3 and 40000, together 2.0.3.40000. The last part is above 32767, so reading it
    // as signed would show.
    contents.fixed.fileVersionLS = 0x00039C40;
    contents.fixed.fileFlagsMask = 0x3F;
    contents.fixed.fileFlags = 0x03;
    contents.translations = {{0x0409, 1252}, {0x0407, 1252}};
    // Tables pair with translations by position: the first belongs to 0x0409, the second to
    // 0x0407.
    contents.stringTables = {
        {{"CompanyName", "First maker"}, {"Comments", ""}},
        {{"CompanyName", "Zweiter Hersteller"}, {"ProductName", "Wecker \xC3\xA4"}},
    };
    return contents;
}

// Overwrites bytes in place without a bounds check, so the caller must keep the offset plus the
// value's size inside the array. data() detaches a shared QByteArray, so patching a copy leaves
// the good block as it was.
void putU32(QByteArray &bytes, qsizetype at, quint32 value) { qToLittleEndian(value, bytes.data() + at); }
void putU16(QByteArray &bytes, qsizetype at, quint16 value) { qToLittleEndian(value, bytes.data() + at); }

} // namespace

class TestVersionBlock : public QObject
{
    Q_OBJECT

private slots:
    void writtenBlockAnswersEveryQuery();
    void damagedBlockGivesNothing_data();
    void damagedBlockGivesNothing();
    void blockPaddedByTheLinkerStillReads();
    void elfSectionInEveryLayout_data();
    void elfSectionInEveryLayout();
    void damagedElfGivesNothing_data();
    void damagedElfGivesNothing();
};

void TestVersionBlock::writtenBlockAnswersEveryQuery()
{
    // Parsing exactly what write() returned makes this a round trip: both sides have to agree on
    // the layout, not just each with itself.
    const std::optional<Parsed> parsed = Parsed::parse(write(twoTranslations()));
    QVERIFY(parsed);

    const std::optional<QByteArray> fixedBytes = parsed->query(QStringLiteral("\\"));
    QVERIFY(fixedBytes);
    const std::optional<FixedFileInfo> fixed = fixedFileInfoFrom(*fixedBytes);
    QVERIFY(fixed);
    QCOMPARE(fixed->fileVersionLS, 0x00039C40u);
    QCOMPARE(fixed->fileFlags, 0x03u);

    const std::optional<QByteArray> table = parsed->query(QStringLiteral("\\VarFileInfo\\Translation"));
    QVERIFY(table);
    // Each translation is two little-endian 16-bit numbers, language then code page: 0x0409 gives
    // 09 04 and 1252, which is 0x04E4, gives e4 04. The block name beneath writes the same pair as
    // plain hex digits, 040904E4.
    QCOMPARE(table->toHex(), QByteArray("0904e404" "0704e404"));
    QCOMPARE(blockName(parsed->translations().at(0)), QStringLiteral("040904E4"));

    // Each translation's own strings; names without regard to case.
    QCOMPARE(parsed->query(QStringLiteral("\\StringFileInfo\\040904E4\\CompanyName")), QByteArray("First maker"));
    QCOMPARE(parsed->query(QStringLiteral("\\StringFileInfo\\040704e4\\companyname")),
             QByteArray("Zweiter Hersteller"));
    QCOMPARE(parsed->query(QStringLiteral("\\StringFileInfo\\040704E4\\ProductName")), QByteArray("Wecker \xC3\xA4"));
    // Present and empty is not missing.
    QCOMPARE(parsed->query(QStringLiteral("\\StringFileInfo\\040904E4\\Comments")), QByteArray(""));
    // ProductName exists only in the second table. A key missing from the translation asked for is
    // not looked up in another one, and an empty or unlisted translation name gives nothing as
    // well.
    QCOMPARE(parsed->query(QStringLiteral("\\StringFileInfo\\040904E4\\ProductName")), std::nullopt);
    QCOMPARE(parsed->query(QStringLiteral("\\StringFileInfo\\\\CompanyName")), std::nullopt);
    QCOMPARE(parsed->query(QStringLiteral("\\StringFileInfo\\041104E4\\CompanyName")), std::nullopt);
    QCOMPARE(parsed->query(QStringLiteral("\\Elsewhere")), std::nullopt);

    // Contents that would not read back are not written at all.
    Contents withoutSignature = twoTranslations();
    // write() reports contents it refuses by returning an empty array, so a caller has to test for
    // that.
    withoutSignature.fixed.signature = 0;
    QCOMPARE(write(withoutSignature), QByteArray());
}

void TestVersionBlock::damagedBlockGivesNothing_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray good = write(twoTranslations());
    // If the undamaged block did not parse, every row below would pass for the wrong reason.
    QVERIFY(Parsed::parse(good));
    // Offsets in the good block: header 16, fixed part 52, two translations,
    // then the first string table.
    const qsizetype firstTable = 16 + 52 + 8;
    // With two translations of 4 bytes each the first table starts at 76. Its own header takes 8
    // bytes, a 32-bit length and a 16-bit string count at offset 4 among them, so the first key's
    // length is at 84 and its value's length at 86.
    const qsizetype firstKeyLength = firstTable + 8;

    QTest::newRow("empty") << QByteArray();
    QTest::newRow("not a block") << QByteArray("Restiq Alarm 1.4.2.6, just text that is long enough to fill a header and a fixed part.");
    // The cuts end inside the header, right after it, inside the fixed part, before the first
    // table, between a key's length and its value's length, and one byte short of the end.
    for (qsizetype cut : {qsizetype(4), qsizetype(16), qsizetype(40), firstTable, firstKeyLength + 2, good.size() - 1})
        QTest::addRow("cut to %lld bytes", qlonglong(cut)) << good.left(cut);

    // The copy is taken afresh from the good block before each change, so a row carries one fault
    // and a failure points at one check.
    QByteArray damaged = good;
    damaged[0] = 'X';
    QTest::newRow("wrong magic") << damaged;
    damaged = good;
    putU32(damaged, 4, quint32(good.size() + 1));
    QTest::newRow("length past the end") << damaged;
    damaged = good;
    // A length of 20 covers the 16-byte header but only 4 of the 52 bytes of the fixed part.
    putU32(damaged, 4, 20);
    QTest::newRow("length inside the fixed part") << damaged;
    damaged = good;
    putU16(damaged, 8, 2);
    QTest::newRow("unknown format") << damaged;
    damaged = good;
    putU16(damaged, 10, 0xFFFF);
    QTest::newRow("translation count past the end") << damaged;
    damaged = good;
    // With one translation the tables would start at 72, where the second translation lies. Its
    // bytes 07 04 e4 04 read as a table length of 0x04E40407, far past the end.
    putU16(damaged, 10, 1);
    QTest::newRow("translation count too small") << damaged;
    damaged = good;
    putU32(damaged, 16, 0x12345678);
    QTest::newRow("fixed part without its signature") << damaged;
    damaged = good;
    // Close to the 32-bit limit on purpose: 76 + 0xFFFFFFF0 wraps to 60 in 32 bits, so an end
    // worked out that way would seem to lie inside the block.
    putU32(damaged, firstTable, 0xFFFFFFF0);
    QTest::newRow("string table length past the end") << damaged;
    damaged = good;
    putU32(damaged, firstTable, 4);
    QTest::newRow("string table shorter than its header") << damaged;
    damaged = good;
    // The first table holds two strings, so a third would have to be read from beyond it.
    putU16(damaged, firstTable + 4, 3);
    QTest::newRow("more strings than the table holds") << damaged;
    damaged = good;
    putU16(damaged, firstKeyLength, 0xFFFF);
    QTest::newRow("key length past the table") << damaged;
    damaged = good;
    putU16(damaged, firstKeyLength + 2, 0xFFFF);
    QTest::newRow("value length past the table") << damaged;
    damaged = good;
    putU16(damaged, firstKeyLength, 0);
    QTest::newRow("empty key") << damaged;
    // Trailing zeros alone are no fault, as blockPaddedByTheLinkerStillReads() shows. Here it is
    // the total size above maximumSize that must be refused.
    QTest::newRow("larger than any block") << good + QByteArray(maximumSize, '\0');
}

void TestVersionBlock::damagedBlockGivesNothing()
{
    QFETCH(QByteArray, bytes);
    QVERIFY(!Parsed::parse(bytes));
}

void TestVersionBlock::blockPaddedByTheLinkerStillReads()
{
    const QByteArray good = write(twoTranslations());
    const std::optional<Parsed> parsed = Parsed::parse(good + QByteArray(16, '\0'));
    QVERIFY(parsed);
    // The padding is not kept: bytes() returns the block alone, equal to what was written.
    QCOMPARE(parsed->bytes(), good);
}

void TestVersionBlock::elfSectionInEveryLayout_data()
{
    QTest::addColumn<bool>("is64");
    QTest::addColumn<bool>("bigEndian");
    QTest::newRow("64-bit little-endian") << true << false;
    QTest::newRow("64-bit big-endian") << true << true;
    QTest::newRow("32-bit little-endian") << false << false;
    QTest::newRow("32-bit big-endian") << false << true;
}

void TestVersionBlock::elfSectionInEveryLayout()
{
    QFETCH(bool, is64);
    QFETCH(bool, bigEndian);
    const QByteArray block = write(twoTranslations());
    // The block's own bytes stay little-endian in all four layouts. Only the ELF structures around
    // it change width and byte order, and the section must come back byte for byte.
    const QByteArray image = ElfImage::make(is64, bigEndian, VersionFile::sectionName, block);
    QCOMPARE(ElfSection::findInImage(image, VersionFile::sectionName, maximumSize), block);
    QCOMPARE(ElfSection::findInImage(image, ".elsewhere", maximumSize), std::nullopt);
    // A section larger than the caller takes is not read at all.
    QCOMPARE(ElfSection::findInImage(image, VersionFile::sectionName, quint64(block.size() - 1)), std::nullopt);
}

void TestVersionBlock::damagedElfGivesNothing_data()
{
    QTest::addColumn<QByteArray>("image");
    const QByteArray good = ElfImage::make(true, false, VersionFile::sectionName, write(twoTranslations()));
    // As with the block, the undamaged image must be found first, or the rows would prove nothing.
    QVERIFY(ElfSection::findInImage(good, VersionFile::sectionName, maximumSize));
    // The offsets here hold only for the 64-bit little-endian image made above. Its header keeps
    // the section table's offset at 0x28 and each table entry takes 64 bytes: entry 0 is the null
    // section, entry 1 the section names, entry 2 the block.
    const qsizetype tableOffset = qFromLittleEndian<quint64>(good.constData() + 0x28);
    const qsizetype dataEntry = tableOffset + 2 * 64;
    const qsizetype namesEntry = tableOffset + 64;

    QTest::newRow("empty") << QByteArray();
    QTest::newRow("text") << QByteArray("#!/bin/sh\necho Restiq Alarm 1.4.2.6\n");
    QTest::newRow("magic alone") << QByteArray("\x7F" "ELF");
    // 20 and 63 end inside the 64-byte ELF header, the third cut inside the first table entry, and
    // the last one takes a single byte off the end.
    for (qsizetype cut : {qsizetype(20), qsizetype(63), tableOffset + 10, good.size() - 1})
        QTest::addRow("cut to %lld bytes", qlonglong(cut)) << good.left(cut);

    // The type of the value decides how many bytes are overwritten, so each call casts to the
    // exact width of its field. A wider type would damage the neighbouring field too.
    const auto patched = [&good](qsizetype at, auto value) {
        QByteArray image = good;
        qToLittleEndian(value, image.data() + at);
        return image;
    };
    QTest::newRow("unknown class") << patched(4, quint8(3));
    QTest::newRow("unknown byte order") << patched(5, quint8(0));
    QTest::newRow("section table past the end") << patched(0x28, quint64(good.size()));
    // The offset is 9 below 2^64, so adding one 64-byte entry wraps round to 55. A check that
    // merely added offset and size would take this for a place inside the file.
    QTest::newRow("section table offset wraps around") << patched(0x28, ~quint64(0) - 8);
    // A 64-bit section entry needs 64 bytes, so entries of 16 cannot hold the fields to be read.
    QTest::newRow("section headers too small") << patched(0x3A, quint16(16));
    QTest::newRow("section headers far too large") << patched(0x3A, quint16(0xFFFF));
    QTest::newRow("more sections than the file holds") << patched(0x3C, quint16(0xFF00));
    QTest::newRow("name table index past the sections") << patched(0x3E, quint16(7));
    // In ELF a count of 0 means that the real count is in the size field of section 0, so this row
    // sends the reader there.
    QTest::newRow("extended count in a null section") << patched(0x3C, quint16(0));
    // Within an entry the name offset is at 0, the type at 4, the file offset at 0x18 and the size
    // at 0x20. The rows from here on damage one of these in the names entry or the block's entry.
    QTest::newRow("name table past the end") << patched(namesEntry + 0x18, quint64(good.size()));
    QTest::newRow("name past the name table") << patched(dataEntry, quint32(0xFFFF));
    QTest::newRow("section past the end") << patched(dataEntry + 0x20, quint64(good.size()));
    QTest::newRow("section size wraps around") << patched(dataEntry + 0x20, ~quint64(0));
    // Type 8 is SHT_NOBITS, as used for .bss. Such a section takes no room in the file, so its
    // offset and size do not describe stored bytes.
    QTest::newRow("section without bytes") << patched(dataEntry + 4, quint32(8));
}

void TestVersionBlock::damagedElfGivesNothing()
{
    QFETCH(QByteArray, image);
    QCOMPARE(ElfSection::findInImage(image, VersionFile::sectionName, maximumSize), std::nullopt);
}

QTEST_GUILESS_MAIN(TestVersionBlock)
#include "tst_versionblock.moc"
