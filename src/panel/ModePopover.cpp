/*
 * Shows one content widget in a popup window under an anchor widget. The content is set first;
 * popUp() then sizes and places the window before showing it, and layout changes while it is
 * visible run the same fitting again. A press outside hides it, and hiding for whatever reason
 * ends in closed().
 */
#include "ModePopover.h"
#include "panel/PopoverPlacement.h"
#include "panel/OutlinedPlate.h"
#include "panel/Theme.h"
#include "panel/RoundedShape.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

namespace {
const QColor background = QColor::fromRgbF(0.16f, 0.16f, 0.16f);
constexpr int gapBelowAnchor = 4;
} // namespace

ModePopover::ModePopover(QWidget* anchor) : QFrame(anchor, Qt::Popup | Qt::FramelessWindowHint), anchor_(anchor)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // A window does not take its parent's palette: the dark scheme is set here.
    QPalette dark = darkPalette(palette());
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base})
        dark.setColor(role, background);
    setPalette(dark);
    RoundedShape::attach(this, 10);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void ModePopover::setContent(QWidget* content)
{
    if (content_) {
        // Hidden at once because the old widget stays in the layout until it is deleted and would
        // still take up room. Deletion waits for the event loop, so content whose own signal led
        // here outlives its handler.
        content_->hide();
        content_->deleteLater();
    }
    content_ = content;
    content->setParent(this);
    layout()->addWidget(content);
    content->show();
}

void ModePopover::popUp()
{
    fit();
    show();
}

void ModePopover::fit()
{
    layout()->activate();
    QSize size = layout()->totalSizeHint();
    // Wrapped text needs a height that depends on the width, so the height is asked for again at
    // the chosen width.
    if (layout()->hasHeightForWidth()) size.setHeight(layout()->totalHeightForWidth(size.width()));
    resize(size);
    QPoint at(0, 0);
    if (anchor_) {
        // Centred under the anchor: 100 wide and 22 high with a popover 212 wide gives (-56, 26)
        // in the anchor's coordinates, before the panel limit is applied.
        at = anchor_->mapToGlobal(QPoint(anchor_->width() / 2 - size.width() / 2, anchor_->height() + gapBelowAnchor));
        at = keptWithinPanel(anchor_, QRect(at, size));
    }
    move(at);
}

bool ModePopover::event(QEvent* e)
{
    const bool handled = QFrame::event(e);
    // Content that grows or shrinks (a section unfolds, a row appears) resizes the popover.
    if (e->type() == QEvent::LayoutRequest && isVisible()) fit();
    return handled;
}

void ModePopover::hideEvent(QHideEvent* e)
{
    QFrame::hideEvent(e);
    emit closed();
}

void ModePopover::mousePressEvent(QMouseEvent* e)
{
    // An open popup also receives presses outside itself. Unless WA_NoMouseReplay is set, Qt may
    // pass such a press on to the widget beneath once the popup has closed.
    if (rect().contains(e->position().toPoint())) {
        QFrame::mousePressEvent(e);
        return;
    }
    // Outside: the popover closes. On its own button the press must not toggle again.
    if (anchor_ && anchor_->rect().contains(anchor_->mapFromGlobal(e->globalPosition().toPoint())))
        setAttribute(Qt::WA_NoMouseReplay);
    hide();
}

void ModePopover::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintOutlinedPlate(painter, rect(), 10, background, QColor(255, 255, 255, 28));
}
