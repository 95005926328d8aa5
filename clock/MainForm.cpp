#include "MainForm.h"

#include "AlarmForm.h"
#include "DesignFont.h"
#include "ProgramName.h"

#include "alarm/AlarmEngine.h"
#include "alarm/AlarmSetting.h"
#include "desktop/Application.h"
#include "desktop/MessageBox.h"
#include "desktop/NotifyIcon.h"
#include "platform/Clock.h"
#include "platform/DataFiles.h"
#include "platform/DateTimeFormat.h"
#include "desktop/Foreground.h"
#include "desktop/Sound.h"
#include "desktop/WindowSystem.h"
#include "settings/Settings.h"
#include "tray/KwTrayIcon.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

namespace {

constexpr qint64 MSecsPerDay = 86400000;
constexpr qint64 MSecsPerHour = 3600000;

// How long after the moment a shown value changes the tick runs, so that a
// timer firing a millisecond early still sees the new value.
constexpr int TickMargin = 15;

QToolButton *speedButton(const QString &name, const QString &caption, const QString &hint,
                         const QRect &geometry, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(caption);
    button->setToolTip(hint);
    button->setAutoRaise(true);
    // Reached with Tab and pressed with Space, for those who work without a
    // mouse; a click does not leave a focus frame on the small window.
    button->setFocusPolicy(Qt::TabFocus);
    button->setGeometry(geometry);
    return button;
}

// The time of day of a date-time value in whole milliseconds.
qint64 msecsOfDay(TDateTime value)
{
    return DateTime::toQDateTime(value).time().msecsSinceStartOfDay();
}

} // namespace

TMain_Form::TMain_Form(QWidget *parent)
    : TForm(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                        | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                        | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("Main_Form"));
    setCaption(tr("Restiq"));
    setFont(designFont(QStringLiteral("Arial"), 9));

    PA_Controls = new QWidget(this);
    PA_Controls->setObjectName(QStringLiteral("PA_Controls"));
    PA_Controls->setGeometry(0, 0, 70, 49);

    IndicatorGB = new QGroupBox(PA_Controls);
    IndicatorGB->setObjectName(QStringLiteral("IndicatorGB"));
    IndicatorGB->setGeometry(0, 0, 70, 33);

    IndicatorLB = speedButton(QStringLiteral("IndicatorLB"), tr("None Due"), tr("Reset next alarm"),
                              QRect(3, 13, 64, 17), IndicatorGB);
    IndicatorLB->setFont(designFont(QStringLiteral("Arial Black"), 9));
    // The value alone does not say that pressing it puts off the next alarm.
    IndicatorLB->setAccessibleDescription(tr("Reset next alarm"));
    connect(IndicatorLB, &QToolButton::clicked, this, MessageBox::reportingErrors(this, &TMain_Form::Reset1Click));

    m_setupButton = speedButton(QStringLiteral("SpeedButton2"), tr("Setup"),
                                tr("Change Alarm settings and application options"),
                                QRect(1, 34, 33, 15), PA_Controls);
    connect(m_setupButton, &QToolButton::clicked, this, MessageBox::reportingErrors(this, &TMain_Form::Settings1Click));

    m_aboutButton = speedButton(QStringLiteral("SpeedButton3"), tr("About"), tr("About this software"),
                                QRect(36, 34, 33, 15), PA_Controls);
    connect(m_aboutButton, &QToolButton::clicked, this,
            MessageBox::reportingErrors(this, &TMain_Form::SpeedButton3Click));

    fitButtonsToTexts();

    createMenuAndTrayIcon();
    createPreferenceComponents();
    FormCreate();

    // A single-shot precise timer, re-armed by every tick for the moment the
    // shown value next changes: a plain 1000 ms timer drifts and sometimes
    // fires early, so the seconds it shows would now and then repeat or skip.
    TM_Clock = new QTimer(this);
    TM_Clock->setObjectName(QStringLiteral("TM_Clock"));
    TM_Clock->setTimerType(Qt::PreciseTimer);
    TM_Clock->setSingleShot(true);
    connect(TM_Clock, &QTimer::timeout, this, MessageBox::reportingErrors(this, &TMain_Form::TM_ClockTimer));
    armClockTimer();

    m_saveTimer = new QTimer(this);
    m_saveTimer->setSingleShot(true);
    m_saveTimer->setInterval(SaveDelayMSecs);
    connect(m_saveTimer, &QTimer::timeout, this, &TMain_Form::saveSettings);
}

TMain_Form::~TMain_Form()
{
    FormDestroy();
}

// Setup and About keep their designed width of 33 pixels unless a text needs
// more (a translation, a larger stored font): both then widen alike, and the
// value above and the window with them, so that no word is cut.
void TMain_Form::fitButtonsToTexts()
{
    if (!m_setupButton || !m_aboutButton)
        return;
    constexpr int DesignedButtonWidth = 33;
    constexpr int TextMargin = 4;
    int buttonWidth = DesignedButtonWidth;
    for (const QToolButton *button : {m_setupButton, m_aboutButton}) {
        const int textWidth = button->fontMetrics().size(Qt::TextShowMnemonic, button->text()).width();
        buttonWidth = qMax(buttonWidth, textWidth + TextMargin);
    }
    const int width = 2 * buttonWidth + 4;
    PA_Controls->resize(width, PA_Controls->height());
    IndicatorGB->resize(width, IndicatorGB->height());
    IndicatorLB->resize(width - 6, IndicatorLB->height());
    m_setupButton->setGeometry(1, 34, buttonWidth, 15);
    m_aboutButton->setGeometry(buttonWidth + 3, 34, buttonWidth, 15);
    // The window is its control panel and nothing more.
    setFixedSize(PA_Controls->size());
}

void TMain_Form::createMenuAndTrayIcon()
{
    MN_Main = new QMenu(this);
    MN_Main->setObjectName(QStringLiteral("MN_Main"));
    const auto addItem = [this](const char *name, const QString &caption, void (TMain_Form::*handler)()) {
        QAction *item = MN_Main->addAction(caption);
        item->setObjectName(QLatin1String(name));
        connect(item, &QAction::triggered, this, MessageBox::reportingErrors(this, handler));
        return item;
    };
    minimizeAction = addItem("Minimize1", tr("&Minimize"), &TMain_Form::Minimize1Click);
    restoreAction = addItem("ReStore1", tr("&Restore"), &TMain_Form::ReStore1Click);
    restoreAction->setEnabled(false);
    MN_Main->addSeparator()->setObjectName(QStringLiteral("N2"));
    resetAction = addItem("Reset1", tr("Re&set Alarm"), &TMain_Form::Reset1Click);
    MN_Pause = MN_Main->addMenu(tr("Pa&use Alarms"));
    MN_Pause->setObjectName(QStringLiteral("MN_Pause"));
    MN_Pause->menuAction()->setObjectName(QStringLiteral("Pause1"));
    const struct
    {
        const char *name;
        const char *caption;
        AlarmPause::Length length;
    } pauseLengths[] = {
        // Each length has a key of its own: "1" would be both 15 minutes'
        // and 1 hour's.
        {"Pause15Minutes", QT_TR_NOOP("1&5 minutes"), AlarmPause::FifteenMinutes},
        {"Pause30Minutes", QT_TR_NOOP("&30 minutes"), AlarmPause::ThirtyMinutes},
        {"Pause1Hour", QT_TR_NOOP("&1 hour"), AlarmPause::OneHour},
        {"Pause2Hours", QT_TR_NOOP("&2 hours"), AlarmPause::TwoHours},
        {"PauseUntilTomorrow", QT_TR_NOOP("Until &tomorrow"), AlarmPause::UntilTomorrow},
    };
    for (const auto &pauseLength : pauseLengths) {
        QAction *item = MN_Pause->addAction(tr(pauseLength.caption));
        item->setObjectName(QLatin1String(pauseLength.name));
        const AlarmPause::Length length = pauseLength.length;
        connect(item, &QAction::triggered, this,
                MessageBox::reportingErrors([this, length] { PauseAlarms(length); }));
    }
    MN_Pause->addSeparator();
    resumeAction = MN_Pause->addAction(tr("&Resume Alarms"));
    resumeAction->setObjectName(QStringLiteral("Resume1"));
    resumeAction->setEnabled(false);
    connect(resumeAction, &QAction::triggered, this, MessageBox::reportingErrors(this, &TMain_Form::Resume1Click));
    preferencesAction = addItem("Settings1", tr("&Preferences"), &TMain_Form::Settings1Click);
    // The About button's box: an item that did nothing would only puzzle.
    aboutAction = addItem("About1", tr("&About"), &TMain_Form::SpeedButton3Click);
    MN_Main->addSeparator()->setObjectName(QStringLiteral("N1"));
    exitAction = addItem("Exit1", tr("E&xit"), &TMain_Form::Exit1Click);

    // The main window is its parent: an icon owned by the application object
    // outlived the window system's connection at exit.
    TI_Icon = new TKwTrayIcon(this);
    TI_Icon->setObjectName(QStringLiteral("TI_Icon"));
    m_trayIcon = QApplication::windowIcon();
    TI_Icon->setIcon(m_trayIcon);
    TI_Icon->setHint(programName());
    TI_Icon->setPopUpMenu(MN_Main);
    TI_Icon->setOnDblClick([this](QObject *) { MessageBox::reportErrors([this] { ReStore1Click(); }); });
    // StatusNotifierItem hosts send one click where XEmbed trays send two.
    TI_Icon->setOnClick([this](QObject *) {
        if (TKwTrayIcon::activatesOnClick())
            MessageBox::reportErrors([this] { ReStore1Click(); });
    });
}

void TMain_Form::setSettings(TSettings *settings)
{
    if (m_settings)
        m_settings->disconnect(this);
    m_settings = settings;
    if (m_settings)
        connect(m_settings, &TSettings::changedByUser, this, &TMain_Form::saveSoon);
    keepAsideIfNoSettings();
    // Both windows have read the file by now: what it holds is the program's.
    rememberFileState();
}

AlarmEngine *TMain_Form::engine() const
{
    return m_settings ? &m_settings->engine() : nullptr;
}

bool TMain_Form::isPaused() const
{
    return engine() && engine()->isPaused();
}

TDateTime TMain_Form::pausedUntil() const
{
    return engine() ? engine()->pausedUntil() : 0;
}

std::optional<HoldReason> TMain_Form::heldBy() const
{
    if (!engine() || isPaused())
        return std::nullopt;
    return engine()->heldBy();
}

QString TMain_Form::heldText(HoldReason reason)
{
    switch (reason) {
    case HoldReason::FullScreen:
        return tr("Held: full screen");
    case HoldReason::DoNotDisturb:
        return tr("Held: do not disturb");
    case HoldReason::ScreenLocked:
        return tr("Held: screen locked");
    }
    return QString();
}

void TMain_Form::setAlarmForm(TAlarm_Form *alarmForm)
{
    m_alarmForm = alarmForm;
}

void TMain_Form::setAlarmFormMaker(std::function<TAlarm_Form *()> makeAlarmForm)
{
    m_makeAlarmForm = std::move(makeAlarmForm);
}

void TMain_Form::setAboutBox(TForm *aboutBox)
{
    m_aboutBox = aboutBox;
}

void TMain_Form::setAboutBoxMaker(std::function<TForm *()> makeAboutBox)
{
    m_makeAboutBox = std::move(makeAboutBox);
}

int TMain_Form::windowCaptionMode() const
{
    return m_settings ? m_settings->windowCaptionMode() : -1;
}

int TMain_Form::taskbarCaptionMode() const
{
    return m_settings ? m_settings->taskbarCaptionMode() : -1;
}

QString TMain_Form::CaptionText(int mode) const
{
    const TAlarmSetting *next = m_settings ? m_settings->nextAlarm() : nullptr;
    // While paused, the next alarm's time and the time left say so instead:
    // no alarm comes before the pause ends.
    if ((mode == 2 || mode == 3) && isPaused())
        return tr("Paused");
    // An alarm that fell due waits for the desktop: its time has passed, and
    // the time left would say nothing.
    if ((mode == 2 || mode == 3) && heldBy())
        return tr("Held");
    switch (mode) {
    case 0:
        return programName();
    case 1:
        return FormatDateTime(clockTimePattern(), DateTime::Time());
    case 2:
        return next ? FormatDateTime(clockTimePattern(), next->dueAt()) : tr("None Due");
    case 3:
        return next ? remainingText() : tr("No Alarm Due");
    default:
        return QString();
    }
}

QString TMain_Form::CaptionTitle(int mode)
{
    switch (mode) {
    case 0:
        return tr("Title");
    case 1:
        return tr("Time");
    case 2:
        return tr("Next Alarm");
    case 3:
        return tr("Remaining");
    default:
        return QString();
    }
}

// What the taskbar and the tray tip show while the alarms are paused.
QString TMain_Form::pausedUntilText() const
{
    return tr("Paused until %1").arg(FormatDateTime(clockTimePattern(), pausedUntil()));
}

QString TMain_Form::remainingText() const
{
    // The time from now to the next alarm's time of day, wrapped into one day:
    // whole days ahead are not shown. Counting in whole milliseconds keeps an
    // exact hour from reading as a hair less than one.
    const QDateTime now = Clock::currentDateTime();
    const QDateTime due = DateTime::toQDateTime(m_settings->nextAlarm()->dueAt());
    qint64 remaining = 0;
    // An alarm that is already due (the tick that fires it comes just after
    // that moment) is due now, not in almost a day.
    if (due > now) {
        remaining = (due.time().msecsSinceStartOfDay() - now.time().msecsSinceStartOfDay()) % MSecsPerDay;
        if (remaining < 0)
            remaining += MSecsPerDay;
    }
    const TDateTime value = double(remaining) / DateTime::MSecsPerDay;
    return FormatDateTime(remaining < MSecsPerHour ? QStringLiteral("n:ss") : QStringLiteral("h:nn:ss"), value);
}

void TMain_Form::TM_ClockTimer()
{
    // What fell due since the last tick waits to fire; NextAlarm is chosen
    // with the same reading of the clock. Through the dialog, which keeps an
    // open list and the line under it current at each tick.
    AlarmEngine *alarms = engine();
    if (m_settings)
        m_settings->FindNextAlarm();

    // A pause that has run out ends here, also after the computer slept
    // through its end.
    const bool paused = isPaused();
    const std::optional<HoldReason> held = heldBy();
    if (paused != m_showsPause || held != m_showsHold)
        showPauseState();
    else
        showTrayTip();

    const int windowMode = windowCaptionMode();
    IndicatorLB->setText(CaptionText(windowMode));
    IndicatorGB->setTitle(CaptionTitle(windowMode));
    updateIndicatorAccessibleName();
    const int taskbarMode = taskbarCaptionMode();
    if (paused && !CaptionTitle(taskbarMode).isEmpty())
        Application::instance().setTitle(pausedUntilText());
    else if (held && !CaptionTitle(taskbarMode).isEmpty())
        Application::instance().setTitle(heldText(*held));
    else
        Application::instance().setTitle(CaptionText(taskbarMode));

    // One firing a tick: the next one that waits opens at the next tick,
    // a second after this one's pop-up closed.
    if (TAlarmSetting *due = alarms ? alarms->openFiring() : nullptr) {
        // The clock stands still from the firing until the sound has started
        // and the pop-up has closed, so the pop-up's own loop runs no tick.
        TM_Clock->stop();
        if (due->PlaySound)
            PlayAlarmSound();
        if (due->ShowDialog)
            ShowAlarmPopup();
        else
            alarms->closeFiring(AlarmEngine::Closed::Dismissed);
    }
    armClockTimer();
}

void TMain_Form::armClockTimer()
{
    // The time left until the next alarm changes its seconds at the next
    // alarm's own fraction of a second; everything else at the whole second.
    // Ticking just after that moment shows every second exactly once, and
    // fires a due alarm as soon as it is due.
    qint64 phase = 0;
    if (m_settings && m_settings->nextAlarm()
        && (windowCaptionMode() == 3 || taskbarCaptionMode() == 3)) {
        phase = msecsOfDay(m_settings->nextAlarm()->dueAt()) % 1000;
    }
    const qint64 now = Clock::currentDateTime().time().msecsSinceStartOfDay();
    const qint64 delay = ((phase + TickMargin - now) % 1000 + 1000) % 1000;
    TM_Clock->start(delay == 0 ? 1000 : int(delay));
}

void TMain_Form::Reset1Click()
{
    if (AlarmEngine *alarms = engine())
        alarms->resetNextAlarm();
}

void TMain_Form::PlayAlarmSound()
{
    const TAlarmSetting *next = m_settings ? m_settings->nextAlarm() : nullptr;
    if (!next)
        return;
    // A sound that cannot play leaves the alarm silent; the sound layer says
    // why on standard error.
    const QString path = DataFiles::resolve(next->SoundFile);
    if (!path.isEmpty())
        Sound::playFile(path);
}

void TMain_Form::ShowAlarmPopup()
{
    if (!m_alarmForm && m_makeAlarmForm)
        m_alarmForm = m_makeAlarmForm();
    if (!m_alarmForm)
        return;

    const Foreground::WindowId previous = Foreground::current();
    // Someone typing in another window keeps the keyboard: the pop-up shows
    // on top and comes to the front once the typing pauses.
    if (m_settings && m_settings->alarmInFront() && !m_alarmForm->userIsBusy()) {
        Application::instance().bringToFront();
        if (QWidget *mainWindow = Application::instance().mainWindow())
            Foreground::activate(mainWindow);
    }

    // Returns however the pop-up was closed: OK, Enter, its close box or the
    // auto-dismiss all count alike; Snooze brings the alarm back once.
    const int result = m_alarmForm->exec();

    if (previous)
        Foreground::activate(previous);
    if (AlarmEngine *alarms = engine()) {
        alarms->closeFiring(result == TAlarm_Form::SnoozeResult ? AlarmEngine::Closed::Snoozed
                                                                : AlarmEngine::Closed::Dismissed);
    }
}

void TMain_Form::Settings1Click()
{
    if (!m_settings)
        return;
    // Open already beside the clock window (the first start opens it so):
    // it opens again as Setup always opens it, on its list and modal.
    if (m_settings->isVisible())
        m_settings->hide();
    m_settings->exec();
}

void TMain_Form::SpeedButton3Click()
{
    if (!m_aboutBox && m_makeAboutBox)
        m_aboutBox = m_makeAboutBox();
    if (m_aboutBox)
        m_aboutBox->exec();
}

void TMain_Form::Minimize1Click()
{
    // Qt 6.4 on Wayland itself never learns that the compositor minimised a
    // window, and reports the window back at once: the window would be hidden
    // for the tray and shown again. There the program takes it to the tray
    // itself; minimised while hidden, it comes back through restore() as
    // from any minimise.
    if (WindowSystem::isNativeWayland() && m_settings && m_settings->minimizeToTray()
        && TKwTrayIcon::isAvailable()) {
        hide();
    }
    Application::instance().minimize();
}

void TMain_Form::ReStore1Click()
{
    Application::instance().restore();
}

void TMain_Form::Exit1Click()
{
    close();
}

void TMain_Form::ApplicationMinimized()
{
    if (!m_settings || !m_settings->minimizeToTray())
        return;
    // Where the desktop has no notification area the icon could not be seen,
    // and a program without its taskbar button could not be brought back:
    // it stays minimised on the taskbar.
    if (!TKwTrayIcon::isAvailable())
        return;
    TI_Icon->setVisible(true);
    TI_Icon->setShowOnTaskbar(false);
    minimizeAction->setEnabled(false);
    restoreAction->setEnabled(true);
}

void TMain_Form::ApplicationRestored()
{
    TI_Icon->setVisible(false);
    TI_Icon->setShowOnTaskbar(true);
    minimizeAction->setEnabled(true);
    restoreAction->setEnabled(false);
}

void TMain_Form::PauseAlarms(AlarmPause::Length length)
{
    if (AlarmEngine *alarms = engine())
        alarms->pauseFor(length);
    showPauseState();
    showPauseAtOnce();
}

void TMain_Form::Resume1Click()
{
    if (AlarmEngine *alarms = engine())
        alarms->resume();
    showPauseState();
    showPauseAtOnce();
}

void TMain_Form::showPauseAtOnce()
{
    // The window and the title show the change now, not a second later. While
    // a pop-up is open (the tray menu still opens) the clock stands still and
    // its next tick shows it.
    if (TM_Clock && TM_Clock->isActive())
        TM_ClockTimer();
}

void TMain_Form::showPauseState()
{
    m_showsPause = isPaused();
    m_showsHold = heldBy();
    resumeAction->setEnabled(m_showsPause);
    TI_Icon->setIcon(m_showsPause ? TKwTrayIcon::greyed(m_trayIcon) : m_trayIcon);
    showTrayTip();
}

void TMain_Form::showTrayTip()
{
    TI_Icon->setHint(trayTip());
}

QString TMain_Form::trayTip() const
{
    // No alarm comes before a pause ends: it says all there is to say.
    if (isPaused())
        return pausedUntilText();
    const QString firstLine = programName() + QLatin1Char('\n');
    if (const std::optional<HoldReason> held = heldBy())
        return firstLine + heldText(*held);
    const TAlarmSetting *next = m_settings ? m_settings->nextAlarm() : nullptr;
    if (!next)
        return programName();

    // The time left in whole minutes, rounded up ("in 1 min" for the last
    // seconds): a tip that changed every second would be sent to the desktop
    // every second. A day or more ahead the day says more.
    const QDateTime now = Clock::currentDateTime();
    const QDateTime due = DateTime::toQDateTime(next->dueAt());
    const qint64 minutesLeft = (qMax<qint64>(0, now.msecsTo(due)) + 59999) / 60000;
    QString when;
    if (minutesLeft >= 24 * 60) {
        when = FormatDateTime(QStringLiteral("ddd ") + clockTimePattern(), next->dueAt());
    } else {
        const QString left = minutesLeft < 60
                                 ? tr("%1 min", "time left").arg(minutesLeft)
                                 : tr("%1 h %2 min", "time left").arg(minutesLeft / 60).arg(minutesLeft % 60);
        when = tr("%1, in %2", "next alarm's time, time left")
                   .arg(FormatDateTime(clockTimePattern(), next->dueAt()), left);
    }
    const QString withoutMessage = firstLine + tr("Next %1", "next alarm's time and time left").arg(when);
    const QString message = next->Message.simplified();
    if (message.isEmpty())
        return withoutMessage;
    // The notification area shows a short tip only: the message is cut to
    // what is left of it, and says that it was.
    const QString separator = QStringLiteral(": ");
    const int room = NotifyIcon::MaxTipLength - int(withoutMessage.size() + separator.size());
    if (room < 2)
        return withoutMessage;
    QString shownMessage = message;
    if (shownMessage.size() > room) {
        int length = room - 1;
        if (shownMessage.at(length - 1).isHighSurrogate())
            --length;
        shownMessage = shownMessage.left(length) + QChar(0x2026);
    }
    return withoutMessage + separator + shownMessage;
}

void TMain_Form::followWindowIcon()
{
    // The program's icon arrives just after the window is shown; the tray
    // icon, greyed during a pause, is made from it.
    if (windowIcon().cacheKey() == m_trayIcon.cacheKey())
        return;
    m_trayIcon = windowIcon();
    showPauseState();
}

void TMain_Form::updateIndicatorAccessibleName()
{
    // A screen reader reads the value with what it is ("Remaining: 4:59"),
    // and hears of each change through the name-change event that setting
    // a different name sends.
    const QString title = IndicatorGB->title();
    const QString value = IndicatorLB->text();
    const QString name = title.isEmpty() ? value : tr("%1: %2", "caption title: shown value").arg(title, value);
    if (IndicatorLB->accessibleName() != name)
        IndicatorLB->setAccessibleName(name);
}

void TMain_Form::openMenuFromKeyboard()
{
    // Under the control that has the focus, as the desktops place a menu
    // opened with the keyboard, with its first command ready for Enter.
    const QWidget *anchor = focusWidget() ? focusWidget() : this;
    MN_Main->popup(anchor->mapToGlobal(QPoint(0, anchor->height())));
    for (QAction *item : MN_Main->actions()) {
        if (item->isEnabled() && !item->isSeparator()) {
            MN_Main->setActiveAction(item);
            break;
        }
    }
}

void TMain_Form::contextMenuEvent(QContextMenuEvent *event)
{
    // On X11 the Menu key arrives both as a key press (which opened the menu
    // already) and as a context-menu request.
    if (MN_Main->isVisible()) {
        event->accept();
        return;
    }
    if (event->reason() == QContextMenuEvent::Keyboard) {
        openMenuFromKeyboard();
        event->accept();
        return;
    }
    // The indicator, the buttons and the group box leave the right click to
    // the window, so the menu opens wherever in the window it is made.
    MN_Main->popup(event->globalPos());
    event->accept();
}

void TMain_Form::closeEvent(QCloseEvent *event)
{
    TForm::closeEvent(event);
    if (event->isAccepted())
        Q_EMIT closed();
}

void TMain_Form::keyPressEvent(QKeyEvent *event)
{
    // A dialog closes on Escape; the clock window is the program's main
    // window, and a stray key must not end the program.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    // The menu key and Shift+F10 open the window's menu, as a right click does.
    if (event->key() == Qt::Key_Menu
        || (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier)) {
        openMenuFromKeyboard();
        event->accept();
        return;
    }
    TForm::keyPressEvent(event);
}
