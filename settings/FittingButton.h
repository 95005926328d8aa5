#pragma once

#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

// A push button as wide as the page's design makes it, or wider where its
// text needs more room (a translation, a larger font), so that no word is
// cut. The style's own minimum width for push buttons, wider than the
// design's, is not imposed.
class FittingButton final : public QPushButton
{
public:
    FittingButton(const QString &text, int designedWidth, QWidget *parent)
        : QPushButton(text, parent)
        , m_designedWidth(designedWidth)
    {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override
    {
        QStyleOptionButton option;
        initStyleOption(&option);
        const int margin = style()->pixelMetric(QStyle::PM_ButtonMargin, &option, this);
        const int textWidth = fontMetrics().size(Qt::TextShowMnemonic, text()).width();
        return {qMax(m_designedWidth, textWidth + 2 * margin), QPushButton::sizeHint().height()};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

private:
    int m_designedWidth;
};
