/*
 * A button whose size follows its contents: carry() installs the layout that sizeHint() then
 * reads, and the pressed and released signals switch an opacity effect on the carried widget.
 */
#include "CardButton.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>

CardButton::CardButton(QSize fallback, QWidget* parent) : QAbstractButton(parent), fallback_(fallback)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
}

void CardButton::carry(QWidget* label)
{
    // Call once per button: a widget holds one layout, and Qt refuses a second.
    auto* inside = new QHBoxLayout(this);
    inside->setContentsMargins(0, 0, 0, 0);
    inside->addWidget(label);
    // A plain button: its label dims while it is held down.
    auto* dim = new QGraphicsOpacityEffect(label);
    dim->setOpacity(0.65);
    // Disabled rather than set to 1.0, so the label paints directly while the button is up.
    dim->setEnabled(false);
    label->setGraphicsEffect(dim);
    connect(this, &QAbstractButton::pressed, dim, [dim]() { dim->setEnabled(true); });
    connect(this, &QAbstractButton::released, dim, [dim]() { dim->setEnabled(false); });
}

QSize CardButton::sizeHint() const { return layout() ? layout()->sizeHint() : fallback_; }
