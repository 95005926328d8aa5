#include "DateTimeFormat.h"

#include <QLocale>

namespace {

bool isAsciiLetter(QChar ch)
{
    return (ch >= QLatin1Char('a') && ch <= QLatin1Char('z'))
           || (ch >= QLatin1Char('A') && ch <= QLatin1Char('Z'));
}

QString number(int value, int digits)
{
    return QString::number(value).rightJustified(digits, QLatin1Char('0'));
}

bool startsAmPm(const QString &pattern, int at)
{
    return QStringView(pattern).mid(at, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0;
}

// The pattern holds an am/pm element outside quoted text.
bool holdsAmPm(const QString &pattern)
{
    QChar quote;
    for (int i = 0; i < pattern.size(); ++i) {
        const QChar ch = pattern.at(i);
        if (!quote.isNull()) {
            if (ch == quote)
                quote = QChar();
        } else if (ch == QLatin1Char('"') || ch == QLatin1Char('\'')) {
            quote = ch;
        } else if (startsAmPm(pattern, i)) {
            return true;
        }
    }
    return false;
}

class Formatter
{
public:
    Formatter(TDateTime value, const FormatSettings &settings)
        : m_settings(settings),
          m_date(DateTime::decodeDate(value)),
          m_time(DateTime::decodeTime(value))
    {
    }

    // The formats that elements stand for ("t", "c", "ddddd", …) are expanded
    // one level deep only, so a format that names itself cannot loop.
    void append(const QString &pattern, int level = 0)
    {
        if (level > 1)
            return;
        const bool twelveHour = holdsAmPm(pattern);
        QChar lastToken = QLatin1Char(' ');
        int i = 0;
        const int size = pattern.size();
        while (i < size) {
            const QChar ch = pattern.at(i);
            if (ch == QLatin1Char('"') || ch == QLatin1Char('\'')) {
                int end = pattern.indexOf(ch, i + 1);
                if (end < 0)
                    end = size;
                m_out += QStringView(pattern).mid(i + 1, end - i - 1);
                i = end + 1;
                continue;
            }
            if (ch == QLatin1Char('/')) {
                if (!m_settings.DateSeparator.isNull())
                    m_out += m_settings.DateSeparator;
                ++i;
                continue;
            }
            if (ch == QLatin1Char(':')) {
                if (!m_settings.TimeSeparator.isNull())
                    m_out += m_settings.TimeSeparator;
                ++i;
                continue;
            }
            if (!isAsciiLetter(ch)) {
                m_out += ch;
                ++i;
                continue;
            }

            int count = 1;
            while (i + count < size && pattern.at(i + count) == ch)
                ++count;
            char token = char(ch.toUpper().toLatin1());
            if (token == 'M' && lastToken == QLatin1Char('H'))
                token = 'N';
            lastToken = QLatin1Char(token);

            switch (token) {
            case 'Y':
                m_out += count <= 2 ? number(m_date.year() % 100, 2) : number(m_date.year(), 4);
                break;
            case 'M':
                if (count <= 2)
                    m_out += number(m_date.month(), count);
                else if (count == 3)
                    m_out += m_settings.ShortMonthNames[m_date.month() - 1];
                else
                    m_out += m_settings.LongMonthNames[m_date.month() - 1];
                break;
            case 'D':
                if (count <= 2)
                    m_out += number(m_date.day(), count);
                else if (count == 3)
                    m_out += m_settings.ShortDayNames[m_date.dayOfWeek() % 7];
                else if (count == 4)
                    m_out += m_settings.LongDayNames[m_date.dayOfWeek() % 7];
                else if (count == 5)
                    append(m_settings.ShortDateFormat, level + 1);
                else
                    append(m_settings.LongDateFormat, level + 1);
                break;
            case 'H': {
                int hour = m_time.hour;
                if (twelveHour) {
                    hour %= 12;
                    if (hour == 0)
                        hour = 12;
                }
                m_out += number(hour, qMin(count, 2));
                break;
            }
            case 'N':
                m_out += number(m_time.minute, qMin(count, 2));
                break;
            case 'S':
                m_out += number(m_time.second, qMin(count, 2));
                break;
            case 'T':
                append(count == 1 ? m_settings.ShortTimeFormat : m_settings.LongTimeFormat, level + 1);
                break;
            case 'C':
                append(m_settings.ShortDateFormat, level + 1);
                if (m_time.hour != 0 || m_time.minute != 0 || m_time.second != 0) {
                    m_out += QLatin1Char(' ');
                    append(m_settings.LongTimeFormat, level + 1);
                }
                break;
            case 'A':
                if (startsAmPm(pattern, i)) {
                    // The marker keeps the letter case the pattern gives it.
                    m_out += QStringView(pattern).mid(m_time.hour < 12 ? i : i + 3, 2);
                    i += 5;
                } else {
                    m_out += ch;
                    ++i;
                }
                continue;
            default:
                // A letter that is no element is copied on its own; the ones
                // after it are looked at again.
                m_out += ch;
                ++i;
                continue;
            }
            i += count;
        }
    }

    QString result() const { return m_out; }

private:
    const FormatSettings &m_settings;
    QDate m_date;
    DateTime::TimeParts m_time;
    QString m_out;
};

// The system's date and time formats are written in Qt's pattern language;
// this turns one into ours. `separator` is the character that stands for our
// "/" (dates) or ":" (times) in it, `ours` that element.
QString fromQtPattern(const QString &qt, QChar separator, QChar ours)
{
    QString out;
    QString literal;
    const auto flushLiteral = [&] {
        if (literal.isEmpty())
            return;
        const QChar quote = literal.contains(QLatin1Char('"')) ? QLatin1Char('\'') : QLatin1Char('"');
        out += quote + literal + quote;
        literal.clear();
    };
    const int size = qt.size();
    int i = 0;
    while (i < size) {
        const QChar ch = qt.at(i);
        if (ch == QLatin1Char('\'')) {
            // Quoted text; '' stands for one quote, inside or outside.
            if (i + 1 < size && qt.at(i + 1) == QLatin1Char('\'')) {
                literal += ch;
                i += 2;
                continue;
            }
            ++i;
            while (i < size) {
                if (qt.at(i) == QLatin1Char('\'')) {
                    if (i + 1 < size && qt.at(i + 1) == QLatin1Char('\'')) {
                        literal += QLatin1Char('\'');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                literal += qt.at(i++);
            }
            continue;
        }
        if (!isAsciiLetter(ch)) {
            if (ch == separator) {
                flushLiteral();
                out += ours;
            } else if (ch == QLatin1Char('/') || ch == QLatin1Char(':') || ch == QLatin1Char('"')) {
                literal += ch;
            } else {
                flushLiteral();
                out += ch;
            }
            ++i;
            continue;
        }
        int count = 1;
        while (i + count < size && qt.at(i + count) == ch)
            ++count;
        const char letter = char(ch.toLatin1());
        QString element;
        switch (letter) {
        case 'd': element = QString(qMin(count, 4), QLatin1Char('d')); break;
        case 'M': element = QString(qMin(count, 4), QLatin1Char('m')); break;
        case 'y': element = count >= 3 ? QStringLiteral("yyyy") : QStringLiteral("yy"); break;
        case 'h':
        case 'H': element = QString(qMin(count, 2), QLatin1Char('h')); break;
        case 'm': element = QString(qMin(count, 2), QLatin1Char('n')); break;
        case 's': element = QString(qMin(count, 2), QLatin1Char('s')); break;
        case 'A':
        case 'a':
            element = letter == 'A' ? QStringLiteral("AM/PM") : QStringLiteral("am/pm");
            count = 1;
            if (i + 1 < size && (qt.at(i + 1) == QLatin1Char('P') || qt.at(i + 1) == QLatin1Char('p')))
                count = 2;
            break;
        case 'z':  // milliseconds and time zones have no element here
        case 't':
            break;
        default:
            literal += QString(count, ch);
            i += count;
            continue;
        }
        flushLiteral();
        out += element;
        i += count;
    }
    flushLiteral();
    return out.trimmed();
}

QChar firstSeparator(const QString &qt, QChar fallback)
{
    bool quoted = false;
    for (const QChar ch : qt) {
        if (ch == QLatin1Char('\''))
            quoted = !quoted;
        else if (!quoted && !isAsciiLetter(ch) && !ch.isSpace() && ch != QLatin1Char(','))
            return ch;
    }
    return fallback;
}

} // namespace

FormatSettings FormatSettings::fromLocale(const QLocale &locale)
{
    FormatSettings settings;
    const QString shortDate = locale.dateFormat(QLocale::ShortFormat);
    const QString shortTime = locale.timeFormat(QLocale::ShortFormat);
    settings.DateSeparator = firstSeparator(shortDate, QLatin1Char('/'));
    settings.TimeSeparator = firstSeparator(shortTime, QLatin1Char(':'));
    settings.ShortDateFormat = fromQtPattern(shortDate, settings.DateSeparator, QLatin1Char('/'));
    settings.LongDateFormat = fromQtPattern(locale.dateFormat(QLocale::LongFormat),
                                            settings.DateSeparator, QLatin1Char('/'));
    settings.ShortTimeFormat = fromQtPattern(shortTime, settings.TimeSeparator, QLatin1Char(':'));
    settings.LongTimeFormat = fromQtPattern(locale.timeFormat(QLocale::LongFormat),
                                            settings.TimeSeparator, QLatin1Char(':'));
    for (int month = 1; month <= 12; ++month) {
        settings.ShortMonthNames[month - 1] = locale.monthName(month, QLocale::ShortFormat);
        settings.LongMonthNames[month - 1] = locale.monthName(month, QLocale::LongFormat);
    }
    for (int day = 0; day < 7; ++day) {
        // Qt counts Monday 1 to Sunday 7; ours start with Sunday.
        const int qtDay = day == 0 ? 7 : day;
        settings.ShortDayNames[day] = locale.dayName(qtDay, QLocale::ShortFormat);
        settings.LongDayNames[day] = locale.dayName(qtDay, QLocale::LongFormat);
    }
    return settings;
}

FormatSettings &formatSettings()
{
    static FormatSettings settings = FormatSettings::fromLocale(QLocale::system());
    return settings;
}

void applyProgramDateTimeDefaults()
{
    FormatSettings &settings = formatSettings();
    settings.ShortTimeFormat = QStringLiteral("h:nn am/pm");
    settings.LongTimeFormat = QStringLiteral("h:nn:ss");
    settings.ShortDateFormat = QStringLiteral("d/m/y");
    settings.LongDateFormat = QStringLiteral("dddd, d mmmm yyyy");
    settings.DateSeparator = QLatin1Char('/');
    settings.TimeSeparator = QLatin1Char(':');
}

QString FormatDateTime(const QString &pattern, TDateTime value, const FormatSettings &settings)
{
    Formatter formatter(value, settings);
    formatter.append(pattern);
    return formatter.result();
}

QString FormatDateTime(const QString &pattern, TDateTime value)
{
    return FormatDateTime(pattern, value, formatSettings());
}
