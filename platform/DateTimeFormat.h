#pragma once

#include "DateTime.h"

#include <QString>
#include <QStringList>

// Texts made from a moment with a pattern. The elements of a pattern, with
// letters in either case:
//   h, hh        hour without / with a leading zero; on a 12-hour clock (12, 1..11)
//                when the pattern holds an am/pm element, else 0..23
//   n, nn        minutes; m and mm also mean minutes when no other letter stands
//                between them and a preceding hour element
//   s, ss        seconds
//   am/pm        "am" before noon, "pm" from noon, in the letter case of the pattern
//   d, dd        day of month;  ddd, dddd  short / long day name
//   ddddd        the short date format;  dddddd  the long date format
//   m, mm        month number;  mmm, mmmm  short / long month name
//   y, yy        two-digit year;  yyy, yyyy  four-digit year
//   t, tt        the short / long time format
//   c            the short date format, then, unless the time is midnight, a
//                blank and the long time format
//   / and :      the date and time separators
//   "..." '...'  text copied unchanged
// Any other character is copied.
struct FormatSettings
{
    QString ShortTimeFormat;
    QString LongTimeFormat;
    QString ShortDateFormat;
    QString LongDateFormat;
    QChar DateSeparator;
    QChar TimeSeparator;
    QStringList ShortMonthNames;  // [0] is January
    QStringList LongMonthNames;
    QStringList ShortDayNames;    // [0] is Sunday
    QStringList LongDayNames;
};

// The formatter's process-wide settings; the names come from the system's
// locale, the formats start as the locale's until the program sets its own.
FormatSettings &formatSettings();

// Sets the formats and separators the program uses instead of the locale's:
// short time "h:nn am/pm", long time "h:nn:ss", short date "d/m/y", long date
// "dddd, d mmmm yyyy", separators '/' and ':'.
void applyProgramDateTimeDefaults();

QString FormatDateTime(const QString &pattern, TDateTime value);
