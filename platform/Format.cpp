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

} // namespace

QString Format(const QString &format, std::initializer_list<QVariant> args)
{
    const std::vector<QVariant> arguments(args);
    std::size_t next = 0;
    QString out;
    out.reserve(format.size() + 16);
    const int size = format.size();
    int i = 0;
    while (i < size) {
        const QChar ch = format.at(i);
        if (ch != QLatin1Char('%')) {
            out += ch;
            ++i;
            continue;
        }
        const int start = i++;
        if (i < size && format.at(i) == QLatin1Char('%')) {
            out += QLatin1Char('%');
            ++i;
            continue;
        }
        const auto takeArgument = [&](QVariant &value) {
            if (next >= arguments.size())
                return false;
            value = arguments[next++];
            return true;
        };
        const auto readCount = [&](int &value) {
            if (i < size && format.at(i) == QLatin1Char('*')) {
                ++i;
                QVariant count;
                if (!takeArgument(count) || !isIntegral(count))
                    return false;
                value = qMin(count.toInt(), MostCount);
                return true;
            }
            value = readNumber(format, i);
            return true;
        };

        bool ok = true;
        int index = -1;
        int width = -1;
        int precision = -1;
        bool leftJustify = false;

        // "index:" or a width.
        int mark = i;
        index = readNumber(format, i);
        if (index >= 0 && i < size && format.at(i) == QLatin1Char(':'))
            ++i, next = std::size_t(index);
        else
            i = mark;
        if (i < size && format.at(i) == QLatin1Char('-'))
            leftJustify = true, ++i;
        ok = readCount(width);
        if (ok && i < size && format.at(i) == QLatin1Char('.')) {
            ++i;
            ok = readCount(precision);
            if (precision < 0)
                precision = 0;
        }
        QVariant value;
        QString piece;
        const QChar type = i < size ? format.at(i).toLower() : QChar();
        if (ok && !type.isNull())
            ++i;
        if (ok && !type.isNull() && takeArgument(value)) {
            if (type == QLatin1Char('s')) {
                piece = value.toString();
                if (precision >= 0 && precision < piece.size())
                    piece.truncate(precision);
            } else if (type == QLatin1Char('d') && isIntegral(value)) {
                const qint64 v = isUnsigned(value) ? qint64(value.toULongLong()) : value.toLongLong();
                const QString digits = v < 0 ? QString::number(quint64(0) - quint64(v))
                                             : QString::number(v);
                piece = withPrecision(digits, v < 0, precision);
            } else if (type == QLatin1Char('u') && isIntegral(value)) {
                piece = withPrecision(QString::number(asUnsigned(value)), false, precision);
            } else if (type == QLatin1Char('x') && isIntegral(value)) {
                piece = withPrecision(QString::number(asUnsigned(value), 16).toUpper(), false, precision);
            } else {
                ok = false;
            }
        } else {
            ok = false;
        }
        if (!ok) {
            out += QStringView(format).mid(start, i - start);
            continue;
        }
        if (width > piece.size())
            piece = leftJustify ? piece.leftJustified(width) : piece.rightJustified(width);
        out += piece;
    }
    return out;
}
