#pragma once

#include <QIcon>
#include <QObject>
#include <QString>

#include <functional>

class QMenu;

// The desktop's notification area, reached through one narrow call: add,
// modify or delete one icon. Underneath, each icon is a QSystemTrayIcon; Qt
// reports activations (trigger, double-click, context), not mouse messages,
// so this layer turns each activation into the mouse messages the tray
// component expects and sends them to the icon's own small message window.
// Keeping the component on mouse messages lets it keep its click,
// double-click and right-click rules. The call itself is replaceable, so
// that tests can record what a component asks for and play the desktop's
// part in answering.
namespace NotifyIcon {

enum class Operation { Add, Modify, Delete };

// The mouse actions on an icon, numbered as the tray component reads them. A
// double-click is made up as a press, a release, a double-click and a second
// release, the order the component's handlers were written for.
enum MouseMessage : int {
    MouseMove = 0x0200,
    LeftButtonDown = 0x0201,
    LeftButtonUp = 0x0202,
    LeftButtonDoubleClick = 0x0203,
    RightButtonDown = 0x0204,
    RightButtonUp = 0x0205,
    RightButtonDoubleClick = 0x0206,
    MiddleButtonDown = 0x0207,
    MiddleButtonUp = 0x0208,
};

// The message number under which mouse actions on an icon are reported.
constexpr int CallbackMessage = 0x0400 + 2000;

// The receiver of the mouse messages made up for one icon. Its owner
// installs the handler; messages arrive on the GUI thread.
class Window final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(Window)

public:
    // Handles one message: its number and its parameter (for the callback
    // message, the mouse message).
    using Procedure = std::function<void(int message, int parameter)>;

    explicit Window(QObject *parent = nullptr);
    ~Window() override;

    void setProcedure(Procedure procedure);
    // Sends a message to the window (this layer, and tests standing in for
    // the desktop).
    void send(int message, int parameter);

private:
    Procedure m_procedure;
};

// What every call carries: the window the icon belongs to, the icon and its
// tip (never longer than MaxTipLength characters), and the icon's menu. The
// desktop opens the menu itself, at the icon: a StatusNotifierItem host
// shows it from the item's exported menu, an XEmbed tray has Qt open it on a
// right click. A right click on an icon with a menu is therefore not
// reported, except where a StatusNotifierItem host asks the item for its
// menu (it shows none of its own): the right click is reported then.
struct Data
{
    Window *window = nullptr;
    int callbackMessage = CallbackMessage;
    QIcon icon;
    QString tip;
    QMenu *menu = nullptr;
};

constexpr int MaxTipLength = 63;

// Adds, changes or removes the icon of data.window. The result tells whether
// the desktop took the call; callers may ignore it.
bool call(Operation operation, const Data &data);

// Whether the desktop has a notification area at all (a StatusNotifierItem
// host or an XEmbed tray). Without one, an added icon cannot be seen. Cheap
// enough to ask at every minimise: nothing is connected per question.
bool isAvailable();

// Whether a single click on the icon is the user's request to bring the
// program back. StatusNotifierItem hosts (XFCE's status tray, KDE Plasma,
// swaybar, waybar, GNOME's AppIndicator extension) send Activate for a
// single click and report no double-click at all; on an XEmbed tray Qt
// reports a double-click as a click followed by a double-click, so there
// only the double-click may restore. Qt decides once per program which of
// the two its icons are, and so does this.
bool activatesOnClick();

// Replaces the call, the availability test and the kind of tray (tests);
// empty functions bring back the desktop's own.
using CallFunction = std::function<bool(Operation, const Data &)>;
using AvailableFunction = std::function<bool()>;
void setCallFunction(CallFunction function);
void setAvailableFunction(AvailableFunction function);
void setActivatesOnClickFunction(AvailableFunction function);

} // namespace NotifyIcon
