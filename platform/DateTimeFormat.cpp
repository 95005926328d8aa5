#include "DateTimeFormat.h"

#include <QLocale>

namespace {

FormatSettings settingsFromLocale()
{
    const QLocale locale = QLocale::system();
    FormatSettings s;
    for (int month = 1; month <= 12; ++month) {
        s.ShortMonthNames.append(locale.monthName(month, QLocale::ShortFormat));
        s.LongMonthNames.append(locale.monthName(month, QLocale::LongFormat));
    }
    // Qt counts weekdays from Monday (1) to Sunday (7); these lists start on Sunday.
    for (int day = 0; day < 7; ++day) {
        const int qtDay = day == 0 ? 7 : day;
        s.ShortDayNames.append(locale.dayName(qtDay, QLocale::ShortFormat));
        s.LongDayNames.append(locale.dayName(qtDay, QLocale::LongFormat));
    }
    // Start from formats in this formatter's own language; the program sets
    // its own at start-up.
    s.ShortTimeFormat = QStringLiteral("h:nn");
    s.LongTimeFormat = QStringLiteral("h:nn:ss");
    s.ShortDateFormat = QStringLiteral("d/m/yyyy");
    s.LongDateFormat = QStringLiteral("dddd, d mmmm yyyy");
    s.DateSeparator = QLatin1Char('/');
    s.TimeSeparator = QLatin1Char(':');
    return s;
}

QString twoDigits(int value)
{
    return QString::number(value).rightJustified(2, QLatin1Char('0'));
}

bool startsWithNoCase(const QString &text, int at, QLatin1String what)
{
    return QStringView(text).mid(at, what.size()).compare(what, Qt::CaseInsensitive) == 0;
}

// Whether an am/pm element occurs in the pattern outside quoted text.
bool holdsAmPm(const QString &pattern)
{
    for (int i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const int close = pattern.indexOf(c, i + 1);
            if (close < 0)
                return false;
            i = close;
        } else if (startsWithNoCase(pattern, i, QLatin1String("am/pm"))) {
            return true;
        }
    }
    return false;
}

class Formatter
{
public:
    Formatter(const FormatSettings &settings, TDateTime value)
        : m_settings(settings)
        , m_moment(DateTime::toQDateTime(value))
    {
    }

    void append(const QString &pattern, int depth = 0)
    {
        // The nested formats (t, tt, c, ddddd, dddddd) come from the settings;
        // a format that names itself must not recurse for ever.
        if (depth > 3)
            return;
        const bool twelveHour = holdsAmPm(pattern);
        bool afterHour = false;
        int i = 0;
        while (i < pattern.size()) {
            const QChar c = pattern.at(i);
            const QChar lower = c.toLower();

            if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                int close = pattern.indexOf(c, i + 1);
                if (close < 0)
                    close = pattern.size();
                m_out += QStringView(pattern).mid(i + 1, close - i - 1);
                i = close + 1;
                continue;
            }
            if (lower == QLatin1Char('a') && startsWithNoCase(pattern, i, QLatin1String("am/pm"))) {
                const bool pm = m_moment.time().hour() >= 12;
                m_out += pattern.mid(pm ? i + 3 : i, 2);
                i += 5;
                afterHour = false;
                continue;
            }
            if (c == QLatin1Char('/')) {
                m_out += m_settings.DateSeparator;
                ++i;
                continue;
            }
            if (c == QLatin1Char(':')) {
                m_out += m_settings.TimeSeparator;
                ++i;
                continue;
            }
            if (!QStringLiteral("hnsdmytc").contains(lower)) {
                m_out += c;
                ++i;
                continue;
            }

            int count = 1;
            while (i + count < pattern.size() && pattern.at(i + count).toLower() == lower)
                ++count;
            i += count;

            const QDate date = m_moment.date();
            const QTime time = m_moment.time();
            switch (lower.unicode()) {
            case 'h': {
                int hour = time.hour();
                if (twelveHour) {
                    hour %= 12;
                    if (hour == 0)
                        hour = 12;
                }
                m_out += count >= 2 ? twoDigits(hour) : QString::number(hour);
                afterHour = true;
                continue;  // keeps afterHour for a following m
            }
            case 'n':
                appendNumber(time.minute(), count);
                break;
            case 's':
                appendNumber(time.second(), count);
                break;
            case 'm':
                if (afterHour && count <= 2)
                    appendNumber(time.minute(), count);
                else if (count <= 2)
                    appendNumber(date.month(), count);
                else if (count == 3)
                    m_out += m_settings.ShortMonthNames.value(date.month() - 1);
                else
                    m_out += m_settings.LongMonthNames.value(date.month() - 1);
                break;
            case 'd': {
                const int weekday = date.dayOfWeek() % 7;  // 0 is Sunday
                if (count <= 2)
                    appendNumber(date.day(), count);
                else if (count == 3)
                    m_out += m_settings.ShortDayNames.value(weekday);
                else if (count == 4)
                    m_out += m_settings.LongDayNames.value(weekday);
                else if (count == 5)
                    append(m_settings.ShortDateFormat, depth + 1);
                else
                    append(m_settings.LongDateFormat, depth + 1);
                break;
            }
            case 'y':
                if (count <= 2)
                    m_out += twoDigits(((date.year() % 100) + 100) % 100);
                else
                    m_out += QString::number(date.year()).rightJustified(4, QLatin1Char('0'));
                break;
            case 't':
                append(count >= 2 ? m_settings.LongTimeFormat : m_settings.ShortTimeFormat, depth + 1);
                break;
            case 'c':
                append(m_settings.ShortDateFormat, depth + 1);
                if (time.msecsSinceStartOfDay() != 0) {
                    m_out += QLatin1Char(' ');
                    append(m_settings.LongTimeFormat, depth + 1);
                }
                break;
            }
            afterHour = false;
        }
    }

    const QString &result() const { return m_out; }

private:
    void appendNumber(int value, int count)
    {
        m_out += count >= 2 ? twoDigits(value) : QString::number(value);
    }

    const FormatSettings &m_settings;
    QDateTime m_moment;
    QString m_out;
};

} // namespace

FormatSettings &formatSettings()
{
    static FormatSettings settings = settingsFromLocale();
    return settings;
}

void applyProgramDateTimeDefaults()
{
    FormatSettings &s = formatSettings();
    s.ShortTimeFormat = QStringLiteral("h:nn am/pm");
    s.LongTimeFormat = QStringLiteral("h:nn:ss");
    s.ShortDateFormat = QStringLiteral("d/m/y");
    s.LongDateFormat = QStringLiteral("dddd, d mmmm yyyy");
    s.DateSeparator = QLatin1Char('/');
    s.TimeSeparator = QLatin1Char(':');
}

QString FormatDateTime(const QString &pattern, TDateTime value)
{
    Formatter formatter(formatSettings(), value);
    formatter.append(pattern);
    return formatter.result();
}
