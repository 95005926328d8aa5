/*
 * Gives a dialog a position and size measured on its outer window frame. Qt's resize() takes the
 * inner size, so the size setters subtract the frame's extent first; move() already takes the
 * frame's corner.
 */
#include "Form.h"

#include <QGuiApplication>
#include <QScreen>

TForm::TForm(QWidget *parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
}

int TForm::Left() const
{
    return frameGeometry().x();
}

void TForm::setLeft(int left)
{
    move(left, frameGeometry().y());
}

int TForm::Top() const
{
    return frameGeometry().y();
}

void TForm::setTop(int top)
{
    move(frameGeometry().x(), top);
}

QSize TForm::frameExtent() const
{
    const QRect frame = frameGeometry();
    return {frame.width() - width(), frame.height() - height()};
}

int TForm::Width() const
{
    return frameGeometry().width();
}

void TForm::setWidth(int width)
{
    // With 16 pixels of frame, a width of 300 becomes an inner 284; one narrower than the frame
    // becomes 0, not negative.
    resize(qMax(0, width - frameExtent().width()), height());
}

int TForm::Height() const
{
    return frameGeometry().height();
}

void TForm::setHeight(int height)
{
    resize(width(), qMax(0, height - frameExtent().height()));
}

QString TForm::Caption() const
{
    return windowTitle();
}

void TForm::setCaption(const QString &caption)
{
    setWindowTitle(caption);
}

void TForm::showEvent(QShowEvent *event)
{
    if (!m_shownOnce && m_position == poScreenCenter) {
        if (const QScreen *screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->geometry();
            const QSize outer = frameGeometry().size();
            move(area.x() + (area.width() - outer.width()) / 2,
                 area.y() + (area.height() - outer.height()) / 2);
        }
    }
    // Set on the first show in every position mode, so a window hidden and shown again is not
    // centred anew.
    m_shownOnce = true;
    QDialog::showEvent(event);
}
