#include "NotifyIcon.h"

#include "Application.h"

#include <QHash>
#include <QPixmap>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QWidget>

namespace NotifyIcon {

namespace {

CallFunction &replacedCall()
{
    static CallFunction function;
    return function;
}

AvailableFunction &replacedAvailable()
{
    static AvailableFunction function;
    return function;
}

// The desktop's icon for each message window that has one.
QHash<const Window *, QPointer<QSystemTrayIcon>> &trayIcons()
{
    static QHash<const Window *, QPointer<QSystemTrayIcon>> icons;
    return icons;
}

// Qt reports a left press as a click and the press that completes a
// double-click as a double-click; the desktop reports the releases as well.
// Both are passed on in the desktop's order, so that a double-click comes as
// press, release, double-click, release and every release is a click.
void reportActivation(Window *window, int callbackMessage, QSystemTrayIcon::ActivationReason reason)
{
    QPointer<Window> receiver = window;
    auto report = [&](int first, int second) {
        receiver->send(callbackMessage, first);
        // The handler of the first message may have removed the icon and its
        // window.
        if (receiver)
            receiver->send(callbackMessage, second);
    };
    switch (reason) {
    case QSystemTrayIcon::Trigger:
        report(LeftButtonDown, LeftButtonUp);
        break;
    case QSystemTrayIcon::DoubleClick:
        report(LeftButtonDoubleClick, LeftButtonUp);
        break;
    case QSystemTrayIcon::Context:
        report(RightButtonDown, RightButtonUp);
        break;
    case QSystemTrayIcon::MiddleClick:
        report(MiddleButtonDown, MiddleButtonUp);
        break;
    case QSystemTrayIcon::Unknown:
        break;
    }
}

// Qt shows no icon at all without a picture; the desktop's rule is an empty
// slot, which a transparent picture gives.
QIcon shownIcon(const QIcon &icon)
{
    if (!icon.isNull())
        return icon;
    QPixmap empty(16, 16);
    empty.fill(Qt::transparent);
    return QIcon(empty);
}

bool desktopAdd(const Data &data)
{
    QPointer<QSystemTrayIcon> &trayIcon = trayIcons()[data.window];
    if (trayIcon)
        return false;
    // A tray icon that outlives the widgets crashes at exit, so it belongs to
    // the main window; before there is one, to the icon's message window.
    QObject *parent = Application::instance().mainWindow();
    if (!parent)
        parent = data.window;
    trayIcon = new QSystemTrayIcon(shownIcon(data.icon), parent);
    trayIcon->setToolTip(data.tip);
    Window *window = data.window;
    const int callbackMessage = data.callbackMessage;
    QObject::connect(trayIcon, &QSystemTrayIcon::activated, window,
                     [window, callbackMessage](QSystemTrayIcon::ActivationReason reason) {
                         reportActivation(window, callbackMessage, reason);
                     });
    trayIcon->show();
    return true;
}

bool desktopModify(const Data &data)
{
    QSystemTrayIcon *trayIcon = trayIcons().value(data.window);
    if (!trayIcon)
        return false;
    trayIcon->setIcon(shownIcon(data.icon));
    trayIcon->setToolTip(data.tip);
    return true;
}

bool desktopDelete(const Window *window)
{
    QPointer<QSystemTrayIcon> trayIcon = trayIcons().take(window);
    if (!trayIcon)
        return false;
    trayIcon->hide();
    // The call may come from a handler of the icon's own activation.
    trayIcon->deleteLater();
    return true;
}

} // namespace

Window::Window(QObject *parent)
    : QObject(parent)
{
}

Window::~Window()
{
    // A window destroyed with its icon still shown takes the icon along,
    // as the desktop does when an icon's window goes away. The icon may be
    // in the middle of reporting an activation, so it goes later.
    desktopDelete(this);
}

void Window::setProcedure(Procedure procedure)
{
    m_procedure = std::move(procedure);
}

void Window::send(int message, int parameter)
{
    if (m_procedure)
        m_procedure(message, parameter);
}

bool call(Operation operation, const Data &data)
{
    if (replacedCall())
        return replacedCall()(operation, data);
    if (!data.window)
        return false;
    switch (operation) {
    case Operation::Add:
        return desktopAdd(data);
    case Operation::Modify:
        return desktopModify(data);
    case Operation::Delete:
        return desktopDelete(data.window);
    }
    return false;
}

bool isAvailable()
{
    if (replacedAvailable())
        return replacedAvailable()();
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void setCallFunction(CallFunction function)
{
    replacedCall() = std::move(function);
}

void setAvailableFunction(AvailableFunction function)
{
    replacedAvailable() = std::move(function);
}

} // namespace NotifyIcon
