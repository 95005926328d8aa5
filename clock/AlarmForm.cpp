#include "AlarmForm.h"

#include "DesignFont.h"
#include "ProgramName.h"

#include "alarm/AlarmSetting.h"
#include "platform/Clock.h"
#include "platform/DateTimeFormat.h"
#include "desktop/DesktopNotification.h"
#include "desktop/Foreground.h"
#include "desktop/Sound.h"
#include "desktop/WindowSystem.h"
#include "platform/Format.h"
#include "settings/Settings.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <cmath>

namespace {

constexpr int DismissTimerInterval = 250;  // ms
// How long after showing the buttons take no key and no click.
constexpr qint64 ButtonsDeadTime = 1000;   // ms
// How long the keys must rest before a key is an answer, and before a pop-up
// that appeared while the user was typing takes the keyboard.
constexpr qint64 TypingPause = 1000;       // ms
constexpr int MinimumWidth = 250;          // outer size
constexpr int MinimumHeight = 150;
constexpr int TextColumnWidth = 174;       // the text column and the OK button's panel
constexpr int BottomStripHeight = 37;
constexpr int TextRowHeight = 41;          // the time and next-alarm rows
constexpr int TextBorder = 10;
constexpr int PictureBorder = 6;
// The countdown's place in the bottom strip, and the gap it keeps from the
// OK button.
constexpr int CountdownLeft = 8;
constexpr int CountdownTop = 19;
constexpr int CountdownGap = 4;
// Snooze stands left of OK, with this gap between them.
constexpr int ButtonGap = 6;

QLabel *designLabel(const QString &name, const QString &caption, const QFont &font, QWidget *parent)
{
    auto *label = new QLabel(caption, parent);
    label->setObjectName(name);
    label->setFont(font);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The window is sized when it is shown, from the picture and the texts
    // together (fitToContents); the layout must not size it from a label.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    return label;
}

// What tells one key from another between its press, its repeats and its
// release: the scan code where the window system gives one, since the key
// code of one key can change with the modifiers between press and release
// ("1" pressed with Shift is "!"); the key code otherwise (synthesised keys).
quint64 keyIdentity(const QKeyEvent *event)
{
    if (event->nativeScanCode() != 0)
        return (quint64(1) << 32) | event->nativeScanCode();
    return quint32(event->key());
}

QWidget *textPanel(const QString &name, QWidget *content, QWidget *parent)
{
    auto *panel = new QWidget(parent);
    panel->setObjectName(name);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(TextBorder, TextBorder, TextBorder, TextBorder);
    layout->addWidget(content);
    content->setParent(panel);
    return panel;
}

// The width a one-line label needs to show the whole text in the font it is
// drawn with: the advance, or the ink where a slanted face leans past it.
int lineWidth(const QLabel *label, const QString &text)
{
    const QFontMetrics metrics = label->fontMetrics();
    const int ink = metrics.boundingRect(text).right() + 1;
    return qMax(metrics.horizontalAdvance(text), ink) + 2 * (label->margin() + label->frameWidth());
}

// The widest text a countdown from that many seconds shows: it never gains
// a digit as it runs down, but another digit can be wider in the face drawn.
int countdownWidth(const QLabel *label, qint64 seconds)
{
    const QString first = TAlarm_Form::countdownText(seconds * 1000);
    const QFontMetrics metrics = label->fontMetrics();
    QChar widestDigit = QLatin1Char('0');
    for (char digit = '1'; digit <= '9'; ++digit) {
        if (metrics.horizontalAdvance(QLatin1Char(digit)) > metrics.horizontalAdvance(widestDigit))
            widestDigit = QLatin1Char(digit);
    }
    QString widest = first;
    for (QChar &c : widest) {
        if (c.isDigit())
            c = widestDigit;
    }
    return qMax(lineWidth(label, first), lineWidth(label, widest));
}

// The pop-up is an alert to assistive technology, not an ordinary dialog:
// screen readers read an alert out as soon as it appears.
QAccessibleInterface *alarmPopupAccessible(const QString &className, QObject *object)
{
    if (className != QLatin1String("TAlarm_Form"))
        return nullptr;
    auto *popup = qobject_cast<QWidget *>(object);
    return popup ? new QAccessibleWidget(popup, QAccessible::AlertMessage) : nullptr;
}

// A button's text as a notification shows it: without the mnemonic's mark.
QString withoutMnemonic(const QString &text)
{
    QString plain;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        plain += text.at(i);
    }
    return plain;
}

const QString OkAction = QStringLiteral("ok");
const QString SnoozeAction = QStringLiteral("snooze");

} // namespace

TAlarm_Form::TAlarm_Form(TSettings *settings, QWidget *parent)
    : TForm(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                        | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                        | Qt::WindowStaysOnTopHint)
    , m_settings(settings)
{
    setObjectName(QStringLiteral("Alarm_Form"));
    static const bool alertRoleKnown = [] {
        QAccessible::installFactory(alarmPopupAccessible);
        return true;
    }();
    Q_UNUSED(alertRoleKnown);
    setCaption(programName());
    setFont(designFont(QStringLiteral("Arial Black"), 16));
    // Hidden until an alarm fires; it must never keep the program alive.
    setAttribute(Qt::WA_QuitOnClose, false);

    createPicture();
    createTextColumn();
    createBottomStrip();

    auto *top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    top->addWidget(m_pictureFrame, 1);
    top->addWidget(m_textColumn);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(top, 1);
    layout->addWidget(m_bottomStrip);

    TM_DismissTimer = new QTimer(this);
    TM_DismissTimer->setObjectName(QStringLiteral("TM_DismissTimer"));
    TM_DismissTimer->setInterval(DismissTimerInterval);
    connect(TM_DismissTimer, &QTimer::timeout, this, &TAlarm_Form::TM_DismissTimerTimer);

    // The design's client size, until the first alarm sizes the window to its picture.
    resize(291, 156);
}

void TAlarm_Form::createPicture()
{
    // The picture fills what the text column and the bottom strip leave.
    m_pictureFrame = new QFrame(this);
    m_pictureFrame->setObjectName(QStringLiteral("Panel1"));
    m_pictureFrame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_pictureFrame->setLineWidth(1);
    IM_Alarm = new QLabel(m_pictureFrame);
    IM_Alarm->setObjectName(QStringLiteral("IM_Alarm"));
    IM_Alarm->setAlignment(Qt::AlignCenter);
    IM_Alarm->setScaledContents(true);
    IM_Alarm->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    auto *pictureLayout = new QVBoxLayout(m_pictureFrame);
    pictureLayout->setContentsMargins(PictureBorder, PictureBorder, PictureBorder, PictureBorder);
    pictureLayout->addWidget(IM_Alarm);
}

// The time, the message (scrolling where it is long) and the next firing,
// one above the other.
void TAlarm_Form::createTextColumn()
{
    m_textColumn = new QWidget(this);
    m_textColumn->setObjectName(QStringLiteral("Panel3"));
    m_textColumn->setFixedWidth(TextColumnWidth);
    TimeLB = designLabel(QStringLiteral("TimeLB"), tr("The time is 12:00pm"),
                         designFont(QStringLiteral("Arial Black"), 11), m_textColumn);
    MessageLB = designLabel(QStringLiteral("MessageLB"), QString(),
                            designFont(QStringLiteral("Arial Black"), 13), m_textColumn);
    MessageLB->setWordWrap(true);
    MessageLB->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // A message longer than the free area of the screen can hold scrolls
    // inside the pop-up, which keeps its OK button in view.
    m_messageScroll = new QScrollArea(m_textColumn);
    m_messageScroll->setObjectName(QStringLiteral("MessageScroll"));
    m_messageScroll->setFrameShape(QFrame::NoFrame);
    m_messageScroll->setWidgetResizable(true);
    m_messageScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_messageScroll->setWidget(MessageLB);
    NextLB = designLabel(QStringLiteral("NextLB"), tr("Next alarm in 5 minutes"),
                         designFont(QStringLiteral("Arial"), 11), m_textColumn);
    m_timeRow = textPanel(QStringLiteral("Panel6"), TimeLB, m_textColumn);
    m_timeRow->setFixedHeight(TextRowHeight);
    m_messageArea = textPanel(QStringLiteral("Panel5"), m_messageScroll, m_textColumn);
    m_nextAlarmRow = textPanel(QStringLiteral("Panel4"), NextLB, m_textColumn);
    m_nextAlarmRow->setFixedHeight(TextRowHeight);
    auto *textLayout = new QVBoxLayout(m_textColumn);
    textLayout->setContentsMargins(0, 0, 0, 0);
    textLayout->setSpacing(0);
    textLayout->addWidget(m_timeRow);
    textLayout->addWidget(m_messageArea, 1);
    textLayout->addWidget(m_nextAlarmRow);
}

void TAlarm_Form::createBottomStrip()
{
    // The bottom strip places its children itself (placeBottomStrip): the
    // countdown at a fixed spot on the left, the OK button's panel on the right.
    m_bottomStrip = new QWidget(this);
    m_bottomStrip->setObjectName(QStringLiteral("PN_bottom"));
    m_bottomStrip->setFixedHeight(BottomStripHeight);
    m_bottomStrip->installEventFilter(this);
    LB_AutodismissTime = new QLabel(tr("Auto Dismiss in 10"), m_bottomStrip);
    LB_AutodismissTime->setObjectName(QStringLiteral("LB_AutodismissTime"));
    LB_AutodismissTime->setFont(designFont(QStringLiteral("Arial"), 11, true));
    m_buttonPanel = new QWidget(m_bottomStrip);
    m_buttonPanel->setObjectName(QStringLiteral("Panel2"));
    BT_OK = new QPushButton(tr("&OK"), m_buttonPanel);
    BT_OK->setObjectName(QStringLiteral("BT_OK"));
    BT_OK->setFont(designFont(QStringLiteral("MS Sans Serif"), 13));
    BT_OK->setGeometry(46, 6, 75, 25);
    BT_OK->setDefault(true);
    connect(BT_OK, &QPushButton::clicked, this, &TAlarm_Form::BT_OKClick);
    // In the strip itself, left of the OK button's panel, so that OK keeps
    // its place; placeBottomStrip puts it there.
    BT_Snooze = new QPushButton(tr("&Snooze"), m_bottomStrip);
    BT_Snooze->setObjectName(QStringLiteral("BT_Snooze"));
    BT_Snooze->setFont(BT_OK->font());
    BT_Snooze->setAutoDefault(false);
    connect(BT_Snooze, &QPushButton::clicked, this, &TAlarm_Form::BT_SnoozeClick);
}

TAlarm_Form::~TAlarm_Form()
{
    FormHide();
}

const TAlarmSetting *TAlarm_Form::alarm() const
{
    return m_settings ? m_settings->nextAlarm() : nullptr;
}

void TAlarm_Form::showEvent(QShowEvent *event)
{
    TForm::showEvent(event);
    // A show that the window system reports (say, after the desktop switched
    // back) is no new alarm: keep the texts and the countdown running.
    if (!event->spontaneous())
        FormShow();
}

void TAlarm_Form::hideEvent(QHideEvent *event)
{
    TForm::hideEvent(event);
    // Closed by OK, Snooze, its close box or its countdown, the pop-up takes
    // the alarm's sound with it: a long sound would otherwise play on after
    // the alarm was answered. A hide the window system reports (the desktop
    // switched away) answers nothing.
    if (!event->spontaneous()) {
        FormHide();
        Sound::stop();
    }
}

void TAlarm_Form::FormShow()
{
    const TAlarmSetting *shown = alarm();

    TimeLB->setText(tr("It is now ") + FormatDateTime(QStringLiteral("tt"), DateTime::Now()));
    MessageLB->setText(shown ? shown->Message : QString());
    if (shown && shown->Repeating)
        NextLB->setText(Format(tr("Next alarm in %d minute(s)"), {shown->Interval}));
    else
        NextLB->clear();

    TM_DismissTimer->start(DismissTimerInterval);
    m_shownAt = Clock::currentDateTime();
    m_buttonsLive = false;
    BT_OK->setEnabled(false);
    BT_Snooze->setEnabled(false);
    forgetKeys();

    // Someone typing in another window as the alarm falls due would type on
    // into the pop-up: it shows on top, and leaves them the keyboard until
    // they pause. Their last input counts as the key before the pop-up's
    // first one.
    m_waitsForPause = userIsBusy();
    m_keyEventAt = QDateTime();
    m_typedBeforeAt = QDateTime();
    m_lastTypedAt = QDateTime();
    m_lastKeyEvent = {};
    if (m_desktopIdleMSecs) {
        const qint64 idle = m_desktopIdleMSecs();
        if (idle >= 0)
            m_lastTypedAt = m_shownAt.addMSecs(-idle);
    }
    // The window is mapped just after this show event. Window managers give
    // a new window the keyboard (IceWM whatever its user time says), and Qt
    // on X11 asks for a modal one to be activated: shown while the user
    // types, the pop-up takes no keyboard at all until the typing pauses.
    if (QWindow *window = windowHandle()) {
        window->setProperty("_q_showWithoutActivating", m_waitsForPause);
        window->setFlag(Qt::WindowDoesNotAcceptFocus, m_waitsForPause);
    }
    if (!m_filteringKeys) {
        qApp->installEventFilter(this);
        m_filteringKeys = true;
    }

    // The deadline carries the date, so a countdown that runs past midnight
    // still ends. A negative number of seconds (only a hand-edited settings
    // file holds one) counts as none; a long one is honoured as it stands.
    const qint32 seconds = (shown && shown->AutoDismiss) ? qMax(0, shown->DismissSeconds) : 0;
    DismissAt = DateTime::Now() + seconds * DateTime::OneSecond;
    LB_AutodismissTime->clear();

    const QImage picture = shown ? shown->picture() : QImage();
    const QSize pictureRoom = fitToContents(picture.size(), seconds);
    // A picture that fits is stretched to its area, as wide as the texts
    // and tall as the message need. One too large for the screen is shrunk
    // in proportion instead, and drawn centred in its area: stretched to
    // what the screen leaves, a 4:3 photo came out nearly square.
    const bool shrunk = !picture.isNull() && pictureRoom != picture.size();
    IM_Alarm->setScaledContents(!shrunk);
    if (shrunk) {
        IM_Alarm->setPixmap(QPixmap::fromImage(
            picture.scaled(pictureRoom, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    } else {
        IM_Alarm->setPixmap(QPixmap::fromImage(picture));
    }
    announce();

    // Qt on Wayland itself cannot bring the pop-up in front of the window
    // the user works in; elsewhere the pop-up looks when its buttons come
    // alive whether it made it to the front.
    m_notified = false;
    m_checkInFront = !WindowSystem::isNativeWayland();
    if (!m_checkInFront)
        notify();
}

void TAlarm_Form::setNotification(DesktopNotification *notification)
{
    if (m_notification)
        m_notification->disconnect(this);
    m_notification = notification;
    if (m_notification) {
        connect(m_notification, &DesktopNotification::actionInvoked, this,
                &TAlarm_Form::notificationActionInvoked);
    }
}

void TAlarm_Form::setDesktopIdleTime(std::function<qint64()> idleMSecs)
{
    m_desktopIdleMSecs = std::move(idleMSecs);
}

bool TAlarm_Form::userIsBusy() const
{
    if (m_filteringKeys && m_lastTypedAt.isValid()) {
        const qint64 sinceKey = m_lastTypedAt.msecsTo(Clock::currentDateTime());
        if (sinceKey >= 0 && sinceKey < TypingPause)
            return true;
    }
    if (!m_desktopIdleMSecs)
        return false;
    const qint64 idle = m_desktopIdleMSecs();
    return idle >= 0 && idle < TypingPause;
}

void TAlarm_Form::takeKeyboardAfterPause()
{
    if (!m_waitsForPause || userIsBusy())
        return;
    m_waitsForPause = false;
    if (QWindow *window = windowHandle()) {
        window->setProperty("_q_showWithoutActivating", false);
        window->setFlag(Qt::WindowDoesNotAcceptFocus, false);
    }
    // What the window manager would have done as it appeared, had nobody
    // been typing, where the options ask for the pop-up in front.
    if (m_settings && (m_settings->alarmInFront() || m_settings->agressive())) {
        raise();
        Foreground::activate(this);
    }
}

void TAlarm_Form::notify()
{
    if (!m_notification)
        return;
    DesktopNotification::Content content;
    content.summary = MessageLB->text().isEmpty() ? programName() : MessageLB->text();
    QStringList lines{TimeLB->text()};
    if (!NextLB->text().isEmpty())
        lines << NextLB->text();
    content.body = lines.join(QLatin1Char('\n'));
    content.actions = {{DesktopNotification::defaultActionKey(), tr("Show")},
                       {OkAction, withoutMnemonic(BT_OK->text())}};
    if (!BT_Snooze->isHidden())
        content.actions.append({SnoozeAction, withoutMnemonic(BT_Snooze->text())});
    content.critical = true;
    m_notification->show(content);
    m_notified = true;
}

void TAlarm_Form::notificationActionInvoked(const QString &key, const QString &activationToken)
{
    if (!m_notified || !isVisible())
        return;
    // The notification's buttons are the pop-up's: a click there is the
    // user's answer, however soon after the alarm it comes.
    if (key == OkAction) {
        BT_OKClick();
    } else if (key == SnoozeAction && !BT_Snooze->isHidden()) {
        BT_SnoozeClick();
    } else if (key == DesktopNotification::defaultActionKey()) {
        // A click on the notification itself shows the pop-up, to be
        // answered there.
        raise();
        Foreground::activate(this, activationToken);
    }
}

QSize TAlarm_Form::fitToContents(const QSize &fullPicture, qint64 countdownSeconds)
{
    // The text column is as wide as the design has it, or as the time and
    // next-alarm lines need in the faces really drawn (often wider than the
    // design's); its message wraps to that width.
    int column = TextColumnWidth;
    for (const QLabel *line : {TimeLB, NextLB})
        column = qMax(column, lineWidth(line, line->text()) + 2 * TextBorder);
    m_textColumn->setFixedWidth(column);

    // Everything around the picture area: the text column, the bottom strip
    // and the picture panel's border, plus the window frame.
    const int inset = m_pictureFrame->frameWidth() + PictureBorder;
    const QSize frame = expectedFrameExtent();
    const int aroundWidth = column + 2 * inset + frame.width();
    const int aroundHeight = BottomStripHeight + 2 * inset + frame.height();

    // The whole window stays within the free area of its screen, not under a
    // panel: a longer message scrolls, a larger picture is shrunk to fit,
    // keeping its shape.
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    QSize picture = fullPicture;
    if (area.isValid() && !picture.isEmpty()) {
        const QSize room(qMax(1, area.width() - aroundWidth), qMax(1, area.height() - aroundHeight));
        if (picture.width() > room.width() || picture.height() > room.height())
            picture = picture.scaled(room, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    }

    int outerWidth = qMax(picture.width() + aroundWidth, MinimumWidth);
    // The countdown runs from its place at the left of the bottom strip to
    // just before the OK button, at the right: the window is wide enough for
    // the longest countdown this alarm shows.
    const bool counting = alarm() && alarm()->AutoDismiss;
    // The strip always holds both buttons whole.
    const int buttonsWidth = snoozeWidth() + ButtonGap + TextColumnWidth - BT_OK->x();
    outerWidth = qMax(outerWidth, CountdownLeft + buttonsWidth + frame.width());
    if (counting) {
        const int rightOfCountdown = buttonsWidth + CountdownGap;
        outerWidth = qMax(outerWidth, CountdownLeft + countdownWidth(LB_AutodismissTime, countdownSeconds)
                                          + rightOfCountdown + frame.width());
    }
    int outerHeight = qMax(picture.height() + aroundHeight, MinimumHeight);

    // The window is also tall enough for the whole message: sized to a small
    // picture (or none) alone, the time and next-alarm rows leave the message
    // no room at all, and a pop-up that hides its message is no use.
    if (!MessageLB->text().isEmpty()) {
        const int messageHeight = MessageLB->heightForWidth(column - 2 * TextBorder);
        const int textHeight = 2 * TextRowHeight + 2 * TextBorder + qMax(0, messageHeight) + BottomStripHeight
                               + frame.height();
        outerHeight = qMax(outerHeight, textHeight);
    }

    if (area.isValid()) {
        outerWidth = qMin(outerWidth, area.width());
        outerHeight = qMin(outerHeight, area.height());
    }
    // WORKAROUND: a scroll area that once showed its scroll bar (the window
    // was smaller, or a longer message came before) measures the message at
    // the width the bar leaves, and so keeps the bar even where the message
    // now fits. It is sized without the bar and then asked again.
    m_messageScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFixedSize(outerWidth - frame.width(), outerHeight - frame.height());
    layout()->activate();
    m_messageScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    if (area.isValid()) {
        setFramePosition({area.x() + (area.width() - outerWidth) / 2,
                          area.y() + (area.height() - outerHeight) / 2});
    }
    return picture;
}

void TAlarm_Form::announce()
{
    // A screen reader reads an alert's texts when it opens; the description
    // carries them all, in the order they are shown.
    QStringList texts;
    for (const QLabel *line : {TimeLB, MessageLB, NextLB}) {
        if (!line->text().isEmpty())
            texts << line->text();
    }
    setAccessibleDescription(texts.join(QLatin1Char('\n')));
    QAccessibleEvent alert(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

void TAlarm_Form::FormHide()
{
    if (TM_DismissTimer)
        TM_DismissTimer->stop();
    // However the pop-up closed, its notification has nothing left to say.
    m_checkInFront = false;
    if (m_notified && m_notification)
        m_notification->withdraw();
    m_notified = false;
    if (m_filteringKeys) {
        qApp->removeEventFilter(this);
        m_filteringKeys = false;
    }
    forgetKeys();
}

void TAlarm_Form::forgetKeys()
{
    m_keysPressedHere.clear();
    m_keysReleasedHere.clear();
}

void TAlarm_Form::TM_DismissTimerTimer()
{
    // The foreground is taken back from other windows, but not from someone
    // typing in one: their keys would land in the pop-up.
    takeKeyboardAfterPause();
    if (m_settings && m_settings->agressive() && !m_waitsForPause
        && Foreground::current() != Foreground::idOf(this) && !userIsBusy()) {
        Foreground::activate(this);
    }

    // For a second after showing the buttons took no key and no click, so
    // that a key or a click meant for another window cannot dismiss the alarm
    // unseen; from now on Enter, Space, the mnemonics and the mouse press
    // them. The second is counted by the program's clock; one set back while
    // the pop-up is shown counts it again from the new time, rather than
    // holding the buttons dead for as long as it went back.
    if (!m_buttonsLive) {
        const QDateTime now = Clock::currentDateTime();
        if (now < m_shownAt)
            m_shownAt = now;
        if (m_shownAt.msecsTo(now) >= ButtonsDeadTime) {
            m_buttonsLive = true;
            BT_OK->setEnabled(true);
            BT_Snooze->setEnabled(true);
            BT_OK->setFocus(Qt::OtherFocusReason);
        }
    }

    // A second after showing the window manager has had time to give the
    // pop-up the focus; where it has not, something keeps the pop-up from
    // the user's eyes.
    if (m_buttonsLive && m_checkInFront) {
        m_checkInFront = false;
        if (Foreground::current() != Foreground::idOf(this))
            notify();
    }

    const TAlarmSetting *shown = alarm();
    if (!shown || !shown->AutoDismiss)
        return;

    const qint64 remaining = std::llround((DismissAt - DateTime::Now()) * DateTime::MSecsPerDay);
    if (remaining <= 0) {
        BT_OKClick();
        return;
    }
    LB_AutodismissTime->setText(countdownText(remaining));
    placeBottomStrip();
}

QString TAlarm_Form::countdownText(qint64 remainingMSecs)
{
    // Whole seconds, the milliseconds dropped. A countdown of an hour or more
    // (only a hand-edited settings file gives one) shows its whole minutes.
    const qint64 seconds = remainingMSecs / 1000;
    const int minutes = int(seconds / 60);
    if (minutes > 0)
        return Format(tr("Auto Dismiss in %d:%2.2d"), {minutes, int(seconds % 60)});
    return Format(tr("Auto Dismiss in %d"), {int(seconds)});
}

void TAlarm_Form::BT_OKClick()
{
    TM_DismissTimer->stop();
    accept();
}

void TAlarm_Form::BT_SnoozeClick()
{
    TM_DismissTimer->stop();
    done(SnoozeResult);
}

int TAlarm_Form::snoozeWidth() const
{
    // As wide as OK, or as its text needs in the face drawn.
    return qMax(BT_OK->width(), BT_Snooze->sizeHint().width());
}

void TAlarm_Form::keyPressEvent(QKeyEvent *event)
{
    // The pop-up has no cancel button, so Escape does not close it: a key
    // pressed by someone typing elsewhere must not dismiss an alarm unseen.
    // It silences the alarm's sound, which leaves the alarm to be answered.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        Sound::stop();
        event->accept();
        return;
    }
    TForm::keyPressEvent(event);
}

bool TAlarm_Form::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_bottomStrip && event->type() == QEvent::Resize)
        placeBottomStrip();

    // While it is shown the pop-up filters the application's events, and
    // judges here every key meant for itself or its controls. A key reaches
    // them by several roads: a shortcut override sent to the focused control
    // before the shortcut map presses a button by its mnemonic, then the
    // press at the focused control, which passes it up to its parents (OK
    // takes Space and Enter, the pop-up Escape), then the release, which is
    // what clicks a button held down by Space. The application's filter sees
    // each of them before any control or shortcut acts on it, so one rule
    // here covers all of them, whichever control has the focus; filters on
    // the buttons alone would miss a mnemonic typed while another control
    // has the focus, and the keys the pop-up takes itself.
    const QEvent::Type type = event->type();
    const bool isKey = type == QEvent::ShortcutOverride || type == QEvent::KeyPress || type == QEvent::KeyRelease;
    // Every key any of the program's windows gets counts as typing, also
    // one the pop-up swallows.
    if (isKey && m_filteringKeys)
        noteKeyEvent(static_cast<const QKeyEvent *>(event));
    if (isKey && m_filteringKeys && isOwnWidget(watched) && swallowsKey(static_cast<QKeyEvent *>(event))) {
        // Accepted: an overridden shortcut is then not looked up, and a press
        // or release goes no further up the parents.
        event->accept();
        return true;
    }
    return TForm::eventFilter(watched, event);
}

void TAlarm_Form::noteKeyEvent(const QKeyEvent *event)
{
    // One key event comes here several times: as the shortcut override that
    // goes first, as the press at the window and at each control it passes
    // on its way up. All of them carry the window system's time stamp.
    const KeyEventIdentity identity{event->type() == QEvent::KeyRelease, keyIdentity(event), event->timestamp()};
    if (identity == m_lastKeyEvent)
        return;
    m_lastKeyEvent = identity;
    m_keyEventAt = Clock::currentDateTime();
    m_typedBeforeAt = m_lastTypedAt;
    // Alt before a mnemonic, Shift, and Tab on the way to Snooze are how a
    // user who answers the pop-up reaches its buttons: they are no typing
    // for the key after them to wait on.
    switch (event->key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        break;
    default:
        m_lastTypedAt = m_keyEventAt;
        break;
    }
}

bool TAlarm_Form::isOwnWidget(const QObject *object) const
{
    if (!object || !object->isWidgetType())
        return false;
    const auto *widget = static_cast<const QWidget *>(object);
    return widget == this || isAncestorOf(widget);
}

bool TAlarm_Form::swallowsKey(const QKeyEvent *event)
{
    // Called for every parent a key event passes on its way up, so the same
    // event must get the same answer each time: a release is struck off the
    // keys pressed here only when the next press comes, by when it has gone
    // all the way up.
    const quint64 key = keyIdentity(event);
    if (event->type() == QEvent::KeyRelease) {
        // A release clicks a button that its press held down: only the
        // release of a press let through here may reach one.
        if (!m_keysPressedHere.contains(key))
            return true;
        if (!event->isAutoRepeat())
            m_keysReleasedHere.insert(key);
        return false;
    }
    m_keysPressedHere.subtract(m_keysReleasedHere);
    m_keysReleasedHere.clear();
    // A press in the first second is typing meant for another window.
    if (!m_buttonsLive)
        return true;
    // So is one that follows typing (a key, a release, a key the pop-up
    // swallowed, the user's last input elsewhere as it appeared) within a
    // second: the user is typing on and has not seen the pop-up. The clock
    // set back in between counts as no pause.
    if (m_typedBeforeAt.isValid()) {
        const qint64 pause = m_typedBeforeAt.msecsTo(m_keyEventAt);
        if (pause < TypingPause)
            return true;
    }
    // A repeat of a key held down since before the pop-up took keys (or
    // since before it appeared) is the same stray key, however late it comes.
    if (event->isAutoRepeat())
        return !m_keysPressedHere.contains(key);
    m_keysPressedHere.insert(key);
    return false;
}

void TAlarm_Form::placeBottomStrip()
{
    const int width = m_bottomStrip->width();
    m_buttonPanel->setGeometry(width - TextColumnWidth, 0, TextColumnWidth, BottomStripHeight);
    const int snoozeLeft = m_buttonPanel->x() + BT_OK->x() - ButtonGap - snoozeWidth();
    BT_Snooze->setGeometry(snoozeLeft, BT_OK->y(), snoozeWidth(), BT_OK->height());
    // The countdown may run on up to the Snooze button, never under it;
    // fitToContents made the window wide enough for it.
    const int textRight = snoozeLeft - CountdownGap;
    LB_AutodismissTime->setGeometry(CountdownLeft, CountdownTop, qMax(0, textRight - CountdownLeft),
                                    qMin(LB_AutodismissTime->sizeHint().height(), BottomStripHeight - CountdownTop));
}
