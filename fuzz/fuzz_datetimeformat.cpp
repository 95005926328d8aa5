// The date-time formatter: any pattern with any value, however far out of
// range (not a number, infinities, years beyond 9999), gives a text without
// harm; a quoted text comes out as it stands; the same call gives the same text.

#include "FuzzCheck.h"

#include "platform/DateTimeFormat.h"

#include <fuzzer/FuzzedDataProvider.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool programDefaults = (applyProgramDateTimeDefaults(), true);
    (void)programDefaults;

    FuzzedDataProvider input(data, size);
    TDateTime value;
    switch (input.ConsumeIntegralInRange(0, 2)) {
    case 0:
        // Any double at all.
        value = input.ConsumeFloatingPoint<double>();
        break;
    case 1:
        // Moments of the years a user may meet, with their fractions.
        value = input.ConsumeFloatingPointInRange<double>(-700000.0, 3000000.0);
        break;
    default:
        // Exact milliseconds, where rounding meets the next second, minute or day.
        value = input.ConsumeIntegralInRange<qint64>(-100000LL * 86400000, 3000000LL * 86400000)
              / DateTime::MSecsPerDay;
        break;
    }
    const QString pattern = QString::fromStdString(input.ConsumeRemainingBytesAsString());

    const QString first = FormatDateTime(pattern, value);
    FUZZ_CHECK(FormatDateTime(pattern, value) == first, pattern);

    // Text between double quotes is copied as it is.
    if (!pattern.contains(QLatin1Char('"'))) {
        const QString quoted = QLatin1Char('"') + pattern + QLatin1Char('"');
        const QString copied = FormatDateTime(quoted, value);
        FUZZ_CHECK(copied == pattern, pattern, copied);
    }
    return 0;
}
