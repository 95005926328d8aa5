#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QIcon;
class QWidget;

// The program as a whole, as the desktop sees it. On Linux desktops the
// taskbar button belongs to the main window, so the application title is shown
// as the main window's title, and minimising or restoring the application is
// minimising or restoring the main window.
class Application : public QObject
{
    Q_OBJECT

public:
    static Application &instance();

    void setMainWindow(QWidget *window);
    QWidget *mainWindow() const;

    QString title() const;
    void setTitle(const QString &title);
    // A note shown after every title from now on, in the main window's title
    // and so on the taskbar: something the user must know for as long as
    // the program runs. Empty: none.
    void setTitleNote(const QString &note);

    void minimize();
    void restore();
    bool isMinimized() const;
    // Brings the program's last active window forward; on Wayland with the
    // activation token another program handed over, if any.
    void bringToFront(const QString &activationToken = QString());
    // Handles the events already waiting in the queue.
    void processMessages();

    // Shows or hides the program's taskbar button (the main window itself).
    void setTaskbarButtonVisible(bool visible);

    // The program's icon is made when first needed (ensureWindowIcon): by a
    // message box, or just after the main window is shown. Reading it before
    // would only delay the first window; the icon follows it by a moment.
    void setWindowIconMaker(std::function<QIcon()> makeIcon);
    void ensureWindowIcon();

Q_SIGNALS:
    // Raised only on a real transition: minimising twice raises one event.
    void minimized();
    void restored();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The title as the main window shows it: with the note, if any.
    QString shownTitle() const;
    Application() = default;
    void trackActiveWindow();

    QPointer<QWidget> m_mainWindow;
    QPointer<QWidget> m_lastActive;  // the program's most recently active window
    bool m_tracking = false;
    QString m_title;
    QString m_titleNote;
    bool m_minimized = false;
    std::function<QIcon()> m_makeWindowIcon;
};
