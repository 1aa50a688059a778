/*
 * Sets up a black, frameless window that takes no focus, and converts its frame between
 * bottom-left and Qt's top-left coordinates. `setFrame` and `frame` are inverses, apart from the
 * fractions cut off when converting to whole units.
 */
#include "ZoneSurface.h"

#include <QGuiApplication>
#include <QScreen>

namespace {
// Screens' bottom-left coordinates against Qt's top-left ones share the primary screen's
// bottom edge.
double flipBase()
{
    // Top plus height is used because `QRect::bottom()` lies one less than the true edge.
    const QScreen* primary = QGuiApplication::primaryScreen();
    return primary ? primary->geometry().top() + primary->geometry().height() : 0;
}
} // namespace

ZoneSurface::ZoneSurface(bool takesMouse)
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
                           Qt::X11BypassWindowManagerHint | Qt::NoDropShadowWindowHint)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents, !takesMouse);
    setFocusPolicy(Qt::NoFocus);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);
}

void ZoneSurface::setFrame(const Rect& frame)
{
    const double base = flipBase();
    // Qt's top comes from the frame's upper edge: with a base of 1080, a frame from y 100 to 500
    // gets top 580 and height 400, and `frame` turns that back into 100.
    setGeometry(int(frame.minX()), int(base - frame.maxY()), int(frame.width()), int(frame.height()));
}

Rect ZoneSurface::frame() const
{
    const QRect g = geometry();
    return Rect(g.x(), flipBase() - (g.y() + g.height()), g.width(), g.height());
}
