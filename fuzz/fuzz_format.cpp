// The format strings: any format with any arguments (texts, integers of
// either sign and size, counts for "*") gives a text without harm; a format
// without '%' comes out as it stands, and "%%" gives one '%'.
//
// A width or precision is honoured however large, as the formats are the
// program's own texts and their translations: "%999999999d" makes a text of
// a thousand million characters, as asked. Such sizes are left out here.

#include "FuzzCheck.h"

#include "platform/Format.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QRegularExpression>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    QVariant arguments[4];
    for (QVariant &argument : arguments) {
        switch (input.ConsumeIntegralInRange(0, 4)) {
        case 0:
            argument = QString::fromStdString(input.ConsumeRandomLengthString(64));
            break;
        case 1:
            argument = input.ConsumeIntegral<int>();
            break;
        case 2:
            argument = input.ConsumeIntegral<qint64>();
            break;
        case 3:
            argument = input.ConsumeIntegral<uint>();
            break;
        default:
            // A count for "*": small, as a width the program might use.
            argument = input.ConsumeIntegralInRange(-5, 300);
            break;
        }
    }
    const QString format = QString::fromStdString(input.ConsumeRemainingBytesAsString());
    static const QRegularExpression hugeCount(QStringLiteral("\\d{6}"));
    if (format.contains(hugeCount))
        return 0;
    if (format.contains(QLatin1Char('*'))) {
        // Any integer may be taken as a count: keep them all to sizes a text may have.
        for (QVariant &argument : arguments) {
            if (argument.typeId() != QMetaType::QString)
                argument = QVariant::fromValue(int(argument.toLongLong() % 1000));
        }
    }

    const QString result = Format(format, {arguments[0], arguments[1], arguments[2], arguments[3]});
    if (!format.contains(QLatin1Char('%')))
        FUZZ_CHECK(result == format, format, result);
    QString doubled = format;
    doubled.replace(QLatin1Char('%'), QStringLiteral("%%"));
    const QString literal = Format(doubled, {arguments[0], arguments[1]});
    FUZZ_CHECK(literal == format, format, literal);
    return 0;
}
