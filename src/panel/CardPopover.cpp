/*
 * A fixed-width popup that paints its own rounded plate on a translucent window and reports hiding
 * through one callback, so its owner's open state follows however it was closed.
 */
#include "CardPopover.h"

#include "panel/OutlinedPlate.h"

#include <QMouseEvent>
#include <QPainter>

CardPopover::CardPopover(QWidget* anchor, int width, std::function<void()> closed)
    : QWidget(anchor, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint),
      anchor_(anchor),
      closed_(std::move(closed))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedWidth(width);
}

void CardPopover::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paintOutlinedPlate(p, rect(), 10, QColor::fromRgbF(0.17f, 0.17f, 0.17f), QColor::fromRgbF(1, 1, 1, 0.12f));
}

void CardPopover::mousePressEvent(QMouseEvent* e)
{
    // A popup also receives presses outside its rectangle. The attribute must be set before the
    // base handler, which closes the popup.
    if (!rect().contains(e->position().toPoint()) && anchor_ &&
        QRect(anchor_->mapToGlobal(QPoint(0, 0)), anchor_->size()).contains(e->globalPosition().toPoint()))
        setAttribute(Qt::WA_NoMouseReplay);
    QWidget::mousePressEvent(e);
}

void CardPopover::hideEvent(QHideEvent* e)
{
    QWidget::hideEvent(e);
    if (closed_) closed_();
}
