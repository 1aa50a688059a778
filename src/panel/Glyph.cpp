/*
 * Draws small line symbols from painter primitives, placed around the centre of a box and scaled
 * from half the requested size. `drawGlyph` sets up a round pen and no brush, which a shape may
 * replace, and restores the painter at the end. `GlyphLabel` keeps a shape, size and weight, and
 * on each paint works out a colour from its palette and calls `drawGlyph`.
 */
#include "Glyph.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

// Only the centre of `box` is used: the symbol is neither fitted nor clipped to it, so a `size`
// larger than the box spills over. The line weight is separate and does not grow with `size`.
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
        // Qt counts arcs in sixteenths of a degree, counter-clockwise from three o'clock. Starting
        // at 60° and sweeping 300° clockwise ends at 120°, which leaves a 60° gap centred on the
        // top.
        painter.drawArc(ring, 60 * 16, -300 * 16);
        painter.drawLine(QPointF(c.x(), c.y() - h - weight / 2), QPointF(c.x(), c.y()));
        break;
    }
    case GlyphShape::ChevronDown: {
        // Half the width and half the height: at size 10 the chevron is 9 wide and 4.5 high. The
        // sideways chevrons swap the two axes.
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
    case GlyphShape::ChevronLeft: {
        const qreal w = h * 0.9, d = h * 0.45;
        QPainterPath path(QPointF(c.x() + d, c.y() - w));
        path.lineTo(c.x() - d, c.y());
        path.lineTo(c.x() + d, c.y() + w);
        painter.drawPath(path);
        break;
    }
    case GlyphShape::Bookmark: {
        const qreal w = h * 0.62;
        QPainterPath path(QPointF(c.x() - w, c.y() - h));
        path.lineTo(c.x() + w, c.y() - h);
        path.lineTo(c.x() + w, c.y() + h);
        // The notch: at size 20 the middle of the lower edge is 4.5 below the centre, while the
        // corners are 10 below it.
        path.lineTo(c.x(), c.y() + h * 0.45);
        path.lineTo(c.x() - w, c.y() + h);
        path.closeSubpath();
        painter.drawPath(path);
        break;
    }
    case GlyphShape::CheckCircle: {
        QPainterPath disc;
        disc.addEllipse(c, h, h);
        // Filled without the pen, so the disc is exactly `size` across.
        painter.fillPath(disc, colour);
        // The check in the page colour reads as cut out of the disc.
        QPen cut(QColor::fromRgbF(0.14f, 0.14f, 0.14f), weight * 1.1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(cut);
        QPainterPath check(QPointF(c.x() - h * 0.45, c.y() + h * 0.02));
        check.lineTo(c.x() - h * 0.1, c.y() + h * 0.38);
        check.lineTo(c.x() + h * 0.48, c.y() - h * 0.34);
        painter.drawPath(check);
        break;
    }
    case GlyphShape::DottedCircle: {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        // Brings the ring of dots in by half the weight, so that their outer edges lie close to
        // `size`. The ten dots are 36° apart.
        const qreal r = h - weight / 2;
        for (int i = 0; i < 10; ++i) {
            const qreal a = i * 2 * M_PI / 10;
            painter.drawEllipse(QPointF(c.x() + r * std::cos(a), c.y() + r * std::sin(a)), weight * 0.55, weight * 0.55);
        }
        break;
    }
    case GlyphShape::Refresh: {
        // The smaller radius leaves room for the arrow heads, which reach outside the ring.
        const qreal r = h * 0.78;
        const QRectF ring(c.x() - r, c.y() - r, 2 * r, 2 * r);
        // The two arcs run from 20° to 160° and from 200° to 340°, leaving gaps of 40° at the
        // right and the left.
        painter.drawArc(ring, 20 * 16, 140 * 16);
        painter.drawArc(ring, 200 * 16, 140 * 16);
        const auto head = [&](qreal degrees, qreal turn) {
            const qreal a = degrees * M_PI / 180;
            // The sine is subtracted because angles run counter-clockwise here, as in `drawArc`,
            // while y grows downwards. The heads at 160° and 340° therefore meet the ends of the
            // arcs.
            const QPointF tip(c.x() + r * std::cos(a), c.y() - r * std::sin(a));
            const qreal t = a + turn * M_PI / 2;
            const qreal l = h * 0.42;
            QPainterPath arrow(QPointF(tip.x() + l * std::cos(t + 0.6), tip.y() - l * std::sin(t + 0.6)));
            arrow.lineTo(tip);
            arrow.lineTo(tip.x() + l * std::cos(t - 0.6), tip.y() - l * std::sin(t - 0.6));
            painter.drawPath(arrow);
        };
        head(160, 1);
        head(340, 1);
        break;
    }
    case GlyphShape::Pencil: {
        // From here the origin is the centre, and the pencil is drawn upright with its point down.
        // The turn of 45° is clockwise, so the point ends at the lower left; the final restore
        // undoes both transforms.
        painter.translate(c);
        painter.rotate(45);
        const qreal w = h * 0.3;
        // The body ends at 0.45 of the half size, exactly where the point begins.
        painter.drawRect(QRectF(-w, -h, 2 * w, h * 1.45));
        QPainterPath tip(QPointF(-w, h * 0.45));
        tip.lineTo(0, h);
        tip.lineTo(w, h * 0.45);
        painter.drawPath(tip);
        break;
    }
    case GlyphShape::Trash: {
        const qreal w = h * 0.62;
        painter.drawLine(QPointF(c.x() - h * 0.85, c.y() - h * 0.6), QPointF(c.x() + h * 0.85, c.y() - h * 0.6));
        painter.drawLine(QPointF(c.x() - h * 0.3, c.y() - h), QPointF(c.x() + h * 0.3, c.y() - h));
        // Left open at the top, where the lid line drawn above closes it. The lid overhangs the
        // can on both sides, and the can narrows to 85 % of its width at the bottom.
        QPainterPath can(QPointF(c.x() - w, c.y() - h * 0.6));
        can.lineTo(c.x() - w * 0.85, c.y() + h);
        can.lineTo(c.x() + w * 0.85, c.y() + h);
        can.lineTo(c.x() + w, c.y() - h * 0.6);
        painter.drawPath(can);
        painter.drawLine(QPointF(c.x(), c.y() - h * 0.25), QPointF(c.x(), c.y() + h * 0.65));
        break;
    }
    case GlyphShape::ArrowIntoTray:
    case GlyphShape::ArrowOutOfTray: {
        // The rim is open between −0.45 and 0.45 of the half size, so the arrow's shaft passes
        // through without touching it.
        QPainterPath tray(QPointF(c.x() - h * 0.45, c.y() - h * 0.15));
        tray.lineTo(c.x() - h * 0.85, c.y() - h * 0.15);
        tray.lineTo(c.x() - h * 0.85, c.y() + h);
        tray.lineTo(c.x() + h * 0.85, c.y() + h);
        tray.lineTo(c.x() + h * 0.85, c.y() - h * 0.15);
        tray.lineTo(c.x() + h * 0.45, c.y() - h * 0.15);
        painter.drawPath(tray);
        const bool in = shape == GlyphShape::ArrowIntoTray;
        const qreal top = c.y() - h, bottom = c.y() + h * 0.45;
        painter.drawLine(QPointF(c.x(), top), QPointF(c.x(), bottom));
        // `d` sets the barbs back from the tip along the shaft. At size 20 the inward arrow has
        // its tip 4.5 below the centre and its barbs 1 below; the outward one has its tip 10 above
        // and its barbs 6.5 above.
        const qreal tipY = in ? bottom : top, d = in ? -h * 0.35 : h * 0.35;
        QPainterPath head(QPointF(c.x() - h * 0.35, tipY + d));
        head.lineTo(c.x(), tipY);
        head.lineTo(c.x() + h * 0.35, tipY + d);
        painter.drawPath(head);
        break;
    }
    case GlyphShape::Grid: {
        // `g` is half the gap between the squares. At size 20 it is 1.6 and a side is 8.4, so two
        // sides and the gap of 3.2 fill the 20 exactly.
        const qreal g = h * 0.16, s = h - g;
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j)
                painter.drawRoundedRect(QRectF(c.x() - h + i * (s + 2 * g), c.y() - h + j * (s + 2 * g), s, s), 1, 1);
        break;
    }
    case GlyphShape::Display: {
        painter.drawRoundedRect(QRectF(c.x() - h, c.y() - h * 0.8, 2 * h, h * 1.3), 1.5, 1.5);
        painter.drawLine(QPointF(c.x(), c.y() + h * 0.5), QPointF(c.x(), c.y() + h * 0.85));
        painter.drawLine(QPointF(c.x() - h * 0.45, c.y() + h * 0.9), QPointF(c.x() + h * 0.45, c.y() + h * 0.9));
        break;
    }
    case GlyphShape::TwoRects: {
        // With no brush set, both outlines stay visible where the rectangles overlap.
        painter.drawRoundedRect(QRectF(c.x() - h * 0.55, c.y() - h, h * 1.55, h * 1.1), 1.5, 1.5);
        painter.drawRoundedRect(QRectF(c.x() - h, c.y() - h * 0.15, h * 1.55, h * 1.1), 1.5, 1.5);
        break;
    }
    }
    painter.restore();
}

GlyphLabel::GlyphLabel(GlyphShape shape, qreal size, qreal weight, QWidget* parent)
    : QWidget(parent), shape_(shape), size_(size), weight_(weight)
{
    // Clicks go to the widget beneath, so a glyph laid over a button does not block it.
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
    // Asks for the active group even in an inactive window, so the symbol does not change when the
    // window loses focus.
    QColor colour = palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText);
    // The factors multiply: a secondary symbol has 0.6 of the palette's alpha, and 0.3 once the
    // disabled factor below applies too.
    if (secondary_) colour.setAlphaF(colour.alphaF() * 0.6f);
    // Fainter still while disabled, unless the palette draws disabled widgets as enabled ones.
    if (!isEnabled() && palette().color(QPalette::Disabled, QPalette::WindowText)
                            != palette().color(QPalette::Active, QPalette::WindowText))
        colour.setAlphaF(colour.alphaF() * 0.5f);
    drawGlyph(painter, shape_, QRectF(rect()), size_, weight_, colour);
}
