#include "SpinEdit.h"

#include <QLineEdit>

namespace {

// More digits than this cannot be meant; the keystroke is refused.
constexpr int MaxDigits = 9;

bool isNumberLike(const QString &text)
{
    int digits = 0;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isDigit() && c.unicode() < 128)
            ++digits;
        else if (!(i == 0 && (c == QLatin1Char('-') || c == QLatin1Char('+'))))
            return false;
    }
    return digits <= MaxDigits;
}

} // namespace

TSpinEdit::TSpinEdit(int minimum, int maximum, int value, QWidget *parent)
    : QSpinBox(parent)
{
    setRange(minimum, maximum);
    setValue(value);
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    // The line edit reports every change the user makes; QSpinBox's own
    // textChanged reports the changes the program makes (it blocks the line
    // edit's signals while it rewrites the text) and the typed values it
    // accepts. Both count as a change of the field.
    connect(lineEdit(), &QLineEdit::textChanged, this, &TSpinEdit::changed);
    connect(this, &QSpinBox::textChanged, this, &TSpinEdit::changed);
}

int TSpinEdit::valueOf(const QString &text) const
{
    bool ok = false;
    const qlonglong number = text.trimmed().toLongLong(&ok);
    if (!ok)
        return minimum();
    return int(qBound(qlonglong(minimum()), number, qlonglong(maximum())));
}

int TSpinEdit::valueInRange() const
{
    return valueOf(lineEdit()->text());
}

QValidator::State TSpinEdit::validate(QString &input, int &) const
{
    if (!isNumberLike(input))
        return QValidator::Invalid;
    bool ok = false;
    const qlonglong number = input.toLongLong(&ok);
    if (ok && number >= minimum() && number <= maximum())
        return QValidator::Acceptable;
    return QValidator::Intermediate;
}

void TSpinEdit::fixup(QString &input) const
{
    input = QString::number(valueOf(input));
}
