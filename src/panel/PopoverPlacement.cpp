#include "PopoverPlacement.h"

#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {

// `from` moved into [low, high - size]; a box larger than the room starts at `low`.
int clampInto(int from, int size, int low, int high)
{
    return std::max(low, std::min(from, high - size + 1));
}

} // namespace

QPoint keptWithinPanel(const QWidget* anchor, const QRect& wanted)
{
    QPoint at = wanted.topLeft();
    if (!anchor) return at;
    const QWidget* panel = anchor->window();
    const QRect sides(panel->mapToGlobal(QPoint(0, 0)), panel->size());
    at.setX(clampInto(at.x(), wanted.width(), sides.left(), sides.right()));
    if (const QScreen* screen = anchor->screen()) {
        const QRect room = screen->availableGeometry();
        at.setX(clampInto(at.x(), wanted.width(), room.left(), room.right()));
        at.setY(clampInto(at.y(), wanted.height(), room.top(), room.bottom()));
    }
    return at;
}
