// Writes a version block (VersionBlock.h) as a C++ source file that puts it
// in the executable's version section. The build runs it with the program's
// version and strings; the tests run it for files of their own.
//
//   make-version-block OUTPUT.cpp SYMBOL [--file-version A.B.C.D]
//       [--product-version A.B.C.D] [--flags-mask N] [--flags N] [--os N]
//       [--type N] [--translation LANG:CODEPAGE] [--string KEY=VALUE]...
//
// Numbers may be decimal or 0x hexadecimal; every --string belongs to the
// --translation before it.
#include "VersionBlock.h"
#include "VersionFile.h"

#include <QFile>
#include <QStringList>

#include <cstdio>

namespace {

int fail(const QString &message)
{
    std::fprintf(stderr, "make-version-block: %s\n", qPrintable(message));
    return 2;
}

bool number(const QString &text, quint32 &value)
{
    bool ok = false;
    value = text.toUInt(&ok, 0);
    return ok;
}

bool version(const QString &text, quint32 &mostSignificant, quint32 &leastSignificant)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    quint32 values[4];
    for (int index = 0; index < 4; ++index) {
        if (!number(parts[index], values[index]) || values[index] > 0xFFFF)
            return false;
    }
    mostSignificant = values[0] << 16 | values[1];
    leastSignificant = values[2] << 16 | values[3];
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QStringList arguments;
    for (int index = 1; index < argc; ++index)
        arguments.append(QString::fromUtf8(argv[index]));
    if (arguments.size() < 2)
        return fail(QStringLiteral("usage: make-version-block OUTPUT.cpp SYMBOL [options]"));
    const QString output = arguments.takeFirst();
    const QString symbol = arguments.takeFirst();

    VersionBlock::Contents contents;
    while (!arguments.isEmpty()) {
        const QString option = arguments.takeFirst();
        if (arguments.isEmpty())
            return fail(QStringLiteral("%1 needs a value").arg(option));
        const QString value = arguments.takeFirst();
        bool ok = true;
        if (option == QLatin1String("--file-version")) {
            ok = version(value, contents.fixed.fileVersionMS, contents.fixed.fileVersionLS);
        } else if (option == QLatin1String("--product-version")) {
            ok = version(value, contents.fixed.productVersionMS, contents.fixed.productVersionLS);
        } else if (option == QLatin1String("--flags-mask")) {
            ok = number(value, contents.fixed.fileFlagsMask);
        } else if (option == QLatin1String("--flags")) {
            ok = number(value, contents.fixed.fileFlags);
        } else if (option == QLatin1String("--os")) {
            ok = number(value, contents.fixed.fileOS);
        } else if (option == QLatin1String("--type")) {
            ok = number(value, contents.fixed.fileType);
        } else if (option == QLatin1String("--translation")) {
            const QStringList parts = value.split(QLatin1Char(':'));
            quint32 language = 0;
            quint32 codePage = 0;
            ok = parts.size() == 2 && number(parts[0], language) && number(parts[1], codePage)
                && language <= 0xFFFF && codePage <= 0xFFFF;
            contents.translations.append({quint16(language), quint16(codePage)});
            contents.stringTables.append(VersionBlock::StringTable());
        } else if (option == QLatin1String("--string")) {
            const qsizetype equals = value.indexOf(QLatin1Char('='));
            ok = equals > 0 && !contents.stringTables.isEmpty();
            if (ok)
                contents.stringTables.last().append({value.left(equals).toUtf8(), value.mid(equals + 1).toUtf8()});
        } else {
            return fail(QStringLiteral("unknown option %1").arg(option));
        }
        if (!ok)
            return fail(QStringLiteral("bad value for %1: %2").arg(option, value));
    }

    const QByteArray block = VersionBlock::write(contents);
    if (block.isEmpty())
        return fail(QStringLiteral("the version data does not fit a block"));

    QByteArray source = "// Written by make-version-block; do not edit.\n"
                        "// \"used\" keeps the block in the file although no code refers to it.\n"
                        "extern const unsigned char " + symbol.toUtf8() + "[];\n";
    source += "__attribute__((used, section(\"";
    source += VersionFile::sectionName;
    source += "\"))) const unsigned char " + symbol.toUtf8() + "[" + QByteArray::number(block.size()) + "] = {";
    for (qsizetype index = 0; index < block.size(); ++index) {
        source += index % 16 == 0 ? "\n    " : " ";
        source += "0x" + QByteArray::number(quint8(block[index]), 16).rightJustified(2, '0') + ",";
    }
    source += "\n};\n";

    QFile file(output);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(source) != source.size())
        return fail(QStringLiteral("cannot write %1").arg(output));
    return 0;
}
