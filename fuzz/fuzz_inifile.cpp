// The settings-file reader and writer: any file the program may find is read
// without harm, and a round trip holds: after writes (one by one or in a
// batch), a value reads back as it was written, and the file on disk, read
// afresh, gives every value the writer's memory gave.
//
// The input is a file's bytes followed by a list of operations (writes and
// reads of sections and keys the fuzzer makes up or copies from the file).

#include "FuzzCheck.h"

#include "platform/IniFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

struct Name
{
    QString section;
    QString key;
};

QString text(FuzzedDataProvider &input, size_t maximum)
{
    return QString::fromStdString(input.ConsumeRandomLengthString(maximum));
}

bool hasLineEnd(const QString &text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

// Names and values the file's format can hold as they are: on one line, a
// section name without ']', a key that neither holds '=' nor starts like a
// comment or a section, a value no longer than a read returns. Others are
// written too, for the reader's sake, but nothing is promised about them:
// a section "a]b" is written as a header that reads back as section "a", and
// shadows any later "[a]", so one such write voids the round trip's check.
bool expressibleName(const Name &name)
{
    const QString key = name.key.trimmed();
    return !hasLineEnd(name.section) && !hasLineEnd(name.key) && !name.section.contains(QLatin1Char(']'))
        && !key.contains(QLatin1Char('=')) && !key.startsWith(QLatin1Char(';')) && !key.startsWith(QLatin1Char('['));
}

bool expressible(const Name &name, const QString &value)
{
    return expressibleName(name) && !hasLineEnd(value) && value.size() <= 1023;
}

bool writeBytes(const QString &path, const std::string &bytes)
{
    std::FILE *file = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

// The file as it is on disk, for the report of a finding.
QString fileText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll().toHex(' ')) : QString();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("RestiqAlarm.INI"));

    FuzzedDataProvider input(data, size);
    if (!writeBytes(path, input.ConsumeRandomLengthString(4096)))
        return 0;
    const bool batched = input.ConsumeBool();

    std::vector<Name> names;
    std::vector<QString> inMemory;
    bool allExpressible = true;
    {
        TIniFile writer(path);
        std::optional<TIniFileBatch> batch;
        if (batched)
            batch.emplace(path);
        while (input.remaining_bytes() > 0) {
            const Name name{text(input, 40), text(input, 40)};
            const QString none = QStringLiteral("<none>");
            switch (input.ConsumeIntegralInRange(0, 3)) {
            case 0:
                // A read of whatever the file holds: checked against the disk below.
                break;
            case 1: {
                const QString value = text(input, 1100);
                writer.WriteString(name.section, name.key, value);
                if (expressible(name, value)) {
                    const QString read = writer.ReadString(name.section, name.key, none);
                    // Values with blanks or quotes at their ends are quoted on
                    // the disk and must come back exactly too.
                    FUZZ_CHECK(read == value, name.section, name.key, value, read);
                }
                break;
            }
            case 2: {
                const qint32 value = input.ConsumeIntegral<qint32>();
                writer.WriteInteger(name.section, name.key, value);
                if (expressible(name, QString()))
                    FUZZ_CHECK(writer.ReadInteger(name.section, name.key, ~value) == value, name.section, name.key);
                break;
            }
            default: {
                const bool value = input.ConsumeBool();
                writer.WriteBool(name.section, name.key, value);
                if (expressible(name, QString()))
                    FUZZ_CHECK(writer.ReadBool(name.section, name.key, !value) == value, name.section, name.key);
                break;
            }
            }
            names.push_back(name);
            allExpressible = allExpressible && expressibleName(name);
        }
        if (batch)
            batch->Finish();
        for (const Name &name : names)
            inMemory.push_back(writer.ReadString(name.section, name.key, QStringLiteral("<none>")));
    }

    // The writer's document went with its last accessor: this one reads the
    // file from disk, as the next start of the program would.
    if (!allExpressible)
        return 0;
    TIniFile reader(path);
    for (size_t i = 0; i < names.size(); ++i) {
        const QString read = reader.ReadString(names[i].section, names[i].key, QStringLiteral("<none>"));
        FUZZ_CHECK(read == inMemory[i], names[i].section, names[i].key, inMemory[i], read, fileText(path));
    }
    return 0;
}
