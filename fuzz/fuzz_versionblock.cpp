// The version-block reader, both ways:
//  - any bytes give a block or none without harm, and a block read is read
//    again the same from its own bytes;
//  - any contents the writer accepts read back as they were written.

#include "FuzzCheck.h"

#include "about/VersionBlock.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QSet>

using namespace VersionBlock;

namespace {

bool sameFixed(const FixedFileInfo &a, const FixedFileInfo &b)
{
    return fixedFileInfoBytes(a) == fixedFileInfoBytes(b);
}

bool sameTranslations(const QList<Translation> &a, const QList<Translation> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].language != b[i].language || a[i].codePage != b[i].codePage)
            return false;
    }
    return true;
}

void readAnyBytes(const QByteArray &bytes)
{
    const std::optional<Parsed> parsed = Parsed::parse(bytes);
    if (!parsed)
        return;
    const std::optional<QByteArray> fixed = parsed->query(QStringLiteral("\\"));
    FUZZ_CHECK(fixed && fixed->size() == fixedFileInfoSize);
    const std::optional<QByteArray> table = parsed->query(QStringLiteral("\\VarFileInfo\\Translation"));
    FUZZ_CHECK(table && table->size() == parsed->translations().size() * 4);
    for (const Translation &translation : parsed->translations())
        parsed->query(QStringLiteral("\\StringFileInfo\\") + blockName(translation) + QStringLiteral("\\FileVersion"));

    const std::optional<Parsed> again = Parsed::parse(parsed->bytes());
    FUZZ_CHECK(again && sameFixed(again->fixed(), parsed->fixed())
               && sameTranslations(again->translations(), parsed->translations()));
}

// A key the query path can name: printable ASCII without the path's separator.
QByteArray keyFrom(FuzzedDataProvider &input)
{
    QByteArray key = QByteArray::fromStdString(input.ConsumeRandomLengthString(12));
    for (char &c : key) {
        if (c < 0x21 || c > 0x7E || c == '\\')
            c = 'k';
    }
    return key;
}

void writeAndRead(FuzzedDataProvider &input)
{
    Contents contents;
    // Mostly the format's own signature, so that most blocks get written;
    // any other is refused. Every other number is free.
    if (input.ConsumeIntegralInRange(0, 7) == 0)
        contents.fixed.signature = input.ConsumeIntegral<quint32>();
    quint32 *numbers = &contents.fixed.structVersion;
    for (int i = 0; i < 12; ++i)
        numbers[i] = input.ConsumeIntegral<quint32>();
    const int count = input.ConsumeIntegralInRange(0, 4);
    for (int t = 0; t < count; ++t) {
        contents.translations.append(Translation{input.ConsumeIntegral<quint16>(), input.ConsumeIntegral<quint16>()});
        StringTable table;
        const int strings = input.ConsumeIntegralInRange(0, 6);
        for (int s = 0; s < strings; ++s)
            table.append({keyFrom(input), QByteArray::fromStdString(input.ConsumeRandomLengthString(80))});
        contents.stringTables.append(table);
    }

    const QByteArray block = write(contents);
    if (contents.fixed.signature != FixedFileInfo().signature)
        FUZZ_CHECK(block.isEmpty());
    if (block.isEmpty())
        return;
    const std::optional<Parsed> parsed = Parsed::parse(block);
    FUZZ_CHECK(parsed.has_value());
    FUZZ_CHECK(parsed->bytes() == block);
    FUZZ_CHECK(sameFixed(parsed->fixed(), contents.fixed));
    FUZZ_CHECK(sameTranslations(parsed->translations(), contents.translations));

    // Each string reads back, where neither its translation's block name nor
    // its key is shadowed by an earlier one of the same name.
    QSet<QString> blocks;
    for (qsizetype t = 0; t < contents.translations.size(); ++t) {
        const QString name = blockName(contents.translations[t]).toUpper();
        if (blocks.contains(name))
            continue;
        blocks.insert(name);
        QSet<QByteArray> keys;
        for (const auto &[key, value] : contents.stringTables[t]) {
            if (keys.contains(key.toUpper()))
                continue;
            keys.insert(key.toUpper());
            const std::optional<QByteArray> read = parsed->query(QStringLiteral("\\StringFileInfo\\") + name
                                                                 + QLatin1Char('\\') + QString::fromLatin1(key));
            FUZZ_CHECK(read == value, QString::fromLatin1(key), QString::fromUtf8(value));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 0 && data[0] == 'W') {
        FuzzedDataProvider input(data + 1, size - 1);
        writeAndRead(input);
    } else {
        readAnyBytes(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    }
    return 0;
}
