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
    // Also within the panel's height: below it lie the tray and, on a screen whose work area
    // the window manager does not give per screen, Qt's available area reaches under the tray.
    at.setY(clampInto(at.y(), wanted.height(), panel.top(), panel.bottom()));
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
