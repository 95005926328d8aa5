#include "TimePicker.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QSignalBlocker>

namespace {

// A whole typed time: hours with optional minutes and seconds, with or
// without separators, and an optional am or pm.
const QRegularExpression &wholeTime()
{
    static const QRegularExpression pattern(QStringLiteral(
        R"(^\s*(?:(\d{1,2})(?:[:.](\d{2})(?:[:.](\d{2}))?)?|(\d)(\d{2})|(\d{2})(\d{2})(\d{2})?)\s*(?:([ap])\.?\s*m?\.?)?\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// What may still become a whole time with more typing; anything else is
// refused as it is typed.
const QRegularExpression &startOfTime()
{
    static const QRegularExpression pattern(QStringLiteral(
        R"(^\s*\d{0,6}(?:[:.]\d{0,2}){0,2}\s*(?:[ap]\.?\s*m?\.?)?\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

bool isEditingKey(const QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        return true;
    default:
        return false;
    }
}

bool isMovingKey(const QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    default:
        return false;
    }
}

bool typesText(const QKeyEvent *event)
{
    const Qt::KeyboardModifiers chordKeys = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    if (event->modifiers() & chordKeys)
        return false;
    const QString text = event->text();
    return !text.isEmpty() && text.at(0).isPrint();
}

} // namespace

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

std::optional<QTime> TTimePicker::readTypedTime(const QString &text)
{
    const QRegularExpressionMatch match = wholeTime().match(text);
    if (!match.hasMatch())
        return std::nullopt;
    // The three ways of writing the digits fill different groups.
    int hour = 0;
    int minute = 0;
    int second = 0;
    if (match.hasCaptured(1)) {
        hour = match.captured(1).toInt();
        minute = match.captured(2).toInt();
        second = match.captured(3).toInt();
    } else if (match.hasCaptured(4)) {
        hour = match.captured(4).toInt();
        minute = match.captured(5).toInt();
    } else {
        hour = match.captured(6).toInt();
        minute = match.captured(7).toInt();
        second = match.captured(8).toInt();
    }
    const QString halfOfDay = match.captured(9).toLower();
    if (!halfOfDay.isEmpty()) {
        // "12am" is midnight and "12pm" noon; there is no "0pm" or "13am".
        if (hour < 1 || hour > 12)
            return std::nullopt;
        hour %= 12;
        if (halfOfDay == QLatin1String("p"))
            hour += 12;
    }
    if (hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    return QTime(hour, minute, second);
}

TDateTime TTimePicker::timeOfDay() const
{
    QTime shown = time();
    if (m_typing) {
        if (const std::optional<QTime> typed = readTypedTime(lineEdit()->text()))
            shown = *typed;
    }
    return DateTime::encodeTimeClamped(shown.hour(), shown.minute(), shown.second(), shown.msec());
}

void TTimePicker::setTimeOfDay(TDateTime value)
{
    const DateTime::TimeParts parts = DateTime::decodeTime(value);
    m_typing = false;
    setTimeByProgram(QTime(parts.hour, parts.minute, parts.second, parts.msec));
}

void TTimePicker::setTimeByProgram(const QTime &time)
{
    QScopedValueRollback<bool> byProgram(m_settingByProgram, true);
    // QTimeEdit writes its text afresh even for the time it has, which puts
    // the time back in place of an abandoned typed text.
    setTime(time);
}

bool TTimePicker::focusNextPrevChild(bool next)
{
    return QWidget::focusNextPrevChild(next);
}

void TTimePicker::keyPressEvent(QKeyEvent *event)
{
    const bool typing = typesText(event);
    if (typing || isEditingKey(event) || (m_typing && isMovingKey(event))) {
        const bool replaceAll = typing && !m_typing;
        if (!m_typing)
            startTyping();
        QLineEdit *edit = lineEdit();
        const QString before = edit->text();
        {
            // The text goes to the line edit as it is: QTimeEdit would read
            // it section by section, and move the cursor to the section it
            // thinks the text has reached.
            const QSignalBlocker blocker(edit);
            if (replaceAll)
                edit->selectAll();
            QCoreApplication::sendEvent(edit, event);
        }
        event->accept();
        if (edit->text() != before)
            Q_EMIT userChanged();
        return;
    }
    if (m_typing) {
        switch (event->key()) {
        case Qt::Key_Escape:
            cancelTyping();
            event->accept();
            return;
        case Qt::Key_Enter:
        case Qt::Key_Return:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            // The typed time first; the step, if any, then goes from it.
            finishTyping();
            break;
        default:
            break;
        }
    }
    QTimeEdit::keyPressEvent(event);
}

void TTimePicker::focusOutEvent(QFocusEvent *event)
{
    // Leaving the field, by Tab or a click on Save, takes the typed time.
    if (m_typing)
        finishTyping();
    QTimeEdit::focusOutEvent(event);
}

QValidator::State TTimePicker::validate(QString &input, int &pos) const
{
    if (!m_typing)
        return QTimeEdit::validate(input, pos);
    // Never Acceptable while typing: QTimeEdit would take a text that reads
    // as a time for its value at each key. The typed text becomes the time
    // when the typing ends.
    return startOfTime().match(input).hasMatch() ? QValidator::Intermediate : QValidator::Invalid;
}

void TTimePicker::fixup(QString &input) const
{
    if (!m_typing)
        QTimeEdit::fixup(input);
}

void TTimePicker::startTyping()
{
    m_typing = true;
    m_timeBeforeTyping = time();
}

void TTimePicker::finishTyping()
{
    const std::optional<QTime> typed = readTypedTime(lineEdit()->text());
    m_typing = false;
    if (!typed) {
        setTimeByProgram(m_timeBeforeTyping);
        return;
    }
    // A change the user made: it raises the change event.
    if (*typed == time())
        setTimeByProgram(*typed);
    else
        setTime(*typed);
}

void TTimePicker::cancelTyping()
{
    m_typing = false;
    setTimeByProgram(m_timeBeforeTyping);
}
