#include "Format.h"

#include <limits>
#include <vector>

namespace {

bool isDigit(QChar ch)
{
    return ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
}

// The largest width, precision or argument index a directive may ask for.
// No text this program shows comes near it; without a bound, one spoilt
// directive such as "%999999999d" in a translation would ask for gigabytes.
constexpr int MostCount = 4096;

// Reads a decimal number at `at`, held to MostCount; -1 when there is none.
int readNumber(const QString &text, int &at)
{
    if (at >= text.size() || !isDigit(text.at(at)))
        return -1;
    int value = 0;
    while (at < text.size() && isDigit(text.at(at))) {
        value = qMin(value * 10 + text.at(at).digitValue(), MostCount);
        ++at;
    }
    return value;
}

QString withPrecision(const QString &digits, bool negative, int precision)
{
    QString result = digits;
    if (precision > result.size())
        result = result.rightJustified(precision, QLatin1Char('0'));
    if (negative)
        result.prepend(QLatin1Char('-'));
    return result;
}

bool isIntegral(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

bool isUnsigned(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

// Negative numbers show as the unsigned value of their width, as the
// platform's routine shows a 32-bit integer.
quint64 asUnsigned(const QVariant &value)
{
    if (isUnsigned(value))
        return value.toULongLong();
    const qint64 v = value.toLongLong();
    if (v < 0 && v >= std::numeric_limits<qint32>::min())
        return quint32(qint32(v));
    return quint64(v);
}

// A directive's parts: "%" [index ":"] ["-"] [width] ["." precision] type.
struct Directive
{
    int width = -1;
    int precision = -1;
    bool leftJustify = false;
};

// The digits of an integral argument for "d", "u" or "x"; false for a type
// that is no conversion or an argument of the wrong kind.
bool convert(QChar type, const QVariant &value, int precision, QString &piece)
{
    if (type == QLatin1Char('s')) {
        piece = value.toString();
        if (precision >= 0 && precision < piece.size())
            piece.truncate(precision);
        return true;
    }
    if (!isIntegral(value))
        return false;
    if (type == QLatin1Char('d')) {
        const qint64 v = isUnsigned(value) ? qint64(value.toULongLong()) : value.toLongLong();
        const QString digits = v < 0 ? QString::number(quint64(0) - quint64(v)) : QString::number(v);
        piece = withPrecision(digits, v < 0, precision);
        return true;
    }
    if (type == QLatin1Char('u')) {
        piece = withPrecision(QString::number(asUnsigned(value)), false, precision);
        return true;
    }
    if (type == QLatin1Char('x')) {
        piece = withPrecision(QString::number(asUnsigned(value), 16).toUpper(), false, precision);
        return true;
    }
    return false;
}

class Formatter
{
public:
    Formatter(const QString &format, std::initializer_list<QVariant> args)
        : m_format(format), m_arguments(args)
    {
        m_out.reserve(format.size() + 16);
    }

    QString run()
    {
        while (m_at < m_format.size()) {
            const QChar ch = m_format.at(m_at);
            if (ch != QLatin1Char('%')) {
                m_out += ch;
                ++m_at;
            } else if (m_at + 1 < m_format.size() && m_format.at(m_at + 1) == QLatin1Char('%')) {
                m_out += QLatin1Char('%');
                m_at += 2;
            } else {
                appendDirective();
            }
        }
        return m_out;
    }

private:
    // One directive from its "%"; a spoilt one is copied as it stands.
    void appendDirective()
    {
        const int start = m_at++;
        Directive directive;
        bool ok = readDirective(directive);
        const QChar type = m_at < m_format.size() ? m_format.at(m_at).toLower() : QChar();
        if (ok && !type.isNull())
            ++m_at;
        QVariant value;
        QString piece;
        ok = ok && !type.isNull() && takeArgument(value) && convert(type, value, directive.precision, piece);
        if (!ok) {
            m_out += QStringView(m_format).mid(start, m_at - start);
            return;
        }
        if (directive.width > piece.size())
            piece = directive.leftJustify ? piece.leftJustified(directive.width)
                                          : piece.rightJustified(directive.width);
        m_out += piece;
    }

    // The parts between "%" and the type; false when a "*" has no integral
    // argument.
    bool readDirective(Directive &directive)
    {
        // "index:" moves the next argument; digits without ":" are a width.
        const int mark = m_at;
        const int index = readNumber(m_format, m_at);
        if (index >= 0 && m_at < m_format.size() && m_format.at(m_at) == QLatin1Char(':')) {
            ++m_at;
            m_next = std::size_t(index);
        } else {
            m_at = mark;
        }
        if (m_at < m_format.size() && m_format.at(m_at) == QLatin1Char('-')) {
            directive.leftJustify = true;
            ++m_at;
        }
        if (!readCount(directive.width))
            return false;
        if (m_at < m_format.size() && m_format.at(m_at) == QLatin1Char('.')) {
            ++m_at;
            if (!readCount(directive.precision))
                return false;
            directive.precision = qMax(directive.precision, 0);
        }
        return true;
    }

    // A width or precision: digits, or "*" for the next argument.
    bool readCount(int &value)
    {
        if (m_at < m_format.size() && m_format.at(m_at) == QLatin1Char('*')) {
            ++m_at;
            QVariant count;
            if (!takeArgument(count) || !isIntegral(count))
                return false;
            value = qMin(count.toInt(), MostCount);
            return true;
        }
        value = readNumber(m_format, m_at);
        return true;
    }

    bool takeArgument(QVariant &value)
    {
        if (m_next >= m_arguments.size())
            return false;
        value = m_arguments[m_next++];
        return true;
    }

    const QString &m_format;
    const std::vector<QVariant> m_arguments;
    std::size_t m_next = 0;
    int m_at = 0;
    QString m_out;
};

} // namespace

QString Format(const QString &format, std::initializer_list<QVariant> args)
{
    return Formatter(format, args).run();
}
