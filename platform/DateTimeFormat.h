#pragma once

#include "platform/DateTime.h"

#include <QChar>
#include <QLocale>
#include <QString>

#include <array>

// The settings the date-time formatter draws on: the formats that "t", "tt",
// "ddddd", "dddddd" and "c" stand for, the characters that "/" and ":" become,
// and the month and day names. One set serves the whole process; it starts
// from the system's regional settings and start-up replaces the formats and
// separators with the program's own (applyProgramDateTimeDefaults).
struct FormatSettings
{
    QString ShortDateFormat;
    QString LongDateFormat;
    QString ShortTimeFormat;
    QString LongTimeFormat;
    QChar DateSeparator;  // a null QChar writes nothing for "/"
    QChar TimeSeparator;  // likewise for ":"
    std::array<QString, 12> ShortMonthNames;  // index 0 = January
    std::array<QString, 12> LongMonthNames;
    std::array<QString, 7> ShortDayNames;  // index 0 = Sunday
    std::array<QString, 7> LongDayNames;

    // The formats, separators and names of a locale; the formatter starts
    // with those of the system's.
    static FormatSettings fromLocale(const QLocale &locale);
};

// The settings every FormatDateTime call uses. GUI thread only.
FormatSettings &formatSettings();

// Replaces the four formats and two separators with the program's own:
// short time "h:nn am/pm", long time "h:nn:ss", short date "d/m/y",
// long date "dddd, d mmmm yyyy", date separator '/', time separator ':'.
// The month and day names stay those of the system's locale.
void applyProgramDateTimeDefaults();

// Takes the month and day names from the language the program's texts are
// shown in, so that a translated text never names an English month; the
// formats and separators stay as they are.
void useNamesOf(const QLocale &language);

// The time of day as the program's windows name it (the clock window, the
// alarm list, the line under it): "9:05am" in English; a translation may
// write it the way its language does ("9:05" in German).
QString clockTimePattern();

// The text of a date-time value made from a pattern:
//   h, hh        hour without / with a leading zero; 1..12 when the pattern
//                holds an am/pm element, else 0..23
//   n, nn        minute; m and mm also mean the minute when no other letter
//                stands between them and a preceding hour element
//   s, ss        second
//   am/pm        "am" before noon, "pm" from noon, in the pattern's letter case
//   d, dd        day of the month; ddd, dddd short / long day name
//   m, mm        month number; mmm, mmmm short / long month name
//   y, yy        two-digit year; yyy, yyyy four-digit year
//   t, tt        the short / long time format
//   ddddd        the short date format; dddddd the long date format
//   c            the short date format, then, when the time is not midnight,
//                a blank and the long time format
//   /, :         the date / time separator
//   "…", '…'     copied without the quotes
// Every other character is copied. Letters are matched without regard to case.
QString FormatDateTime(const QString &pattern, TDateTime value);
QString FormatDateTime(const QString &pattern, TDateTime value, const FormatSettings &settings);
