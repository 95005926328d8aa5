#include "Startup.h"

#include "AlarmForm.h"
#include "MainForm.h"
#include "ProgramName.h"

#include "about/AboutBox.h"
#include "platform/Application.h"
#include "platform/DateTimeFormat.h"
#include "platform/MessageBox.h"
#include "platform/TerminationSignals.h"
#include "prefs/KwIniFile.h"
#include "settings/Settings.h"

#include <QApplication>
#include <QIcon>

#include <memory>

int runRestiqAlarm(int argc, char *argv[])
{
    // The program's own date and time formats, in place before any window
    // exists: the pop-up's "It is now" line, for one, relies on them.
    applyProgramDateTimeDefaults();

    QApplication app(argc, argv);
    // Only the clock window keeps the program running: the other windows are
    // dialogs, hidden between uses, and closing the clock window ends it.
    app.setQuitOnLastWindowClosed(true);
    // The desktop's theme may have the icon installed with the program; the
    // copy built into the program serves everywhere else.
    QIcon builtIn;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        builtIn.addFile(QStringLiteral(":/icons/restiq-alarm-%1.png").arg(size), QSize(size, size));
    app.setWindowIcon(QIcon::fromTheme(QStringLiteral("restiq-alarm"), builtIn));

    // A desktop session or a terminal ending the program ends it the normal
    // way, so the settings are written just as when the user closes it. The
    // handlers are in place before the first window: a signal that comes
    // while start-up waits on a message box ends the program the same way.
    std::unique_ptr<TMain_Form> mainForm;
    TerminationSignals terminationSignals;
    QObject::connect(&terminationSignals, &TerminationSignals::terminationRequested, &app, [&mainForm] {
        // Nobody may be there to answer a box: a failure to write the
        // settings goes to standard error.
        MessageBox::setInteractive(false);
        if (mainForm)
            mainForm->close();
        // Also when a modal window is open or the clock window is hidden.
        QCoreApplication::exit(0);
    });

    mainForm = std::make_unique<TMain_Form>();
    Application::instance().setMainWindow(mainForm.get());
    Application::instance().setTitle(programName());

    auto settings = std::make_unique<TSettings>(mainForm->Kw_IniFile);
    settings->setAttribute(Qt::WA_QuitOnClose, false);
    mainForm->setSettings(settings.get());

    auto alarmForm = std::make_unique<TAlarm_Form>(settings.get());
    mainForm->setAlarmForm(alarmForm.get());

    auto aboutBox = std::make_unique<TFR_AboutBox>();
    aboutBox->setAttribute(Qt::WA_QuitOnClose, false);
    mainForm->setAboutBox(aboutBox.get());

    int result = 0;
    if (!terminationSignals.received()) {
        mainForm->show();
        result = app.exec();
    }

    // The reverse order of creation: the dialog writes the alarms and options
    // before the clock window, which owns the settings file, goes away.
    aboutBox.reset();
    alarmForm.reset();
    settings.reset();
    mainForm.reset();
    return result;
}
