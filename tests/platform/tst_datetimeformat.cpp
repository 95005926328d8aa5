/*
 * Checks how date and time patterns, printf-like format strings and day-number date values turn
 * into text and back. Most tests are tables: a _data function lists rows, and the function of the
 * same name runs once for each row and compares the exact text. The date tests go from a QDateTime
 * to a TDateTime and then through FormatDateTime(), either with the shared settings or with
 * settings built from a locale. The shared settings can be changed by a test, so init() puts the
 * program's defaults back before each run. The last test feeds values far outside the calendar and
 * checks ranges instead of exact text.
 */
#include "platform/DateTimeFormat.h"
#include "platform/Format.h"

#include <QtTest>

class TestDateTimeFormat : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // separatorsComeFromTheSettings() changes the shared settings. Without this reset its
    // separators would leak into whatever runs after it.
    void init() { applyProgramDateTimeDefaults(); }

    void patterns_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<QString>("expected");

        // Day 2 and month 3 differ, so a pattern that swapped them would show in the expected
        // text.
        const QDate saturday(2024, 3, 2);
        auto at = [&](int h, int m, int s = 0) { return QDateTime(saturday, QTime(h, m, s)); };

        // On a 12-hour clock hour 0 is shown as 12, and so is hour 12; only the marker tells them
        // apart.
        QTest::newRow("midnight on a 12-hour clock") << "h:nnam/pm" << at(0, 0) << "12:00am";
        QTest::newRow("noon") << "h:nnam/pm" << at(12, 0) << "12:00pm";
        QTest::newRow("afternoon") << "h:nnam/pm" << at(13, 5) << "1:05pm";
        // The marker is written in the letter case the pattern uses, here AM rather than am.
        QTest::newRow("upper-case marker, padded hour") << "hh:nn AM/PM" << at(9, 7) << "09:07 AM";
        QTest::newRow("24-hour without am/pm") << "h:nn:ss" << at(15, 30) << "15:30:00";
        QTest::newRow("remaining minutes") << "n:ss" << at(0, 5, 7) << "5:07";
        QTest::newRow("remaining one hour") << "h:nn:ss" << at(1, 0) << "1:00:00";
        // The letter m has two meanings, chosen by the letter before it: after h it gives minute
        // 05, while after d in the next row it gives month 3.
        QTest::newRow("m after h means minutes") << "h:mm" << at(10, 5) << "10:05";
        QTest::newRow("m after another letter means month") << "d m" << at(10, 5) << "2 3";
        QTest::newRow("short date") << "ddddd" << at(10, 5) << "2/3/24";
        QTest::newRow("long date") << "dddddd" << at(10, 5) << "Saturday, 2 March 2024";
        QTest::newRow("day and month names") << "ddd dd mmm mmmm yyyy" << at(10, 5) << "Sat 02 Mar March 2024";
        // Without the C++ escapes the pattern is h:nnam/pm" on "dd mmm. The text between the
        // quotes is copied, so its letters are not read as pattern letters.
        QTest::newRow("quoted text copied") << "h:nnam/pm\" on \"dd mmm" << at(8, 15) << "8:15am on 02 Mar";
        QTest::newRow("single quotes") << "'d' d" << at(8, 15) << "d 2";
        QTest::newRow("long time") << "tt" << at(14, 5, 7) << "14:05:07";
        QTest::newRow("short time") << "t" << at(14, 5, 7) << "2:05 pm";
        // The time is left out when it is exactly midnight; the next row has a time and shows both
        // parts.
        QTest::newRow("c at midnight") << "c" << at(0, 0) << "2/3/24";
        QTest::newRow("c with a time") << "c" << at(14, 5, 7) << "2/3/24 14:05:07";
        QTest::newRow("other characters copied") << "[h]!" << at(7, 0) << "[7]!";
    }

    void patterns()
    {
        QFETCH(QString, pattern);
        QFETCH(QDateTime, moment);
        QFETCH(QString, expected);
        QCOMPARE(FormatDateTime(pattern, DateTime::fromQDateTime(moment)), expected);
    }

    void separatorsComeFromTheSettings()
    {
        // In a pattern "/" and ":" stand for the separators in the settings, so d/m h:nn gives 2-3
        // 8.05.
        formatSettings().DateSeparator = QLatin1Char('-');
        formatSettings().TimeSeparator = QLatin1Char('.');
        const TDateTime moment = DateTime::fromQDateTime(QDateTime(QDate(2024, 3, 2), QTime(8, 5)));
        QCOMPARE(FormatDateTime(QStringLiteral("d/m h:nn"), moment), QStringLiteral("2-3 8.05"));
    }

    void settingsFromALocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("expected");
        QTest::newRow("US short date") << "en_US" << "ddddd" << "3/2/24";
        QTest::newRow("US long date") << "en_US" << "dddddd" << "Saturday, March 2, 2024";
        QTest::newRow("US short time") << "en_US" << "t" << "2:05 PM";
        QTest::newRow("US long time") << "en_US" << "tt" << "2:05:07 PM";
        QTest::newRow("German date and time") << "de_DE" << "c" << "02.03.24 14:05:07";
        QTest::newRow("German long date") << "de_DE" << "dddddd" << "Samstag, 2. M\u00e4rz 2024";
        QTest::newRow("German separators") << "de_DE" << "d/m h:nn" << "2.3 14:05";
    }

    void settingsFromALocale()
    {
        QFETCH(QString, locale);
        QFETCH(QString, pattern);
        QFETCH(QString, expected);
        // These settings are passed along with the call, so the shared ones play no part and the
        // result doesn't depend on the machine's own locale.
        const FormatSettings settings = FormatSettings::fromLocale(QLocale(locale));
        const TDateTime moment = DateTime::fromQDateTime(QDateTime(QDate(2024, 3, 2), QTime(14, 5, 7)));
        QCOMPARE(FormatDateTime(pattern, moment, settings), expected);
    }

    void formatStrings_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QVariantList>("args");
        QTest::addColumn<QString>("expected");
        QTest::newRow("%s") << "[%s]" << QVariantList{QStringLiteral("text")} << "[text]";
        QTest::newRow("%d negative") << "%d" << QVariantList{-12} << "-12";
        // The precision is a minimum number of digits: 5 becomes 05, while 123 in the next row
        // keeps all three.
        QTest::newRow("%2.2d pads") << "%2.2d" << QVariantList{5} << "05";
        QTest::newRow("%2.2d does not cut") << "%2.2d" << QVariantList{123} << "123";
        // 1252 is 4E4 in hexadecimal, padded to 04E4; together with 0409 this gives 040904E4.
        QTest::newRow("%.4x upper case") << "%.4x%.4x" << QVariantList{0x0409, 1252} << "040904E4";
        QTest::newRow("countdown") << "Auto Dismiss in %d:%2.2d" << QVariantList{1, 5} << "Auto Dismiss in 1:05";
        QTest::newRow("percent") << "100%% %d" << QVariantList{1} << "100% 1";
        QTest::newRow("%x of a negative 32-bit value") << "%x" << QVariantList{-1} << "FFFFFFFF";
        QTest::newRow("width pads with blanks") << "[%4d|%-4s]" << QVariantList{7, QStringLiteral("ab")}
                                                << "[   7|ab  ]";
        // An index before the colon picks the argument, counted from 0, so %1 takes "b" and %0
        // takes "a".
        QTest::newRow("argument index") << "%1:s %0:s" << QVariantList{QStringLiteral("a"), QStringLiteral("b")}
                                        << "b a";
        QTest::newRow("missing argument copied") << "%d and %d" << QVariantList{1} << "1 and %d";
        // A spoilt width must not ask for gigabytes.
        const QString widest = QString(4095, QLatin1Char(' ')) + QLatin1Char('5');
        QTest::newRow("huge width held") << "%999999999d" << QVariantList{5} << widest;
        // The star takes the width from the first argument, 1073741824 here, and it is held to
        // 4096 characters like a width in the text.
        QTest::newRow("huge * width held") << "%*d" << QVariantList{1 << 30, 5} << widest;
        QTest::newRow("huge precision held") << "%.99999999d" << QVariantList{5}
                                             << QString(4095, QLatin1Char('0')) + QLatin1Char('5');
    }

    void formatStrings()
    {
        QFETCH(QString, format);
        QFETCH(QVariantList, args);
        QFETCH(QString, expected);
        QString result;
        // A row may carry one or two arguments. With an empty list args.at(0) would be out of
        // range, and a third argument would not be passed on.
        if (args.size() == 1)
            result = Format(format, {args.at(0)});
        else
            result = Format(format, {args.at(0), args.at(1)});
        QCOMPARE(result, expected);
    }

    void dateTimeValues()
    {
        // Day 0 is 30 December 1899, a Saturday; the fraction is the time of day.
        QCOMPARE(DateTime::dayOfWeek(0), 7);
        // Weekdays run from 1 for Sunday to 7 for Saturday.
        QCOMPARE(DateTime::dayOfWeek(1), 1);
        const QDateTime noon(QDate(2024, 3, 4), QTime(12, 0));
        // 4 March 2024 is 45355 days after day 0, and noon adds half a day.
        QCOMPARE(DateTime::fromQDateTime(noon), 45355.5);
        QCOMPARE(DateTime::toQDateTime(45355.5), noon);
        // The last millisecond of a day must not be rounded up into hour 24 or the next day.
        const DateTime::TimeParts parts = DateTime::decodeTime(DateTime::encodeTimeClamped(23, 59, 59, 999));
        QCOMPARE(parts.hour, 23);
        QCOMPARE(parts.msec, 999);
        TDateTime unused = 0;
        QVERIFY(!DateTime::tryEncodeTime(24, 0, 0, 0, unused));
        // Each part is held to its own range: hour 30 becomes 23 and minute -4 becomes 0, which
        // leaves exactly 23 hours.
        QCOMPARE(DateTime::encodeTimeClamped(30, -4), 23 * DateTime::OneHour);
    }

    // Values no clock gives (found by the fuzzer: the lowest double overflowed
    // the day arithmetic, which the sanitizer build reports) still decode to a
    // time of day and a weekday, and format without harm.
    void valuesOutOfRange_data()
    {
        QTest::addColumn<double>("value");
        QTest::newRow("lowest double") << std::numeric_limits<double>::lowest();
        QTest::newRow("largest double") << std::numeric_limits<double>::max();
        QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity();
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity();
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("year 300,000") << 1e8;
    }

    void valuesOutOfRange()
    {
        QFETCH(double, value);
        const DateTime::TimeParts parts = DateTime::decodeTime(value);
        QVERIFY(parts.hour >= 0 && parts.hour < 24);
        QVERIFY(parts.minute >= 0 && parts.minute < 60);
        QVERIFY(parts.second >= 0 && parts.second < 60);
        QVERIFY(parts.msec >= 0 && parts.msec < 1000);
        const int weekday = DateTime::dayOfWeek(value);
        QVERIFY(weekday >= 1 && weekday <= 7);
        const QString time = FormatDateTime(QStringLiteral("h:nn"), value);
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d\\d?:\\d\\d$")).match(time).hasMatch(), qPrintable(time));
        // The text is of no interest here; the call only has to return for each of these values.
        FormatDateTime(QStringLiteral("c dddd mmmm yyyy"), value);
    }
};

QTEST_GUILESS_MAIN(TestDateTimeFormat)
#include "tst_datetimeformat.moc"
