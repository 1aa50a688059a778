#include "OptionsButton.h"

#include "core/Control.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

OptionsButton::OptionsButton(Control& c, QWidget* parent) : QAbstractButton(parent), c_(c)
{
    setFixedSize(24, 24);
    setAccessibleName(QStringLiteral("기본 설정"));
    setToolTip(QStringLiteral("기본 설정"));
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, [this]() { c_.showPreferences(); });
}

void OptionsButton::paintEvent(QPaintEvent*)
{
    // A gear about 14 points across, in the secondary colour: eight teeth round a ring.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (isDown()) p.setOpacity(0.65);
    const QPointF centre = QRectF(rect()).center();
    const qreal outer = 7.5, inner = 5.6, teeth = 8;
    QPainterPath gear;
    for (int i = 0; i < teeth * 4; ++i) {
        // Each tooth: two points on the outer radius, two on the inner one.
        const qreal angle = (i - 0.5) * M_PI * 2 / (teeth * 4);
        const qreal r = (i % 4 == 0 || i % 4 == 1) ? outer : inner;
        const QPointF point = centre + QPointF(qCos(angle) * r, qSin(angle) * r);
        if (i == 0)
            gear.moveTo(point);
        else
            gear.lineTo(point);
    }
    gear.closeSubpath();
    gear.addEllipse(centre, 2.4, 2.4);
    gear.setFillRule(Qt::OddEvenFill);
    p.fillPath(gear, QColor::fromRgbF(1, 1, 1, 0.6f));
}
