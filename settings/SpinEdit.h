#pragma once

#include <QSpinBox>

// A spin field for whole numbers in a range. While the user types, any number
// is accepted; the field brings it into its range when it loses the focus,
// and text that is not a number (an empty field, a lone sign) counts as the
// minimum. QSpinBox alone would refuse the keystroke that leaves the range
// (700 typed into 1..600 would stay 70) and would restore the old value.
class TSpinEdit final : public QSpinBox
{
    Q_OBJECT

public:
    TSpinEdit(int minimum, int maximum, int value, QWidget *parent = nullptr);

    // The value the text stands for, in range; what the field holds even
    // before it has lost the focus.
    int valueInRange() const;

    QValidator::State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;

Q_SIGNALS:
    // The shown text changed, whether the user typed or the program set it.
    void changed();

private:
    int valueOf(const QString &text) const;
};
