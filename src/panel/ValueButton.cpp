#include "ValueButton.h"

#include <QEvent>
#include <QMenu>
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
    if (e->type() != QEvent::Paint) known_.reset();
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
    // A step changes the text alone, so the state of the last paint is taken again while
    // nothing that could change it happened: building the style option costs more than
    // the copy of the look.
    const int signature = stateSignature();
    QStyleOptionButton option;
    bool built = false;
    if (!known_ || known_->signature != signature) {
        initStyleOption(&option);
        built = true;
        known_ = Known{signature, int(option.state), int(option.features)};
    }
    const Look look{text(), known_->state, known_->features};
    const QImage* drawn = looks_.find(look);
    if (!drawn) {
        if (!built) initStyleOption(&option);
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

int ValueButton::stateSignature() const
{
    const bool flags[] = {isDown(),    isChecked(), isDefault(), autoDefault(), isFlat(),
                          menu() != nullptr, hasFocus(), underMouse(), isEnabled(),
                          window()->testAttribute(Qt::WA_KeyboardFocusChange)};
    int signature = 0;
    for (bool f : flags) signature = signature << 1 | int(f);
    return signature;
}
