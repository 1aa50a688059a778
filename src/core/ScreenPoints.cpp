/*
 * Maps points and rectangles between root pixels, logical pixels and bottom-left frames.
 * Conversions between root and logical pick a screen through `nearest`, then scale the offset from
 * that screen's corner by its ratio, so the corner itself stays put. The seam conversions use no
 * ratio: they shift by the main display's origin and, for rectangles, flip y with its height.
 * Nothing is cached, so each call works from the screens as reported at that moment.
 */
#include "ScreenPoints.h"

#include "platform/Platform.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>
#include <limits>

namespace {

// A screen's rectangle in root pixels: its logical corner, its size times its ratio.
QRectF rootGeometry(const QScreen* s)
{
    const QRect g = s->geometry();
    return QRectF(QPointF(g.topLeft()), QSizeF(g.size()) * s->devicePixelRatio());
}

// Zero inside the rectangle or on its edge. Outside, at most one term per axis is positive, which
// gives the straight line to the closest edge or corner.
double distance(const QRectF& r, QPointF p)
{
    const double dx = std::max({r.left() - p.x(), 0.0, p.x() - r.right()});
    const double dy = std::max({r.top() - p.y(), 0.0, p.y() - r.bottom()});
    return std::hypot(dx, dy);
}

template <typename Area> QScreen* nearest(QPointF p, Area area)
{
    QScreen* best = nullptr;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (QScreen* s : QGuiApplication::screens()) {
        const QRectF r = area(s);
        // The right and bottom edges are excluded, so a point on a shared border goes to the
        // screen that starts there: with screens at 0..1920 and 1920..3840, x = 1920 is on the
        // second.
        if (p.x() >= r.left() && p.x() < r.right() && p.y() >= r.top() && p.y() < r.bottom()) return s;
        // The strict comparison keeps the earlier screen in Qt's list when two are equally far.
        if (const double d = distance(r, p); d < bestDistance) {
            bestDistance = d;
            best = s;
        }
    }
    return best;
}

int rounded(double v) { return int(std::lround(v)); }

// The main display's top-left corner in root pixels and its height, as the seam knows
// them; right after a display change Qt may still report the old primary screen.
struct MainDisplay {
    Point origin;
    double height = 0;
};

MainDisplay mainDisplay()
{
    if (hasPlatform()) {
        const std::vector<Screen> screens = platform().screens().screens();
        // The first screen in the list stands for the main display. An empty list falls through to
        // Qt's primary screen.
        if (!screens.empty()) return {platform().screens().windowSystemOrigin(), screens.front().frame.height()};
    }
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary) return {};
    const QRectF r = rootGeometry(primary);
    return {Point{r.x(), r.y()}, r.height()};
}

} // namespace

QScreen* screenAtRoot(QPointF root) { return nearest(root, rootGeometry); }

QScreen* screenAtLogical(QPoint logical)
{
    return nearest(QPointF(logical), [](const QScreen* s) { return QRectF(s->geometry()); });
}

double ratioAtRoot(QPointF root)
{
    const QScreen* s = screenAtRoot(root);
    return s ? s->devicePixelRatio() : 1;
}

QPoint toLogical(QPointF root)
{
    const QScreen* s = screenAtRoot(root);
    if (!s) return QPoint(rounded(root.x()), rounded(root.y()));
    const QPointF corner = s->geometry().topLeft();
    // At ratio 2 with the corner at (1920, 0), root (2120, 100) is offset by (200, 100) and
    // becomes logical (2020, 50).
    const QPointF p = corner + (root - corner) / s->devicePixelRatio();
    return QPoint(rounded(p.x()), rounded(p.y()));
}

QRect toLogical(const QRect& root)
{
    const double ratio = ratioAtRoot(root.topLeft());
    // The whole size is divided by the ratio at the top-left corner, even when the rectangle
    // reaches onto a screen with another ratio.
    return QRect(toLogical(QPointF(root.topLeft())), QSize(rounded(root.width() / ratio), rounded(root.height() / ratio)));
}

QPointF toRoot(QPoint logical)
{
    const QScreen* s = screenAtLogical(logical);
    if (!s) return QPointF(logical);
    const QPointF corner = s->geometry().topLeft();
    return corner + (QPointF(logical) - corner) * s->devicePixelRatio();
}

QRect toRoot(const QRect& logical)
{
    const QScreen* s = screenAtLogical(logical.topLeft());
    const double ratio = s ? s->devicePixelRatio() : 1;
    const QPointF corner = toRoot(logical.topLeft());
    return QRect(rounded(corner.x()), rounded(corner.y()), rounded(logical.width() * ratio),
                 rounded(logical.height() * ratio));
}

QPointF rootOfDisplayPoint(Point p)
{
    const MainDisplay main = mainDisplay();
    return QPointF(main.origin.x + p.x, main.origin.y + p.y);
}

Rect seamFrameOfRoot(const QRect& root)
{
    const MainDisplay main = mainDisplay();
    // The frame's y is its bottom edge measured up from the main display's bottom: with origin (0,
    // 0) and height 1080, a root rectangle at y 100 and 200 high gets 1080 - 100 - 200 = 780.
    return Rect(root.x() - main.origin.x, main.height - (root.y() - main.origin.y) - root.height(), root.width(),
                root.height());
}

QRect rootOfSeamFrame(const Rect& frame)
{
    const MainDisplay main = mainDisplay();
    return QRect(rounded(main.origin.x + frame.minX()), rounded(main.origin.y + main.height - frame.maxY()),
                 rounded(frame.width()), rounded(frame.height()));
}

Rect toScreenFrame(const QRect& r, const QRect& primary)
{
    return Rect(r.x() - primary.x(), primary.y() + primary.height() - r.y() - r.height(), r.width(), r.height());
}

QRect fromScreenFrame(const Rect& r, const QRect& primary)
{
    return QRect(rounded(primary.x() + r.minX()), rounded(primary.y() + primary.height() - r.minY() - r.height()),
                 rounded(r.width()), rounded(r.height()));
}
