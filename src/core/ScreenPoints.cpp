#include "ScreenPoints.h"

#include "platform/Platform.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

QRect primaryScreenGeometry()
{
    const QScreen* primary = QGuiApplication::primaryScreen();
    return primary ? primary->geometry() : QRect();
}

QRect mainScreenGeometry()
{
    const std::vector<Screen> screens = hasPlatform() ? platform().screens().screens() : std::vector<Screen>();
    if (screens.empty()) return primaryScreenGeometry();
    const Point origin = platform().screens().windowSystemOrigin();
    const Rect& main = screens.front().frame;
    return QRect(int(std::lround(origin.x)), int(std::lround(origin.y)), int(std::lround(main.width())),
                 int(std::lround(main.height())));
}

Rect toScreenFrame(const QRect& r, const QRect& primary)
{
    return Rect(r.x() - primary.x(), primary.y() + primary.height() - r.y() - r.height(), r.width(), r.height());
}

QRect fromScreenFrame(const Rect& r, const QRect& primary)
{
    return QRect(int(std::lround(primary.x() + r.minX())),
                 int(std::lround(primary.y() + primary.height() - r.minY() - r.height())), int(std::lround(r.width())),
                 int(std::lround(r.height())));
}

QPoint fromDisplayPoint(Point p, const QRect& primary)
{
    return QPoint(int(std::lround(primary.x() + p.x)), int(std::lround(primary.y() + p.y)));
}
