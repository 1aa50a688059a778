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

QPoint keptWithin(const QRect& wanted, const QRect& panel, const QRect& screen)
{
    QPoint at = wanted.topLeft();
    at.setX(clampInto(at.x(), wanted.width(), panel.left(), panel.right()));
    if (screen.isValid()) {
        at.setX(clampInto(at.x(), wanted.width(), screen.left(), screen.right()));
        at.setY(clampInto(at.y(), wanted.height(), screen.top(), screen.bottom()));
    }
    return at;
}

QPoint keptWithinPanel(const QWidget* anchor, const QRect& wanted)
{
    if (!anchor) return wanted.topLeft();
    const QWidget* panel = anchor->window();
    const QScreen* screen = anchor->screen();
    return keptWithin(wanted, QRect(panel->mapToGlobal(QPoint(0, 0)), panel->size()),
                      screen ? screen->availableGeometry() : QRect());
}
