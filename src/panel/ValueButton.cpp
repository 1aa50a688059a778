#include "ValueButton.h"

#include <QEvent>
#include <QPainter>
#include <QStyleOptionButton>

#include <cmath>

ValueButton::ValueButton(QWidget* parent) : QPushButton(parent)
{
    setStyleSheet(
        QStringLiteral("QPushButton { border: none; background: palette(window); padding: 0; text-align: right; }"));
}

bool ValueButton::event(QEvent* e)
{
    const bool handled = QPushButton::event(e);
    switch (e->type()) {
    case QEvent::Polish:
    case QEvent::StyleChange:
        // Every polish by a style sheet clears the opaque mark, so it is set again after each.
        setAttribute(Qt::WA_OpaquePaintEvent);
        looks_.clear();
        break;
    case QEvent::PaletteChange:
    case QEvent::FontChange:
    case QEvent::LayoutDirectionChange: looks_.clear(); break;
    default: break;
    }
    return handled;
}

void ValueButton::paintEvent(QPaintEvent* e)
{
    const qreal ratio = devicePixelRatioF();
    if (ratio != std::round(ratio)) {
        QPushButton::paintEvent(e);
        return;
    }
    if (size() != drawnSize_ || ratio != drawnRatio_) {
        looks_.clear();
        drawnSize_ = size();
        drawnRatio_ = ratio;
    }
    QStyleOptionButton option;
    initStyleOption(&option);
    const Look look{option.text, int(option.state), int(option.features)};
    const QImage* drawn = looks_.find(look);
    if (!drawn) {
        QImage image(size() * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        QPainter p(&image);
        // What a painter on the widget starts with, as the button's own paint has it.
        p.setFont(font());
        p.setPen(QPen(palette().brush(foregroundRole()), 1));
        p.setBackground(palette().brush(backgroundRole()));
        p.setLayoutDirection(layoutDirection());
        style()->drawControl(QStyle::CE_PushButton, &option, &p, this);
        p.end();
        drawn = &looks_.keep(look, std::move(image));
    }
    QPainter p(this);
    p.drawImage(QPointF(0, 0), *drawn);
}
