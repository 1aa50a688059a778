/*
 * Paints a list row from left to right: plate, number, label, check mark. The columns have fixed
 * widths and the label takes what is left between them. `setCurrent` only stores the flag and asks
 * for a repaint; `paintEvent` reads it for the plate and the mark.
 */
#include "CheckRow.h"

#include "panel/Brand.h"
#include "panel/PixelFont.h"

#include <QPainter>
#include <QPainterPath>

CheckRow::CheckRow(int number, const QString& label, int width, QWidget* parent)
    : QAbstractButton(parent), number_(number), width_(width)
{
    setText(label);
    setAccessibleName(label);
    setFixedHeight(28);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void CheckRow::setCurrent(bool current)
{
    if (current == current_) return;
    current_ = current;
    update();
}

void CheckRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) p.setOpacity(0.4);
    if (current_) {
        QPainterPath plate;
        plate.addRoundedRect(QRectF(rect()), 6, 6);
        p.fillPath(plate, QColor::fromRgbF(1, 1, 1, 0.08f));
    }
    // Set after the plate is filled, so a press dims the number, label and mark but not the plate.
    if (isDown()) p.setOpacity(0.65);

    // The system fonts here draw digits of one width.
    p.setFont(sized(font(), 11, QFont::Medium));
    p.setPen(QColor::fromRgbF(1, 1, 1, 0.6f));
    // 7 is shown as "07".
    const QString digits = number_ == 0 ? QString() : QString::asprintf("%02d", number_);
    p.drawText(QRectF(9, 0, 17, height()), Qt::AlignLeft | Qt::AlignVCenter, digits);

    const qreal left = 9 + 17 + 9;
    const qreal checkWidth = 16;
    const QFont labelFont = font();
    p.setFont(labelFont);
    p.setPen(Qt::white);
    // The mark's space is kept on other rows too, so a label is cut at the same place whether or
    // not its row is current. A row 240 wide leaves 180.
    const qreal room = width() - 9 - left - checkWidth;
    p.drawText(QRectF(left, 0, room, height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               QFontMetricsF(labelFont).elidedText(text(), Qt::ElideRight, room));

    if (current_) {
        QPen pen(brand(), 1.8);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        p.setPen(pen);
        const QPointF c(width() - 9 - 6, height() / 2.0);
        const QPointF tick[] = {c + QPointF(-4.5, 0), c + QPointF(-1.5, 3.5), c + QPointF(4.5, -4)};
        p.drawPolyline(tick, 3);
    }
}
