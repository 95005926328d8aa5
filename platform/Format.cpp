#include "Format.h"

#include <vector>

namespace {

QString integerText(const QVariant &arg, QChar kind, int precision)
{
    QString digits;
    bool negative = false;
    if (kind == QLatin1Char('x')) {
        // Hexadecimal shows the bits of a 32-bit value, as the settings file's
        // version texts expect.
        digits = QString::number(quint32(arg.toLongLong()), 16).toUpper();
    } else if (kind == QLatin1Char('u')) {
        digits = QString::number(arg.toULongLong());
    } else {
        const qlonglong value = arg.toLongLong();
        negative = value < 0;
        digits = QString::number(negative ? -(value + 1) + 1ULL : qulonglong(value));
    }
    if (precision > digits.size())
        digits = digits.rightJustified(precision, QLatin1Char('0'));
    return negative ? QLatin1Char('-') + digits : digits;
}

} // namespace

QString Format(const QString &format, std::initializer_list<QVariant> args)
{
    const std::vector<QVariant> values(args);
    std::size_t next = 0;
    QString out;
    out.reserve(format.size() + 16);

    for (int i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c != QLatin1Char('%')) {
            out += c;
            continue;
        }
        const int start = i++;
        if (i < format.size() && format.at(i) == QLatin1Char('%')) {
            out += QLatin1Char('%');
            continue;
        }
        bool leftAlign = false;
        if (i < format.size() && format.at(i) == QLatin1Char('-')) {
            leftAlign = true;
            ++i;
        }
        int width = 0;
        while (i < format.size() && format.at(i).isDigit())
            width = width * 10 + format.at(i++).digitValue();
        int precision = -1;
        if (i < format.size() && format.at(i) == QLatin1Char('.')) {
            ++i;
            precision = 0;
            while (i < format.size() && format.at(i).isDigit())
                precision = precision * 10 + format.at(i++).digitValue();
        }
        const QChar kind = i < format.size() ? format.at(i).toLower() : QChar();
        const bool known = kind == QLatin1Char('s') || kind == QLatin1Char('d')
                           || kind == QLatin1Char('x') || kind == QLatin1Char('u');
        if (!known || next >= values.size()) {
            out += QStringView(format).mid(start, i - start + (i < format.size() ? 1 : 0));
            continue;
        }
        const QVariant &arg = values[next++];
        QString text;
        if (kind == QLatin1Char('s')) {
            text = arg.toString();
            if (precision >= 0)
                text.truncate(precision);
        } else {
            text = integerText(arg, kind, precision);
        }
        if (text.size() < width)
            text = leftAlign ? text.leftJustified(width) : text.rightJustified(width);
        out += text;
    }
    return out;
}
