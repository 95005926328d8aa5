#include "DateTimeFormat.h"

#include <QCoreApplication>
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
        PatternState state{holdsAmPm(pattern), QLatin1Char(' '), level};
        int i = 0;
        while (i < pattern.size()) {
            const QChar ch = pattern.at(i);
            if (ch == QLatin1Char('"') || ch == QLatin1Char('\'')) {
                i = appendQuoted(pattern, i);
            } else if (!isAsciiLetter(ch)) {
                appendPunctuation(ch);
                ++i;
            } else {
                i = appendElement(pattern, i, state);
            }
        }
    }

    QString result() const { return m_out; }

private:
    // What the elements of one pattern read from the ones before them.
    struct PatternState
    {
        bool twelveHour;  // the pattern holds am/pm, so "h" counts 1 to 12
        QChar lastToken;  // "m" after "h" stands for minutes
        int level;
    };

    // Copies the text between a quote and its closing one (or the end);
    // returns where the pattern goes on.
    int appendQuoted(const QString &pattern, int at)
    {
        int end = pattern.indexOf(pattern.at(at), at + 1);
        if (end < 0)
            end = pattern.size();
        m_out += QStringView(pattern).mid(at + 1, end - at - 1);
        return end + 1;
    }

    void appendPunctuation(QChar ch)
    {
        if (ch == QLatin1Char('/')) {
            if (!m_settings.DateSeparator.isNull())
                m_out += m_settings.DateSeparator;
        } else if (ch == QLatin1Char(':')) {
            if (!m_settings.TimeSeparator.isNull())
                m_out += m_settings.TimeSeparator;
        } else {
            m_out += ch;
        }
    }

    // One element: a run of the same letter. Returns where the pattern goes on.
    int appendElement(const QString &pattern, int at, PatternState &state)
    {
        const QChar ch = pattern.at(at);
        int count = 1;
        while (at + count < pattern.size() && pattern.at(at + count) == ch)
            ++count;
        char token = char(ch.toUpper().toLatin1());
        if (token == 'M' && state.lastToken == QLatin1Char('H'))
            token = 'N';
        state.lastToken = QLatin1Char(token);

        switch (token) {
        case 'Y':
        case 'M':
        case 'D':
            appendDatePart(token, count, state.level);
            return at + count;
        case 'H':
        case 'N':
        case 'S':
            appendTimePart(token, count, state.twelveHour);
            return at + count;
        case 'T':
            append(count == 1 ? m_settings.ShortTimeFormat : m_settings.LongTimeFormat, state.level + 1);
            return at + count;
        case 'C':
            append(m_settings.ShortDateFormat, state.level + 1);
            if (m_time.hour != 0 || m_time.minute != 0 || m_time.second != 0) {
                m_out += QLatin1Char(' ');
                append(m_settings.LongTimeFormat, state.level + 1);
            }
            return at + count;
        case 'A':
            if (startsAmPm(pattern, at)) {
                // The marker keeps the letter case the pattern gives it.
                m_out += QStringView(pattern).mid(m_time.hour < 12 ? at : at + 3, 2);
                return at + 5;
            }
            m_out += ch;
            return at + 1;
        default:
            // A letter that is no element is copied on its own; the ones
            // after it are looked at again.
            m_out += ch;
            return at + 1;
        }
    }

    void appendDatePart(char token, int count, int level)
    {
        if (token == 'Y') {
            m_out += count <= 2 ? number(m_date.year() % 100, 2) : number(m_date.year(), 4);
        } else if (count <= 2) {
            m_out += number(token == 'M' ? m_date.month() : m_date.day(), count);
        } else if (token == 'M') {
            m_out += count == 3 ? m_settings.ShortMonthNames[m_date.month() - 1]
                                : m_settings.LongMonthNames[m_date.month() - 1];
        } else if (count == 3) {
            m_out += m_settings.ShortDayNames[m_date.dayOfWeek() % 7];
        } else if (count == 4) {
            m_out += m_settings.LongDayNames[m_date.dayOfWeek() % 7];
        } else {
            append(count == 5 ? m_settings.ShortDateFormat : m_settings.LongDateFormat, level + 1);
        }
    }

    void appendTimePart(char token, int count, bool twelveHour)
    {
        int value = token == 'H' ? m_time.hour : token == 'N' ? m_time.minute : m_time.second;
        if (token == 'H' && twelveHour) {
            value %= 12;
            if (value == 0)
                value = 12;
        }
        m_out += number(value, qMin(count, 2));
    }

    const FormatSettings &m_settings;
    QDate m_date;
    DateTime::TimeParts m_time;
    QString m_out;
};

// Reads Qt's quoted text starting at the quote at `at` into `literal`; ''
// stands for one quote, inside quoted text or outside it. Returns where the
// pattern goes on.
int readQtQuoted(const QString &qt, int at, QString &literal)
{
    const QLatin1Char quote('\'');
    const auto doubledAt = [&qt, quote](int i) { return i + 1 < qt.size() && qt.at(i + 1) == quote; };
    if (doubledAt(at)) {
        literal += quote;
        return at + 2;
    }
    int i = at + 1;
    while (i < qt.size()) {
        if (qt.at(i) != quote) {
            literal += qt.at(i++);
        } else if (doubledAt(i)) {
            literal += quote;
            i += 2;
        } else {
            return i + 1;
        }
    }
    return i;
}

// Our element for a run of `count` of Qt's `letter` starting at `at`
// (count may grow: Qt's "AP" is one element). An empty result with
// `known` false means the letters are plain text.
QString ourElement(const QString &qt, int at, int &count, bool &known)
{
    known = true;
    const char letter = char(qt.at(at).toLatin1());
    switch (letter) {
    case 'd': return QString(qMin(count, 4), QLatin1Char('d'));
    case 'M': return QString(qMin(count, 4), QLatin1Char('m'));
    case 'y': return count >= 3 ? QStringLiteral("yyyy") : QStringLiteral("yy");
    case 'h':
    case 'H': return QString(qMin(count, 2), QLatin1Char('h'));
    case 'm': return QString(qMin(count, 2), QLatin1Char('n'));
    case 's': return QString(qMin(count, 2), QLatin1Char('s'));
    case 'A':
    case 'a':
        count = 1;
        if (at + 1 < qt.size() && (qt.at(at + 1) == QLatin1Char('P') || qt.at(at + 1) == QLatin1Char('p')))
            count = 2;
        return letter == 'A' ? QStringLiteral("AM/PM") : QStringLiteral("am/pm");
    case 'z':  // milliseconds and time zones have no element here
    case 't':
        return QString();
    default:
        known = false;
        return QString();
    }
}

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
    int i = 0;
    while (i < qt.size()) {
        const QChar ch = qt.at(i);
        if (ch == QLatin1Char('\'')) {
            i = readQtQuoted(qt, i, literal);
        } else if (!isAsciiLetter(ch)) {
            if (ch == QLatin1Char('/') || ch == QLatin1Char(':') || ch == QLatin1Char('"')) {
                // Our elements or our quote: plain text here, so quoted.
                if (ch != separator) {
                    literal += ch;
                    ++i;
                    continue;
                }
            }
            flushLiteral();
            out += ch == separator ? ours : ch;
            ++i;
        } else {
            int count = 1;
            while (i + count < qt.size() && qt.at(i + count) == ch)
                ++count;
            bool known = false;
            const QString element = ourElement(qt, i, count, known);
            if (known) {
                flushLiteral();
                out += element;
            } else {
                literal += QString(count, ch);
            }
            i += count;
        }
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

namespace {

void takeNames(FormatSettings &settings, const QLocale &locale)
{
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
    takeNames(settings, locale);
    return settings;
}

void useNamesOf(const QLocale &language)
{
    takeNames(formatSettings(), language);
}

QString clockTimePattern()
{
    return QCoreApplication::translate("DateTimeFormat", "h:nnam/pm", "the time of day; h, nn and am/pm as in FormatDateTime");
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
