#pragma once

#include "desktop/NotifyIcon.h"

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QMenu;

// One icon with a tip in the desktop's notification area. A left-button
// release on the icon raises OnClick, a double-click OnDblClick (between the
// two clicks of its releases), and a right-button release opens PopUpMenu at
// the mouse. PopUpMenu also goes to the desktop with the icon, which opens it
// at the icon itself and then reports no right-button release. It can also take the program's taskbar button away and bring it
// back. Owned by its parent (the window that uses it); destroying it removes
// the icon.
//
// Writing a property that changes the icon's state updates the notification
// area at once (UpdateIcon): Visible true adds the icon, later changes modify
// it, Visible false deletes it.
class TKwTrayIcon : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(TKwTrayIcon)

public:
    using TNotifyEvent = std::function<void(QObject *Sender)>;

    explicit TKwTrayIcon(QObject *owner = nullptr);
    ~TKwTrayIcon() override;

    // Published properties, in the order a stored setting applies them.
    const QIcon &icon() const;
    void setIcon(const QIcon &icon);

    // The tip. Empty: the application title at the time of each update. A
    // longer text is cut to its first 63 characters.
    QString hint() const;
    void setHint(const QString &hint);

    bool visible() const;
    void setVisible(bool visible);

    // Not owned; becomes none when the menu is destroyed.
    QMenu *popUpMenu() const;
    void setPopUpMenu(QMenu *menu);

    bool showDesigning() const;
    void setShowDesigning(bool showDesigning);

    // False takes the program's taskbar button away (the main window of
    // Application is hidden); true brings it back. Forms keep their state.
    bool showOnTaskbar() const;
    void setShowOnTaskbar(bool showOnTaskbar);

    TNotifyEvent onClick() const;
    void setOnClick(TNotifyEvent handler);
    TNotifyEvent onDblClick() const;
    void setOnDblClick(TNotifyEvent handler);

    // Whether the desktop has a notification area to show the icon in. When
    // it has none, a program should keep its taskbar button, or it could not
    // be brought back.
    static bool isAvailable();
    // Whether OnClick is the user's request to bring the program back (a
    // StatusNotifierItem host's single click), or only OnDblClick is (an
    // XEmbed tray, which reports a click before every double-click).
    static bool activatesOnClick();

    // The icon drawn greyed, as the notification area shows a program that
    // is resting (its alarms paused): grey levels, faded.
    static QIcon greyed(const QIcon &icon);

    // Whether the icon is in the notification area now.
    bool iconAdded() const;

    // Being edited in a form designer. This program has none, so it is false
    // unless set, which lets the designer rules be exercised.
    bool designing() const;
    void setDesigning(bool designing);

    // Adds, modifies or deletes the icon to match the properties.
    void UpdateIcon();

private:
    NotifyIcon::Data FillIconData() const;
    void WndProc(int message, int parameter);
    void popUpAtCursor();

    NotifyIcon::Window *m_window = nullptr;
    bool m_iconAdded = false;
    QIcon m_icon;
    QString m_hint;
    bool m_visible = false;
    bool m_showDesigning = true;
    bool m_showOnTaskbar = true;
    QPointer<QMenu> m_popUpMenu;
    TNotifyEvent m_onClick;
    TNotifyEvent m_onDblClick;
    bool m_designing = false;
};
