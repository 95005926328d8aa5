#include "NotifyIcon.h"

#include "Application.h"
#include "SessionBus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>
#include <QGuiApplication>
#include <QHash>
#include <QMenu>
#include <QPixmap>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QWidget>

#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformsystemtrayicon.h>
#include <QtGui/qpa/qplatformtheme.h>

#include <memory>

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

AvailableFunction &replacedActivatesOnClick()
{
    static AvailableFunction function;
    return function;
}

// Whether Qt shows this program's tray icons as StatusNotifierItems over
// D-Bus. Qt asks its platform theme for a tray icon of the platform's own,
// which the Unix themes give only where a StatusNotifierItem host was
// registered the first time anyone asked; otherwise the icon is an XEmbed
// window of Qt's widgets. The same question, asked of the same theme, gets
// the same answer, which never changes while the program runs.
bool iconsAreStatusNotifierItems()
{
    static const bool statusNotifierItems = [] {
        QPlatformTheme *theme = QGuiApplicationPrivate::platformTheme();
        if (!theme)
            return false;
        const std::unique_ptr<QPlatformSystemTrayIcon> platformIcon(theme->createPlatformSystemTrayIcon());
        return platformIcon != nullptr;
    }();
    return statusNotifierItems;
}

// Whether a StatusNotifierItem host's watcher is on the session bus now.
// Qt's own availability test makes a new bus connection at each question
// (its D-Bus tray icon connects under a name of its own); here one watcher
// on the program's session connection follows the watcher's name.
class StatusNotifierWatch : public QObject
{
public:
    StatusNotifierWatch()
    {
        if (SessionBus::address().isEmpty())
            return;
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected() || !bus.interface())
            return;
        auto *watcher = new QDBusServiceWatcher(WatcherName, bus,
                                                QDBusServiceWatcher::WatchForOwnerChange, this);
        connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
                [this](const QString &, const QString &, const QString &newOwner) {
                    m_registered = !newOwner.isEmpty();
                });
        m_registered = bus.interface()->isServiceRegistered(WatcherName).value();
    }

    bool registered() const { return m_registered; }

private:
    static constexpr QLatin1String WatcherName{"org.kde.StatusNotifierWatcher"};
    bool m_registered = false;
};

bool desktopAvailable()
{
    if (!iconsAreStatusNotifierItems())
        return QSystemTrayIcon::isSystemTrayAvailable();
    static StatusNotifierWatch *watch = [] {
        auto *made = new StatusNotifierWatch;
        // Goes with the application object, before the bus connection.
        QObject::connect(qApp, &QObject::destroyed, made, [made] { delete made; });
        return made;
    }();
    return watch->registered();
}

// The desktop's icon for each message window that has one.
QHash<const Window *, QPointer<QSystemTrayIcon>> &trayIcons()
{
    static QHash<const Window *, QPointer<QSystemTrayIcon>> icons;
    return icons;
}

// Qt reports a left press as a click and the press that completes a
// double-click as a double-click, and no releases. Each is made up into a
// press and its release, so that a double-click comes as press, release,
// double-click, release and every release is a click to the tray component.
void reportActivation(Window *window, int callbackMessage, QSystemTrayIcon::ActivationReason reason,
                      const QMenu *iconMenu)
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
        // The desktop opens an icon's menu itself, at the icon (see Data):
        // an XEmbed tray has Qt open it, and opening it again here would put
        // a second one at the mouse. A StatusNotifierItem host shows the menu
        // the item exports, and asks the item for a menu of its own
        // (ContextMenu, which Qt reports as this) only where it shows none:
        // swaybar, which has no menu support. Unanswered, the program's
        // commands would be out of reach from the tray there.
        if (!iconMenu || iconsAreStatusNotifierItems())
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
    // A StatusNotifierItem exports its menu over D-Bus ("Menu" names it) for
    // the host to open; without one the host shows only its own.
    trayIcon->setContextMenu(data.menu);
    Window *window = data.window;
    const int callbackMessage = data.callbackMessage;
    QPointer<QSystemTrayIcon> reporter = trayIcon;
    QObject::connect(trayIcon, &QSystemTrayIcon::activated, window,
                     [window, callbackMessage, reporter](QSystemTrayIcon::ActivationReason reason) {
                         reportActivation(window, callbackMessage, reason,
                                          reporter ? reporter->contextMenu() : nullptr);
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
    if (trayIcon->contextMenu() != data.menu)
        trayIcon->setContextMenu(data.menu);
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
    return desktopAvailable();
}

bool activatesOnClick()
{
    if (replacedActivatesOnClick())
        return replacedActivatesOnClick()();
    return iconsAreStatusNotifierItems();
}

void setActivatesOnClickFunction(AvailableFunction function)
{
    replacedActivatesOnClick() = std::move(function);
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
