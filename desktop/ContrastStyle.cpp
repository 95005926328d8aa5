#include "ContrastStyle.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <QStyleOption>

#include <cmath>

namespace {

// What a boundary of a control needs to be seen against what is around it;
// a round one more, since smoothing spreads its thin line over two pixels.
constexpr double BoundaryContrast = 3.0;
constexpr double RoundBoundaryContrast = 4.5;
// What text needs to be read on its background.
constexpr double TextContrast = 4.5;

double linearChannel(double value)
{
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double relativeLuminance(const QColor &colour)
{
    const QColor rgb = colour.toRgb();
    return 0.2126 * linearChannel(rgb.redF()) + 0.7152 * linearChannel(rgb.greenF())
         + 0.0722 * linearChannel(rgb.blueF());
}

// The colour that is `percent` of the way from `from` to `to`.
QColor mixed(const QColor &from, const QColor &to, int percent)
{
    const auto channel = [percent](int a, int b) { return a + (b - a) * percent / 100; };
    const QColor a = from.toRgb();
    const QColor b = to.toRgb();
    return QColor(channel(a.red(), b.red()), channel(a.green(), b.green()), channel(a.blue(), b.blue()));
}

} // namespace

ContrastStyle::ContrastStyle(QStyle *base)
    : QProxyStyle(base)
{
}

void ContrastStyle::install()
{
    QStyle *current = QApplication::style();
    if (!current || qobject_cast<ContrastStyle *>(current))
        return;
    if (current->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0)
        return;
    // A style of its own: the application's style belongs to the application,
    // which deletes it when another takes its place.
    QStyle *base = QStyleFactory::create(current->name());
    if (base)
        QApplication::setStyle(new ContrastStyle(base));
}

double ContrastStyle::contrastRatio(const QColor &first, const QColor &second)
{
    const double a = relativeLuminance(first);
    const double b = relativeLuminance(second);
    return (qMax(a, b) + 0.05) / (qMin(a, b) + 0.05);
}

QColor ContrastStyle::outlineColour(const QPalette &palette, double contrast)
{
    const QColor window = palette.color(QPalette::Window);
    const QColor fill = palette.color(QPalette::Base);
    const QColor text = palette.color(QPalette::WindowText);
    for (int percent = 30; percent < 100; percent += 5) {
        const QColor outline = mixed(window, text, percent);
        if (contrastRatio(outline, window) >= contrast && contrastRatio(outline, fill) >= contrast)
            return outline;
    }
    return text;
}

QColor ContrastStyle::readableOn(const QColor &wanted, const QColor &background)
{
    const QColor opposite = relativeLuminance(background) < 0.18 ? QColor(Qt::white) : QColor(Qt::black);
    for (int percent = 0; percent < 100; percent += 5) {
        const QColor colour = mixed(wanted, opposite, percent);
        if (contrastRatio(colour, background) >= TextContrast)
            return colour;
    }
    return opposite;
}

void ContrastStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                  const QWidget *widget) const
{
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    if (element != PE_IndicatorCheckBox && element != PE_IndicatorRadioButton)
        return;
    // A box reached with the keyboard shows the focus in its outline, in the
    // scheme's highlight colour: that outline stays.
    if ((option->state & State_HasFocus) && (option->state & State_KeyboardFocusChange))
        return;

    // The outline follows Fusion's own line exactly, so it replaces that
    // line rather than doubling it.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setBrush(Qt::NoBrush);
    const bool round = element == PE_IndicatorRadioButton;
    painter->setPen(QPen(outlineColour(option->palette, round ? RoundBoundaryContrast : BoundaryContrast), 1));
    const QRect rect = option->rect;
    if (!round) {
        painter->translate(0.5, 0.5);
        painter->drawRect(rect.adjusted(0, 0, -1, -1));
    } else {
        QPainterPath circle;
        const QPointF centre = rect.center() + QPoint(1, 1);
        const qreal radius = (rect.width() + (rect.width() + 1) % 2) / 2.0 - 1;
        circle.addEllipse(centre, radius, radius);
        painter->drawPath(circle);
    }
    painter->restore();
}
