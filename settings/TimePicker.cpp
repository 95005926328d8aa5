#include "TimePicker.h"

#include <QScopedValueRollback>

TTimePicker::TTimePicker(QWidget *parent)
    : QTimeEdit(parent)
{
    setDisplayFormat(QStringLiteral("H:mm:ss"));
    setTime(QTime(0, 0));
    connect(this, &QTimeEdit::timeChanged, this, [this] {
        if (!m_settingByProgram)
            Q_EMIT userChanged();
    });
}

TDateTime TTimePicker::timeOfDay() const
{
    const QTime shown = time();
    return DateTime::encodeTimeClamped(shown.hour(), shown.minute(), shown.second(), shown.msec());
}

void TTimePicker::setTimeOfDay(TDateTime value)
{
    const DateTime::TimeParts parts = DateTime::decodeTime(value);
    QScopedValueRollback<bool> byProgram(m_settingByProgram, true);
    setTime(QTime(parts.hour, parts.minute, parts.second, parts.msec));
}

bool TTimePicker::focusNextPrevChild(bool next)
{
    return QWidget::focusNextPrevChild(next);
}
