#include "Startup.h"

#include "AlarmForm.h"
#include "DesktopHoldSources.h"
#include "MainForm.h"
#include "ProgramName.h"

#include "about/AboutBox.h"
#include "desktop/Application.h"
#include "desktop/ContrastStyle.h"
#include "desktop/ErrorReportingApplication.h"
#include "desktop/FreedesktopNotification.h"
#include "platform/Clock.h"
#include "platform/DateTime.h"
#include "platform/DateTimeFormat.h"
#include "platform/IniFile.h"
#include "desktop/MessageBox.h"
#include "desktop/SessionBus.h"
#include "desktop/SingleInstance.h"
#include "desktop/TerminationSignals.h"
#include "desktop/Translations.h"
#include "desktop/WindowSystem.h"
#include "prefs/KwIniFile.h"
#include "settings/Settings.h"

#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <optional>

namespace {

// The program's own icon, as installed with it. Desktops that show the icon
// of the program's desktop entry take it from the icon theme, so looking it
// up in the theme here would only read the theme's folders at every start.
// The sizes are those window managers show a window's icon at: the window
// system is sent every one, so larger ones would only cost memory. Each is
// read as the PNG it is: a reader left to guess loads every image plugin
// there is.
QIcon programIcon()
{
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64}) {
        QImageReader reader(QStringLiteral(":/icons/restiq-alarm-%1.png").arg(size), "png");
        reader.setAutoDetectImageFormat(false);
        icon.addPixmap(QPixmap::fromImage(reader.read()));
    }
    return icon;
}

// What is settled before the application object exists. Both
// SessionBus and WindowSystem are read while it is made: no part of Qt may
// start a session bus of its own, and on a Wayland session with XWayland the
// windows go through X11, where they can be placed and raised.
void prepareBeforeApplication(int argc, char *argv[])
{
    // The program's own date and time formats, in place before any window
    // exists: the pop-up's "It is now" line, for one, relies on them.
    applyProgramDateTimeDefaults();
    SessionBus::keepFromStarting();
    WindowSystem::chooseDefault(argc, argv);
}

// The program runs on, but never writes the settings file: it cannot own
// it, and another program may. Said once on standard error and for as long
// as it runs in the clock window's title.
void runWithoutWriting(const QString &settingsPath, const QString &why)
{
    TIniFile::holdBackWrites(settingsPath);
    std::fprintf(stderr, "%s\n",
                 qPrintable(QCoreApplication::translate(
                                "Startup", "%1 does not save its settings to %2 while it runs: %3.")
                                .arg(programName(), settingsPath, why)));
    Application::instance().setTitleNote(QCoreApplication::translate("Startup", "settings not saved"));
}

// One program per user and settings file: two would each write the file at
// their end, and the last to end would undo what the user changed in the
// other. A second start brings the running program forward instead. Gives
// the status to end with when this start ends here.
std::optional<int> claimSettingsFile(SingleInstance &singleInstance, const QString &settingsPath)
{
    // On Wayland the running program needs this start's activation token
    // (from the launcher that asked for startup notification) to bring its
    // window forward.
    singleInstance.setActivationToken(qEnvironmentVariable("XDG_ACTIVATION_TOKEN"));
    switch (singleInstance.claim()) {
    case SingleInstance::Claim::First:
        break;
    case SingleInstance::Claim::HandedOver:
        return 0;
    case SingleInstance::Claim::Unanswered:
        std::fprintf(stderr, "%s\n",
                     qPrintable(QCoreApplication::translate(
                                    "Startup", "%1 is already running for %2, but does not answer.")
                                    .arg(programName(), settingsPath)));
        return 1;
    case SingleInstance::Claim::WithoutLock:
        runWithoutWriting(settingsPath, QCoreApplication::translate("Startup", "its lock %1 cannot be taken (%2)")
                                            .arg(singleInstance.lockPath(), singleInstance.lockProblem()));
        break;
    }
    // Another program took over a lock file that replaced this one's.
    QObject::connect(&singleInstance, &SingleInstance::lockLost, qApp, [settingsPath] {
        runWithoutWriting(settingsPath, QCoreApplication::translate("Startup", "another program took over its lock"));
    });
    // A save killed just as its new file was to replace the old one leaves
    // that file beside the settings file for good. Only the lock's holder
    // clears such files away: without the lock, another program's save
    // could be under way.
    if (singleInstance.holdsLock())
        TIniFile::removeLeftoverSaves(settingsPath);
    return std::nullopt;
}

// The program's windows and what they share, made in this order and
// destroyed in the reverse one, so that the settings are written last.
struct ProgramWindows
{
    std::unique_ptr<TMain_Form> mainForm;
    // What the desktop says about the user's moment (a full-screen window,
    // silenced notifications, a locked screen, time away) is asked by the
    // engine as long as the dialog that holds it lives: made before it, it
    // goes after it.
    std::unique_ptr<DesktopHoldSources> holdSources;
    std::unique_ptr<TSettings> settings;
    std::unique_ptr<TAlarm_Form> alarmForm;
    std::unique_ptr<TFR_AboutBox> aboutBox;

    void make(TDateTime startedAt, qint64 startedElapsed)
    {
        mainForm = std::make_unique<TMain_Form>();
        QObject::connect(mainForm.get(), &TMain_Form::closed, qApp, [] { QCoreApplication::exit(0); });
        Application::instance().setMainWindow(mainForm.get());
        Application::instance().setTitle(programName());

        holdSources = std::make_unique<DesktopHoldSources>();
        settings = std::make_unique<TSettings>(mainForm->Kw_IniFile);
        settings->setAttribute(Qt::WA_QuitOnClose, false);
        settings->engine().watchFrom(startedAt, startedElapsed);
        holdSources->attachTo(settings->engine());
        mainForm->setSettings(settings.get());

        // The pop-up and the About box are made when first wanted.
        mainForm->setAlarmFormMaker([this]() -> TAlarm_Form * {
            alarmForm = std::make_unique<TAlarm_Form>(settings.get());
            // Owned by the pop-up, which withdraws what it notified before
            // the notifications go.
            alarmForm->setNotification(new FreedesktopNotification(
                {programName(), QStringLiteral("restiq-alarm"), QStringLiteral(RESTIQ_APP_ID)}, QString(),
                alarmForm.get()));
            // The pop-up leaves the keyboard to someone typing elsewhere.
            alarmForm->setDesktopIdleTime([this] { return holdSources->idleMSecs(); });
            return alarmForm.get();
        });
        mainForm->setAboutBoxMaker([this]() -> TForm * {
            aboutBox = std::make_unique<TFR_AboutBox>();
            aboutBox->setAttribute(Qt::WA_QuitOnClose, false);
            return aboutBox.get();
        });
    }

    // The dialog writes the alarms and options before the clock window,
    // which owns the settings file, goes away. What another program changed
    // in the file meanwhile is kept.
    void destroy()
    {
        mainForm->reloadIfChangedElsewhere();
        aboutBox.reset();
        alarmForm.reset();
        settings.reset();
        holdSources.reset();
        mainForm.reset();
    }
};

} // namespace

int runRestiqAlarm(int argc, char *argv[])
{
    // Alarms that fall due from now on fire, however long the start takes.
    const TDateTime startedAt = DateTime::Now();
    const qint64 startedElapsed = Clock::elapsedMSecs();
    prepareBeforeApplication(argc, argv);

    // A program error raised inside any handler is shown in the error box
    // and the program goes on; the event loop never sees an exception.
    ErrorReportingApplication app(argc, argv);
    // Check boxes and radio buttons that stay visible in a dark colour
    // scheme from the desktop.
    ContrastStyle::install();
    // The user's language for every text from here on, the first message
    // included; the date-time formats set above stay as they are.
    Translations::install(app);

    // Until the settings have been loaded there is nothing to save, and
    // start-up may be blocked in a read that only a signal can end: a
    // termination signal ends the program at once, writing nothing.
    TerminationSignals terminationSignals;
    terminationSignals.setHandling(TerminationSignals::Handling::EndAtOnce);

    // The guard outlives the windows, whose destruction writes the file.
    const QString settingsPath = TIniFile::ResolvePath(settingsFileName());
    // Only the very first start has no settings file yet; the file is
    // written at its end, so the welcome below comes once.
    const bool firstStart = !QFileInfo::exists(settingsPath);
    // The lock lies beside the settings file: on a new account the
    // configuration folder is made now rather than at the first save.
    QDir().mkpath(QFileInfo(settingsPath).absolutePath());
    SingleInstance singleInstance(settingsPath);
    if (const std::optional<int> status = claimSettingsFile(singleInstance, settingsPath))
        return *status;

    // The program ends by Exit, by closing the clock window or by the
    // session, never because the last visible window closed: while the clock
    // window sits in the tray, closing a message box, the pop-up or the
    // preferences dialog would otherwise end it.
    app.setQuitOnLastWindowClosed(false);
    Application::instance().setWindowIconMaker(programIcon);
    QGuiApplication::setDesktopFileName(QStringLiteral(RESTIQ_APP_ID));

    // Once the settings are loaded, a desktop session or a terminal ending
    // the program ends it the normal way, so the settings are written just
    // as when the user closes it; also while a message box waits at the end
    // of start-up.
    ProgramWindows windows;
    QObject::connect(&terminationSignals, &TerminationSignals::terminationRequested, &app, [&windows] {
        // Nobody may be there to answer a box: a failure to write the
        // settings goes to standard error.
        MessageBox::setInteractive(false);
        if (windows.mainForm)
            windows.mainForm->close();
        // Also when a modal window is open or the clock window is hidden.
        QCoreApplication::exit(0);
    });
    windows.make(startedAt, startedElapsed);
    terminationSignals.setHandling(TerminationSignals::Handling::Deliver);

    // Another start of the program asks this one to come forward: the clock
    // window is restored when minimised, shown when hidden in the tray, and
    // the window the user last worked in (a dialog open over the clock,
    // say) becomes the active window, with the new start's activation token
    // where the window system asks for one.
    QObject::connect(&singleInstance, &SingleInstance::activationRequested, &app,
                     [](const QString &activationToken) {
                         Application::instance().restore();
                         Application::instance().bringToFront(activationToken);
                     });

    int result = 0;
    if (!terminationSignals.received()) {
        windows.mainForm->show();
        // The icon is read once the window is on its way to the screen.
        QTimer::singleShot(0, &app, [] { Application::instance().ensureWindowIcon(); });
        // The first alarm stays silent until it is edited: the newcomer is
        // shown where to change that, rather than a countdown that ends in
        // nothing.
        if (firstStart) {
            // Once the clock window's frame is known, so that the dialog is
            // centred with the frame it will get; where no frame is ever
            // told, after a few seconds.
            auto *welcome = new QTimer(windows.mainForm.get());
            welcome->setSingleShot(true);
            QObject::connect(welcome, &QTimer::timeout, welcome, [&windows, welcome] {
                welcome->deleteLater();
                windows.settings->showFirstStart();
            });
            QObject::connect(windows.mainForm.get(), &TMain_Form::framed, welcome, [welcome] { welcome->start(0); });
            welcome->start(3000);
        }
        result = app.exec();
    }
    // A start from now on waits until the settings are written, and then
    // reads them.
    singleInstance.stopListening();
    windows.destroy();
    return result;
}
