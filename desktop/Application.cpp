#include "Application.h"

#include "Foreground.h"

#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QWidget>
#include <QWindow>

Application &Application::instance()
{
    static Application application;
    return application;
}

void Application::setMainWindow(QWidget *window)
{
    if (m_mainWindow == window)
        return;
    if (m_mainWindow)
        m_mainWindow->removeEventFilter(this);
    m_mainWindow = window;
    m_minimized = false;
    if (!window)
        return;

    window->installEventFilter(this);
    m_minimized = window->isMinimized();
    // A title set before the main window existed is shown on it now; otherwise
    // the window's own title is the application title until it is changed.
    if (m_title.isNull())
        m_title = window->windowTitle();
    else
        window->setWindowTitle(shownTitle());
    trackActiveWindow();
}

QWidget *Application::mainWindow() const
{
    return m_mainWindow;
}

QString Application::title() const
{
    return m_title;
}

void Application::setTitle(const QString &title)
{
    m_title = title;
    if (m_mainWindow && m_mainWindow->windowTitle() != shownTitle())
        m_mainWindow->setWindowTitle(shownTitle());
}

void Application::setTitleNote(const QString &note)
{
    m_titleNote = note;
    setTitle(m_title);
}

QString Application::shownTitle() const
{
    if (m_titleNote.isEmpty())
        return m_title;
    return QCoreApplication::translate("Application", "%1 (%2)", "the title, then a note that stays on it")
        .arg(m_title, m_titleNote);
}

void Application::setWindowIconMaker(std::function<QIcon()> makeIcon)
{
    m_makeWindowIcon = std::move(makeIcon);
}

void Application::ensureWindowIcon()
{
    if (!m_makeWindowIcon)
        return;
    // Taken first: setting the icon sends events, and a handler may ask again.
    const std::function<QIcon()> makeIcon = std::move(m_makeWindowIcon);
    m_makeWindowIcon = nullptr;
    QApplication::setWindowIcon(makeIcon());
}

void Application::minimize()
{
    if (!m_mainWindow || m_mainWindow->isMinimized())
        return;
    // On a hidden window the state is recorded and takes effect when it is
    // shown again; either way the widget reports the state change at once,
    // which the event filter turns into the minimised event.
    m_mainWindow->setWindowState(m_mainWindow->windowState() | Qt::WindowMinimized);
}

void Application::restore()
{
    QWidget *window = m_mainWindow;
    if (!window)
        return;
    if (!window->isMinimized() && window->isVisible())
        return;
    if (window->isMinimized()) {
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    } else if (m_minimized) {
        // Hidden for the tray, the window lost its minimised state to the
        // window manager (see eventFilter); the program still saw it minimised.
        m_minimized = false;
        Q_EMIT restored();
    }
    // The restored handler may already have shown the window again (taskbar
    // button back); a window hidden for the tray must come back in any case.
    if (!window->isVisible())
        window->show();
    window->raise();
    window->activateWindow();
}

bool Application::isMinimized() const
{
    return m_minimized;
}

void Application::bringToFront(const QString &activationToken)
{
    QWidget *target = QApplication::activeModalWidget();
    if (!target || !target->isVisible())
        target = m_lastActive;
    if (!target || !target->isVisible())
        target = m_mainWindow;
    if (!target || !target->isVisible())
        return;
    target->raise();
    Foreground::activate(target, activationToken);
}

void Application::processMessages()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void Application::setTaskbarButtonVisible(bool visible)
{
    if (!m_mainWindow)
        return;
    // Showing a window whose state is minimised maps it iconified: the
    // taskbar button comes back without the window popping up.
    if (visible)
        m_mainWindow->show();
    else
        m_mainWindow->hide();
}

bool Application::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_mainWindow && event->type() == QEvent::WindowStateChange) {
        // Qt reports every state change, including maximising and repeated
        // reports of the same state from the window system; only a change
        // between minimised and not minimised is an application event.
        const bool minimizedNow = m_mainWindow->isMinimized();
        // A window taken off the taskbar for the tray is withdrawn, and the
        // window manager no longer keeps it minimised: xfwm4 clears
        // _NET_WM_STATE_HIDDEN, which Qt reports as the window coming back.
        // Only the program brings a withdrawn window back (restore(), whose
        // own state change is no spontaneous event), so for the program it
        // stays minimised: taking the report for a restore showed the
        // window, whose minimise withdrew it again, in a loop. The window's
        // own state is left as Qt has it: set to minimised again, the window
        // would be mapped iconified at the restore and reported minimised.
        if (!minimizedNow && m_minimized && event->spontaneous() && !m_mainWindow->isVisible())
            return QObject::eventFilter(watched, event);
        if (minimizedNow != m_minimized) {
            m_minimized = minimizedNow;
            if (minimizedNow)
                Q_EMIT minimized();
            else
                Q_EMIT restored();
        }
    }
    return QObject::eventFilter(watched, event);
}

void Application::trackActiveWindow()
{
    if (m_tracking || !qApp)
        return;
    m_tracking = true;
    // The active window, not the focus widget: a window with nothing to
    // focus (the clock window) is active without any focus widget.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow *active) {
        if (!active)
            return;
        const QWidgetList windows = QApplication::topLevelWidgets();
        for (QWidget *window : windows) {
            if (window->windowHandle() == active) {
                m_lastActive = window;
                return;
            }
        }
    });
}
