#pragma once

#include "platform/DateTime.h"
#include "desktop/Form.h"

#include <QDateTime>
#include <QPointer>
#include <QSet>

#include <functional>
#include <tuple>

class QFrame;
class QKeyEvent;
class QLabel;
class QPushButton;
class QScrollArea;
class QTimer;
class QWidget;
class DesktopNotification;
class TAlarmSetting;
class TSettings;

// The pop-up an alarm shows when it fires: the current time, the alarm's
// message and picture, when a repeating alarm comes back, and an OK button.
// With auto-dismiss set it counts down and closes itself.
//
// For its first second its buttons take no key and no click, and a key held
// down since before it appeared never reaches them: someone typing elsewhere
// as it opens must not dismiss the alarm unseen. Nor does a key pressed
// within a second of the key before it, so that someone who types on into
// the pop-up cannot dismiss it either; and where the user is typing as it
// appears, it shows on top without taking the keyboard, and takes it (with
// "Alarm In Front" or "Agressive") once the typing has paused for a second. However it is closed, the
// alarm's sound stops with it; Escape silences the sound and leaves it open.
//
// It shows the alarm that is NextAlarm of the preferences dialog at the moment
// it is shown, and reads the "Agressive" option at the moment of use.
//
// Where the pop-up may be hidden, a desktop notification goes with it: on
// Wayland itself (where a window cannot come forward from the background)
// as it is shown, and elsewhere when it is not the active window as its
// buttons come alive, a second after showing (a full-screen window in front,
// a window manager that keeps new windows from taking the focus). The
// notification's OK and Snooze act as the pop-up's own buttons, a click on
// it brings the pop-up forward, and it goes when the pop-up closes.
class TAlarm_Form : public TForm
{
    Q_OBJECT

public:
    explicit TAlarm_Form(TSettings *settings, QWidget *parent = nullptr);
    ~TAlarm_Form() override;

    // What exec() returns when the pop-up was closed by Snooze; every other
    // way of closing it counts alike.
    static constexpr int SnoozeResult = 2;

    // The moment at which the pop-up closes itself (date and time).
    TDateTime DismissAt = 0;

    QLabel *IM_Alarm = nullptr;
    QLabel *LB_AutodismissTime = nullptr;
    QPushButton *BT_OK = nullptr;
    // Beside OK: closes the pop-up, and the alarm comes back a few minutes
    // later, once.
    QPushButton *BT_Snooze = nullptr;
    QLabel *TimeLB = nullptr;
    QLabel *MessageLB = nullptr;
    QLabel *NextLB = nullptr;
    QTimer *TM_DismissTimer = nullptr;

    // The countdown line for a remaining time in milliseconds.
    static QString countdownText(qint64 remainingMSecs);

    // Where the notification goes; none by default. The pop-up does not own it.
    void setNotification(DesktopNotification *notification);

    // How long the user has not touched the keyboard or the mouse anywhere on
    // the desktop, in milliseconds, or -1 where the desktop does not say;
    // asked only while an alarm is about to show or waits for the keyboard.
    // Unset, only the keys the program itself sees count.
    void setDesktopIdleTime(std::function<qint64()> idleMSecs);
    // Whether the user is at the keyboard or the mouse: input in the last
    // second, anywhere the desktop or the program can tell. A pop-up that
    // appears meanwhile leaves the keyboard where it is.
    bool userIsBusy() const;

public Q_SLOTS:
    void TM_DismissTimerTimer();
    void BT_OKClick();
    void BT_SnoozeClick();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The constructor's parts, one for each area of the window.
    void createPicture();
    void createTextColumn();
    void createBottomStrip();
    void FormShow();
    void FormHide();
    // Whether a key event for the pop-up or one of its controls is kept from
    // them (see eventFilter); notes the keys let through.
    bool swallowsKey(const QKeyEvent *event);
    // Notes a key event as the window system delivered it, once each.
    void noteKeyEvent(const QKeyEvent *event);
    void takeKeyboardAfterPause();
    bool isOwnWidget(const QObject *object) const;
    void forgetKeys();
    // Tells assistive technology that the pop-up has opened, with its texts.
    void announce();
    const TAlarmSetting *alarm() const;
    // Sizes and places the window for the picture, the texts and the
    // countdown; gives the size the picture is to be drawn at when it had to
    // be shrunk to fit the screen, else its own.
    QSize fitToContents(const QSize &picture, qint64 countdownSeconds);
    void placeBottomStrip();
    int snoozeWidth() const;
    void notify();
    void notificationActionInvoked(const QString &key, const QString &activationToken);

    TSettings *m_settings;
    // The panels that place the controls (object names "Panel1" to "Panel6"
    // and "PN_bottom"): the framed picture on the left, the text column on the
    // right with its time, message and next-alarm rows, and the bottom strip
    // with the countdown and the OK button's panel.
    QFrame *m_pictureFrame = nullptr;
    QWidget *m_textColumn = nullptr;
    QWidget *m_timeRow = nullptr;
    QWidget *m_messageArea = nullptr;
    QWidget *m_nextAlarmRow = nullptr;
    QWidget *m_bottomStrip = nullptr;
    QWidget *m_buttonPanel = nullptr;
    // Holds MessageLB, which scrolls when the message is too long for the
    // free area of the screen.
    QScrollArea *m_messageScroll = nullptr;

    // When the pop-up was last shown, by the program's clock; the buttons
    // come alive at the first timer event a second or more after it.
    QDateTime m_shownAt;
    bool m_buttonsLive = false;
    // Keys whose fresh press the pop-up let through while it is shown: only
    // their repeats and releases reach its controls.
    QSet<quint64> m_keysPressedHere;
    // Of those, the ones released since the last press judged.
    QSet<quint64> m_keysReleasedHere;
    bool m_filteringKeys = false;
    // When the key event being judged came, and the last typing before it:
    // a key counts only a second or more after the typing before it. The
    // typing is every key event the program saw while the pop-up was shown
    // (modifiers and Tab aside), or the desktop's last input as it appeared.
    QDateTime m_keyEventAt;
    QDateTime m_typedBeforeAt;
    QDateTime m_lastTypedAt;
    // What tells the last key event from the next: a press or a release, the
    // key, the window system's time stamp.
    using KeyEventIdentity = std::tuple<bool, quint64, quint64>;
    KeyEventIdentity m_lastKeyEvent{};
    std::function<qint64()> m_desktopIdleMSecs;
    // Shown without the keyboard because the user was typing: takes it once
    // the typing pauses.
    bool m_waitsForPause = false;

    QPointer<DesktopNotification> m_notification;
    // Whether the notification is out for this showing, and whether the
    // pop-up still has to look whether it came forward.
    bool m_notified = false;
    bool m_checkInFront = false;
};
