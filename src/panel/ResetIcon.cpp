#include "ResetIcon.h"

#include <QPainter>
#include <QPainterPath>

ResetIcon::ResetIcon(const QString& name, bool isDefault, std::function<void()> reset, QWidget* parent)
    : QAbstractButton(parent), name_(name), reset_(std::move(reset))
{
    setFixedSize(side, side);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::ArrowCursor);
    const QString help = name_ + QStringLiteral(" 초기화");
    setToolTip(help);
    setAccessibleName(help);
    setDefault(isDefault);
    connect(this, &QAbstractButton::clicked, this, [this]() {
        if (reset_) reset_();
    });
}

void ResetIcon::setDefault(bool isDefault)
{
    // Rows set this on every change of their value; only a change of state repaints.
    if (isDefault == isDefault_ && isEnabled() == !isDefault) return;
    isDefault_ = isDefault;
    setEnabled(!isDefault);
    update();
}

void ResetIcon::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor colour = palette().color(QPalette::Active, QPalette::WindowText);
    if (isDefault_) colour.setAlphaF(colour.alphaF() * 0.6f);
    if (isDown()) colour.setAlphaF(colour.alphaF() * 0.5f);

    // A counter-clockwise arrow the size of a 12-point semibold symbol: an open circle
    // with its gap at the upper left and the arrowhead at the top, pointing into the gap.
    const QPointF centre = QRectF(rect()).center();
    const qreal radius = 5;
    const QRectF circle(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    QPainterPath arc;
    arc.arcMoveTo(circle, 150);
    arc.arcTo(circle, 150, 300);
    p.setPen(QPen(colour, 1.7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(arc);

    const QPointF top(centre.x(), centre.y() - radius);
    QPainterPath head;
    head.moveTo(top + QPointF(1.4, -3));
    head.lineTo(top + QPointF(-1.8, 0));
    head.lineTo(top + QPointF(1.4, 3));
    p.drawPath(head);
}
