#include "Shape.h"

#include <QPainter>

namespace korvanel {

Shape::Shape(QWidget *parent) : QWidget(parent)
{
    // Keys belong to the window, never to an indicator.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void Shape::setBrushColor(const QColor &color)
{
    if (color == brush_)
        return;
    brush_ = color;
    update();
}

void Shape::setCircle(bool circle)
{
    if (circle == circle_)
        return;
    circle_ = circle;
    update();
}

void Shape::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A cosmetic 1-px pen on half-pixel edges keeps the outline one device pixel wide and
    // sharp at any scale factor.
    QPen pen(Qt::black);
    pen.setCosmetic(true);
    p.setPen(pen);
    p.setBrush(brush_);
    const int side = qMin(width(), height());
    if (circle_) {
        p.drawEllipse(QRectF(0.5, 0.5, side - 1, side - 1));
    } else {
        // Corners are quarter ellipses a quarter of the side across (16 px at 65).
        const qreal corner = side / 4;
        p.drawRoundedRect(QRectF(0.5, 0.5, width() - 1, height() - 1), corner / 2, corner / 2);
    }
}

} // namespace korvanel
