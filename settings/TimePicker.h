#pragma once

#include "platform/DateTime.h"

#include <QTime>
#include <QTimeEdit>

#include <optional>

// A time-of-day picker. It raises its change event only for changes the user
// makes; setting it from the program raises nothing (QTimeEdit's own
// timeChanged fires for both).
//
// The arrow keys step the hour, minute or second under the cursor, as in any
// time field. Typing replaces the whole time with what is typed, read as a
// person writes a time: "14", "1430", "14:30", "2:30pm", "2:30 pm". The
// typed text becomes the time when the user leaves the field or presses
// Enter; a text that is no whole time then gives the time back that was
// there before, never a time the user did not type. (QTimeEdit alone reads
// typing section by section and lands on times nobody typed: "14" over a
// selected hour of 0 left 0:00:00.)
class TTimePicker final : public QTimeEdit
{
    Q_OBJECT

public:
    explicit TTimePicker(QWidget *parent = nullptr);

    // The time shown, or the time typed so far where that is a whole time:
    // a Save pressed while the user is still typing takes what is typed.
    TDateTime timeOfDay() const;
    // Only the time of day of the value is used.
    void setTimeOfDay(TDateTime value);

    // A time as a person types it, or nothing where the text is no whole
    // time: "14" and "2pm" (hours), "1430" and "930" (hours and minutes),
    // "14:30", "14.30", "14:30:15", "2:30pm", "2:30 p.m.", "12am" (midnight).
    static std::optional<QTime> readTypedTime(const QString &text);

Q_SIGNALS:
    void userChanged();

protected:
    // Tab leaves the picker, as it leaves every other field; the arrow keys
    // move between hours, minutes and seconds. (QTimeEdit would spend the
    // first Tabs on its sections.)
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    QValidator::State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;

private:
    void startTyping();
    // Takes what was typed as the time, or gives back the time from before
    // the typing where it is no whole time.
    void finishTyping();
    void cancelTyping();
    void setTimeByProgram(const QTime &time);

    bool m_settingByProgram = false;
    // While the user types, the field holds their text as it is, and the
    // time from before the typing waits here.
    bool m_typing = false;
    QTime m_timeBeforeTyping;
};
