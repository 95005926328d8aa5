#include "Form.h"

#include "Application.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>

namespace {

// Where the window manager really has a shown window's client area, asked of
// the X server; none where the program does not run on X11 or the window is
// not framed (yet). Qt keeps the place the window manager last reported, and
// IceWM reports a newly mapped window's place off by the height of its title
// bar or by its border; the server's own answer is always right.
std::optional<QPoint> clientPositionOnX11(const QWidget *window)
{
    if (!window->isVisible() || !window->windowHandle() || !window->windowHandle()->handle())
        return std::nullopt;
    auto *native = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = native ? native->connection() : nullptr;
    if (!connection)
        return std::nullopt;
    const auto id = xcb_window_t(window->winId());

    // A window the window manager has not framed yet still sits on the root
    // window, at whatever place the program asked for; only a framed window
    // has a place of its own.
    xcb_query_tree_reply_t *tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, id), nullptr);
    if (!tree)
        return std::nullopt;
    const xcb_window_t root = tree->root;
    const bool framed = tree->parent != tree->root;
    std::free(tree);
    if (!framed)
        return std::nullopt;

    xcb_translate_coordinates_reply_t *origin =
        xcb_translate_coordinates_reply(connection, xcb_translate_coordinates(connection, id, root, 0, 0), nullptr);
    if (!origin)
        return std::nullopt;
    // The server counts device pixels, the program device-independent ones.
    const qreal ratio = window->windowHandle()->devicePixelRatio();
    const QPoint client(qRound(origin->dst_x / ratio), qRound(origin->dst_y / ratio));
    std::free(origin);
    return client;
}

// The largest frame offset taken for one: a window manager that put the
// window farther from where it was asked chose a place of its own.
constexpr int LargestFrameOffset = 100;

} // namespace

TForm::TForm(QWidget *parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
}

QPoint TForm::framePosition() const
{
    if (const std::optional<QPoint> client = clientPositionOnX11(this)) {
        const QMargins frame = windowHandle()->frameMargins();
        if (!frame.isNull())
            return *client - QPoint(frame.left(), frame.top());
        // The window manager tells no frame (weston's for XWayland sets no
        // _NET_FRAME_EXTENTS, and its frame window holds a shadow besides the
        // title bar): the client area's offset from the frame's corner is the
        // one met when the window was last placed. Taken for none, a window
        // left alone came back lower and to the right at every start.
        return *client - m_frameOffset.value_or(QPoint());
    }
    if (m_place && !isVisible())
        return *m_place;
    return frameGeometry().topLeft();
}

void TForm::setFramePosition(const QPoint &topLeft)
{
    // A place from a hand-edited settings file can be anything: far beyond
    // every screen, the sums of window geometry would overflow.
    const QPoint place(qBound(-FarthestCoordinate, topLeft.x(), FarthestCoordinate),
                       qBound(-FarthestCoordinate, topLeft.y(), FarthestCoordinate));
    m_place = place;
    placeFrame(place);
    if (isVisible())
        watchPlacement(place);
}

void TForm::watchPlacement(const QPoint &asked)
{
    // The window manager places the frame a moment after the window is
    // mapped or moved, and the window is told of it by no event of its own
    // where only the frame moves (weston): it is looked at again a little
    // later, before anyone could have dragged it. The watch ends after a
    // second, so that a move by the user is never taken for the frame.
    m_placeAsked = asked;
    m_offsetSeen.reset();
    const int watch = ++m_placementWatch;
    for (int delay : {100, 400, 1000}) {
        QTimer::singleShot(delay, this, [this, watch, delay] {
            if (watch != m_placementWatch || !m_placeAsked)
                return;
            learnFrameOffset();
            if (delay == 1000) {
                m_placeAsked.reset();
                if (m_offsetSeen)
                    m_frameOffset = m_offsetSeen;
            }
        });
    }
}

bool TForm::event(QEvent *event)
{
    const bool result = QDialog::event(event);
    if (m_placeAsked && (event->type() == QEvent::Move || event->type() == QEvent::Resize
                         || event->type() == QEvent::Paint || event->type() == QEvent::WindowActivate)) {
        learnFrameOffset();
    }
    return result;
}

void TForm::learnFrameOffset()
{
    // Once the window manager has framed the window at the asked place, the
    // client area lies where the frame's corner was asked plus the frame's
    // left border and title bar.
    const std::optional<QPoint> client = clientPositionOnX11(this);
    if (!client)
        return;
    const QPoint asked = *m_placeAsked;
    if (!windowHandle()->frameMargins().isNull()) {
        m_placeAsked.reset();
        return;
    }
    // Each look until the watch ends may see the window further on its way
    // (weston frames it at the screen's corner first): the last one counts.
    const QPoint offset = *client - asked;
    if (offset.x() >= 0 && offset.y() >= 0 && offset.x() <= LargestFrameOffset && offset.y() <= LargestFrameOffset)
        m_offsetSeen = offset;
    else
        m_offsetSeen.reset();
}

void TForm::placeFrame(const QPoint &topLeft)
{
    // Before the window exists move() places its frame, and once the window
    // has been framed it places the client area inside the frame it knows.
    // In between, Qt knows no frame and places the client area where the
    // frame should go: the frame the window will get is added by hand.
    const bool createdUnframed = testAttribute(Qt::WA_WState_Created) && frameExtent().isNull();
    const QMargins frame = createdUnframed ? expectedFrameMargins() : QMargins();
    move(topLeft + QPoint(frame.left(), frame.top()));
}

int TForm::Left() const
{
    return framePosition().x();
}

void TForm::setLeft(int left)
{
    setFramePosition({left, framePosition().y()});
}

int TForm::Top() const
{
    return framePosition().y();
}

void TForm::setTop(int top)
{
    setFramePosition({framePosition().x(), top});
}

QSize TForm::frameExtent() const
{
    const QRect frame = frameGeometry();
    return {frame.width() - width(), frame.height() - height()};
}

QMargins TForm::expectedFrameMargins() const
{
    const QWindow *own = windowHandle();
    if (own && !own->frameMargins().isNull())
        return own->frameMargins();
    const QWidget *mainWindow = Application::instance().mainWindow();
    const QWindow *main = mainWindow ? mainWindow->windowHandle() : nullptr;
    return main ? main->frameMargins() : QMargins();
}

QSize TForm::expectedFrameExtent() const
{
    const QSize own = frameExtent();
    if (!own.isNull())
        return own;
    const QMargins frame = expectedFrameMargins();
    return {frame.left() + frame.right(), frame.top() + frame.bottom()};
}

int TForm::Width() const
{
    return frameGeometry().width();
}

void TForm::setWidth(int width)
{
    resize(qBound(0, width - frameExtent().width(), FarthestCoordinate), height());
}

int TForm::Height() const
{
    return frameGeometry().height();
}

void TForm::setHeight(int height)
{
    resize(width(), qBound(0, height - frameExtent().height(), FarthestCoordinate));
}

QString TForm::Caption() const
{
    return windowTitle();
}

void TForm::setCaption(const QString &caption)
{
    setWindowTitle(caption);
}

void TForm::centreOnScreen()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The free area: a window centred on the whole screen can end up with
    // its bottom under a panel.
    const QRect area = screen->availableGeometry();
    const QSize outer = size() + expectedFrameExtent();
    setFramePosition({area.x() + (area.width() - outer.width()) / 2, area.y() + (area.height() - outer.height()) / 2});
}

void TForm::setVisible(bool visible)
{
    if (visible == isVisible()) {
        QDialog::setVisible(visible);
        return;
    }
    if (visible) {
        if (!m_shownOnce && m_position == poScreenCenter)
            centreOnScreen();
        else if (m_place)
            placeFrame(*m_place);
        if (m_place)
            watchPlacement(*m_place);
        m_shownOnce = true;
    } else {
        m_place = framePosition();
    }
    QDialog::setVisible(visible);
}
