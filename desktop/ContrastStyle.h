#pragma once

#include <QProxyStyle>

// The application's style with the outlines of check boxes and radio buttons
// drawn so that they stand out from the window and from the box's own fill,
// in a light colour scheme and a dark one alike.
//
// Fusion, the style Qt picks on most Linux desktops, draws those outlines in
// the window colour made darker. With a dark scheme from the desktop (the
// palette a platform theme hands to Qt) that is a near-black line on a
// near-black window around a near-black box: an unticked box all but
// vanishes. This style draws the outline again, over Fusion's, in the
// scheme's own text colour mixed into its window colour, as little as gives a
// boundary that can be seen (a contrast of 3:1).
class ContrastStyle final : public QProxyStyle
{
    Q_OBJECT

public:
    // Takes the base style over, as QProxyStyle does.
    explicit ContrastStyle(QStyle *base);

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;

    // Puts this style over the application's style where that style is
    // Fusion; a style of the desktop's own (Breeze, say) knows its colour
    // scheme and is left alone, as is a style chosen with -style.
    static void install();

    // The colour an indicator's outline is drawn in with this palette, of at
    // least the given contrast with the window and the box's fill.
    static QColor outlineColour(const QPalette &palette, double contrast = 3.0);

    // The wanted colour if it can be read on the background (a contrast of
    // 4.5:1, as for text), else that colour mixed towards the background's
    // opposite (white on a dark background, black on a light one) as little
    // as makes it readable: a designed colour that a dark scheme would hide.
    static QColor readableOn(const QColor &wanted, const QColor &background);

    // The contrast ratio of two colours, from 1 (the same) to 21 (black and
    // white), from their relative luminance.
    static double contrastRatio(const QColor &first, const QColor &second);
};
