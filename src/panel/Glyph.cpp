#include "Glyph.h"

#include <QPainter>
#include <QPainterPath>

void drawGlyph(QPainter& painter, GlyphShape shape, const QRectF& box, qreal size, qreal weight,
               const QColor& colour)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(colour, weight, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const QPointF c = box.center();
    const qreal h = size / 2;
    switch (shape) {
    case GlyphShape::Power: {
        // An open ring with a stroke through the gap at the top.
        const QRectF ring(c.x() - h, c.y() - h + weight / 2, size, size);
        painter.drawArc(ring, 60 * 16, -300 * 16);
        painter.drawLine(QPointF(c.x(), c.y() - h - weight / 2), QPointF(c.x(), c.y()));
        break;
    }
    case GlyphShape::ChevronDown: {
        const qreal w = h * 0.9, d = h * 0.45;
        QPainterPath path(QPointF(c.x() - w, c.y() - d));
        path.lineTo(c.x(), c.y() + d);
        path.lineTo(c.x() + w, c.y() - d);
        painter.drawPath(path);
        break;
    }
    case GlyphShape::ChevronRight: {
        const qreal w = h * 0.9, d = h * 0.45;
        QPainterPath path(QPointF(c.x() - d, c.y() - w));
        path.lineTo(c.x() + d, c.y());
        path.lineTo(c.x() - d, c.y() + w);
        painter.drawPath(path);
        break;
    }
    }
    painter.restore();
}

GlyphLabel::GlyphLabel(GlyphShape shape, qreal size, qreal weight, QWidget* parent)
    : QWidget(parent), shape_(shape), size_(size), weight_(weight)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void GlyphLabel::setShape(GlyphShape shape)
{
    if (shape == shape_) return;
    shape_ = shape;
    update();
}

void GlyphLabel::setSecondary(bool secondary)
{
    secondary_ = secondary;
    update();
}

void GlyphLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QColor colour = palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText);
    if (secondary_) colour.setAlphaF(colour.alphaF() * 0.6f);
    if (!isEnabled()) colour.setAlphaF(colour.alphaF() * 0.5f);
    drawGlyph(painter, shape_, QRectF(rect()), size_, weight_, colour);
}
