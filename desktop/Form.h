#pragma once

#include <QDialog>

#include <optional>

// Base of the program's windows. Besides being a window it publishes, under
// the names the settings file uses, the properties a stored-form component may
// keep: Left, Top, Width and Height (outer, frame-inclusive geometry), Caption,
// Ctl3D and Position. The preference framework finds them by name through the
// meta-object system.
//
// Left and Top are the frame's top-left corner, where a user dragging the
// window sees it. The window remembers that place itself while it is hidden
// and puts itself back there at every showing, rather than trusting what the
// window system last reported: some window managers report a framed window's
// place off by a part of the frame, and a window re-shown at a reported place
// creeps across the screen a little at each showing.
class TForm : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(int Left READ Left WRITE setLeft)
    Q_PROPERTY(int Top READ Top WRITE setTop)
    Q_PROPERTY(int Width READ Width WRITE setWidth)
    Q_PROPERTY(int Height READ Height WRITE setHeight)
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
    Q_PROPERTY(bool Ctl3D READ Ctl3D WRITE setCtl3D)
    Q_PROPERTY(TPosition Position READ Position WRITE setPosition)

public:
    // How the window is placed when first shown.
    enum TPosition {
        poDesigned,        // where Left and Top say
        poDefault,         // the window system's choice of place and size
        poDefaultPosOnly,  // the window system's choice of place
        poDefaultSizeOnly, // the window system's choice of size
        poScreenCenter     // centred on the free area of the primary screen
    };
    Q_ENUM(TPosition)

    explicit TForm(QWidget *parent = nullptr, Qt::WindowFlags flags = {});

    // Places and sizes are brought within FarthestCoordinate, the reach of
    // the window system's coordinates.
    static constexpr int FarthestCoordinate = 32767;
    int Left() const;
    void setLeft(int left);
    int Top() const;
    void setTop(int top);
    int Width() const;
    void setWidth(int width);
    int Height() const;
    void setHeight(int height);
    QString Caption() const;
    void setCaption(const QString &caption);
    bool Ctl3D() const { return m_ctl3D; }
    void setCtl3D(bool on) { m_ctl3D = on; }
    TPosition Position() const { return m_position; }
    void setPosition(TPosition position) { m_position = position; }

    // The frame's top-left corner on the screen: where the window is while
    // it is shown, and where it will be shown again while it is hidden.
    QPoint framePosition() const;
    // Places the frame's top-left corner there, now or at the next showing.
    void setFramePosition(const QPoint &topLeft);

    // The window frame's extra width and height around the client area
    // (0 before the window system has framed the window).
    QSize frameExtent() const;
    // The same, but for a window not framed yet the frame that the program's
    // main window has: the windows of one desktop get alike frames.
    QSize expectedFrameExtent() const;

    void setVisible(bool visible) override;

protected:
    bool event(QEvent *event) override;

private:
    void centreOnScreen();
    void placeFrame(const QPoint &topLeft);
    QMargins expectedFrameMargins() const;
    void watchPlacement(const QPoint &asked);
    void learnFrameOffset();

    bool m_ctl3D = true;
    TPosition m_position = poDesigned;
    bool m_shownOnce = false;
    // Where the frame goes at the next showing; none until the program or the
    // user has placed the window.
    std::optional<QPoint> m_place;
    // Where a window manager that tells no frame put the client area when
    // asked for a frame's place: the place asked while the placement is
    // watched, the offset from it seen last, and the offset taken at the end
    // of the watch, how far the client area lies from the frame's corner.
    std::optional<QPoint> m_placeAsked;
    std::optional<QPoint> m_frameOffset;
    std::optional<QPoint> m_offsetSeen;
    int m_placementWatch = 0;
};
