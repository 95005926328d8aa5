#pragma once

#include "platform/DateTime.h"

#include <QTimeEdit>

// A time-of-day picker. It raises its change event only for changes the user
// makes; setting it from the program raises nothing (QTimeEdit's own
// timeChanged fires for both).
class TTimePicker final : public QTimeEdit
{
    Q_OBJECT

public:
    explicit TTimePicker(QWidget *parent = nullptr);

    TDateTime timeOfDay() const;
    // Only the time of day of the value is used.
    void setTimeOfDay(TDateTime value);

Q_SIGNALS:
    void userChanged();

protected:
    // Tab leaves the picker, as it leaves every other field; the arrow keys
    // move between hours, minutes and seconds. (QTimeEdit would spend the
    // first Tabs on its sections.)
    bool focusNextPrevChild(bool next) override;

private:
    bool m_settingByProgram = false;
};
