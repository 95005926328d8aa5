#include "KwTrayIcon.h"

#include "desktop/Application.h"
#include "desktop/Foreground.h"

#include <QCursor>
#include <QImage>
#include <QPixmap>
#include <QMenu>
#include <QWidget>

TKwTrayIcon::TKwTrayIcon(QObject *owner)
    : QObject(owner)
    , m_window(new NotifyIcon::Window(this))
{
    m_window->setProcedure([this](int message, int parameter) { WndProc(message, parameter); });
}

TKwTrayIcon::~TKwTrayIcon()
{
    setVisible(false);
    delete m_window;
}

const QIcon &TKwTrayIcon::icon() const
{
    return m_icon;
}

void TKwTrayIcon::setIcon(const QIcon &icon)
{
    // Writing the component's own picture back changes nothing; any other
    // picture, even an equal one, is taken and shown.
    if (&icon == &m_icon)
        return;
    m_icon = icon;
    UpdateIcon();
}

QString TKwTrayIcon::hint() const
{
    return m_hint;
}

void TKwTrayIcon::setHint(const QString &hint)
{
    if (hint == m_hint)
        return;
    m_hint = hint;
    UpdateIcon();
}

bool TKwTrayIcon::visible() const
{
    return m_visible;
}

void TKwTrayIcon::setVisible(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    UpdateIcon();
}

QMenu *TKwTrayIcon::popUpMenu() const
{
    return m_popUpMenu;
}

void TKwTrayIcon::setPopUpMenu(QMenu *menu)
{
    if (menu == m_popUpMenu)
        return;
    m_popUpMenu = menu;
    if (m_iconAdded)
        UpdateIcon();
}

bool TKwTrayIcon::showDesigning() const
{
    return m_showDesigning;
}

void TKwTrayIcon::setShowDesigning(bool showDesigning)
{
    if (showDesigning == m_showDesigning)
        return;
    m_showDesigning = showDesigning;
    UpdateIcon();
}

bool TKwTrayIcon::showOnTaskbar() const
{
    return m_showOnTaskbar;
}

void TKwTrayIcon::setShowOnTaskbar(bool showOnTaskbar)
{
    if (showOnTaskbar == m_showOnTaskbar)
        return;
    m_showOnTaskbar = showOnTaskbar;
    if (!m_designing)
        Application::instance().setTaskbarButtonVisible(showOnTaskbar);
}

TKwTrayIcon::TNotifyEvent TKwTrayIcon::onClick() const
{
    return m_onClick;
}

void TKwTrayIcon::setOnClick(TNotifyEvent handler)
{
    m_onClick = std::move(handler);
}

TKwTrayIcon::TNotifyEvent TKwTrayIcon::onDblClick() const
{
    return m_onDblClick;
}

void TKwTrayIcon::setOnDblClick(TNotifyEvent handler)
{
    m_onDblClick = std::move(handler);
}

bool TKwTrayIcon::isAvailable()
{
    return NotifyIcon::isAvailable();
}

bool TKwTrayIcon::activatesOnClick()
{
    return NotifyIcon::activatesOnClick();
}

bool TKwTrayIcon::iconAdded() const
{
    return m_iconAdded;
}

bool TKwTrayIcon::designing() const
{
    return m_designing;
}

void TKwTrayIcon::setDesigning(bool designing)
{
    m_designing = designing;
}

void TKwTrayIcon::UpdateIcon()
{
    const bool shouldShow = m_visible && (m_showDesigning || !m_designing);
    const NotifyIcon::Data data = FillIconData();
    // The desktop's answers are not examined: the icon counts as added after
    // an add and as gone after a delete, whatever the desktop made of them.
    if (shouldShow) {
        if (m_iconAdded) {
            NotifyIcon::call(NotifyIcon::Operation::Modify, data);
        } else {
            NotifyIcon::call(NotifyIcon::Operation::Add, data);
            m_iconAdded = true;
        }
    } else {
        NotifyIcon::call(NotifyIcon::Operation::Delete, data);
        m_iconAdded = false;
    }
}

NotifyIcon::Data TKwTrayIcon::FillIconData() const
{
    NotifyIcon::Data data;
    data.window = m_window;
    data.callbackMessage = NotifyIcon::CallbackMessage;
    data.icon = m_icon;
    data.menu = m_popUpMenu;
    QString tip = m_hint.isEmpty() ? Application::instance().title() : m_hint;
    if (tip.size() > NotifyIcon::MaxTipLength) {
        int length = NotifyIcon::MaxTipLength;
        // Never leave half of a character that takes two code units.
        if (tip.at(length - 1).isHighSurrogate())
            --length;
        tip.truncate(length);
    }
    data.tip = tip;
    return data;
}

void TKwTrayIcon::WndProc(int message, int parameter)
{
    // The hidden window gets nothing but the desktop's reports on the icon;
    // other messages have no default handling to go to.
    if (message != NotifyIcon::CallbackMessage)
        return;
    // A handler may destroy the component, and with it the handler stored
    // in it; a copy lives until the handler returns.
    switch (parameter) {
    case NotifyIcon::LeftButtonUp:
        if (const TNotifyEvent handler = m_onClick)
            handler(this);
        break;
    case NotifyIcon::LeftButtonDoubleClick:
        if (const TNotifyEvent handler = m_onDblClick)
            handler(this);
        break;
    case NotifyIcon::RightButtonUp:
        if (m_popUpMenu)
            popUpAtCursor();
        break;
    default:
        break;
    }
}

void TKwTrayIcon::popUpAtCursor()
{
    const QPoint position = QCursor::pos();
    // The menu closes when the user clicks elsewhere only if the program is
    // in the foreground. A main window hidden in the tray or sitting
    // minimised is left alone: activating it would bring it back.
    QWidget *mainWindow = Application::instance().mainWindow();
    if (mainWindow && mainWindow->isVisible() && !mainWindow->isMinimized())
        Foreground::activate(mainWindow);
    QPointer<TKwTrayIcon> self = this;
    Application::instance().processMessages();
    // Handling the waiting events may have ended the program, taking the
    // component or its menu along.
    if (self && m_popUpMenu)
        m_popUpMenu->popup(position);
}

QIcon TKwTrayIcon::greyed(const QIcon &icon)
{
    QList<QSize> sizes = icon.availableSizes();
    // A scalable icon lists no sizes: draw the sizes notification areas use.
    if (sizes.isEmpty())
        sizes = {QSize(16, 16), QSize(22, 22), QSize(24, 24), QSize(32, 32), QSize(48, 48), QSize(64, 64)};
    QIcon result;
    for (const QSize &size : sizes) {
        QImage image = icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const int grey = qGray(line[x]);
                line[x] = qRgba(grey, grey, grey, qAlpha(line[x]) * 3 / 5);
            }
        }
        result.addPixmap(QPixmap::fromImage(image));
    }
    return result;
}
