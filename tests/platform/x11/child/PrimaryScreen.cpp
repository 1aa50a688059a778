// An application on the X server named by DISPLAY that prints the geometry of the screen
// Qt takes as its primary one ("x y width height", device-independent pixels) and exits.

#include <QGuiApplication>
#include <QScreen>
#include <cstdio>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return 1;
    const QRect g = screen->geometry();
    std::printf("%d %d %d %d\n", g.x(), g.y(), g.width(), g.height());
    return 0;
}
