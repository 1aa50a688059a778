// The main of the window tests: Qt on the fixture's X server, so this program's windows are
// real X windows under its window manager. Without a reachable server Qt runs offscreen and
// every test skips, saying why.

#include "X11ServerTest.h"

#include "platform/qt/WindowPixels.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString reachableDisplay()
{
    QString reason;
    const QString display = fixtureDisplay(&reason);
    if (display.isEmpty() || !XProbe(display).ok()) return {};
    return display;
}

} // namespace

int main(int argc, char** argv)
{
    const QString display = reachableDisplay();
    if (display.isEmpty()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    } else {
        qputenv("QT_QPA_PLATFORM", "xcb");
        qputenv("DISPLAY", display.toLocal8Bit());
    }
    // --scale-factor=N runs Qt at device pixel ratio N; --screen-factors=NAME=N,... gives
    // screens ratios of their own. Both go before Qt starts.
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg.startsWith("--scale-factor=")) qputenv("QT_SCALE_FACTOR", arg.mid(int(qstrlen("--scale-factor="))));
        if (arg.startsWith("--screen-factors="))
            qputenv("QT_SCREEN_SCALE_FACTORS", arg.mid(int(qstrlen("--screen-factors="))).replace(',', ';'));
    }
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    // The windows send their pixels as the program's do.
    WindowPixels pixels = WindowPixels::inRequests();
    QApplication app(argc, argv);
    pixels.connected();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
