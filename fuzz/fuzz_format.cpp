// The format strings: any format with any arguments (texts, integers of
// either sign and size, counts for "*") gives a text without harm; a format
// without '%' comes out as it stands, and "%%" gives one '%'.
//
// A width or precision is held to 4096, so any format makes a text of
// bounded size.

#include "FuzzCheck.h"

#include "platform/Format.h"

#include <fuzzer/FuzzedDataProvider.h>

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
            // A count for "*" of a size the program might use.
            argument = input.ConsumeIntegralInRange(-5, 300);
            break;
        }
    }
    const QString format = QString::fromStdString(input.ConsumeRemainingBytesAsString());

    const QString result = Format(format, {arguments[0], arguments[1], arguments[2], arguments[3]});
    if (!format.contains(QLatin1Char('%')))
        FUZZ_CHECK(result == format, format, result);
    QString doubled = format;
    doubled.replace(QLatin1Char('%'), QStringLiteral("%%"));
    const QString literal = Format(doubled, {arguments[0], arguments[1]});
    FUZZ_CHECK(literal == format, format, literal);
    return 0;
}
