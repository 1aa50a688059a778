// The main of every test program: a Qt application on the offscreen platform (widgets can
// be built and shown without a display) with the preferences in a scratch folder, so no
// test ever touches the user's files.

#include "panel/Theme.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // The offscreen platform, with the options a test run gives it (a list of screens).
    if (!qgetenv("QT_QPA_PLATFORM").startsWith("offscreen")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The developer's own session type never reaches a test; those about it set it.
    qunsetenv("XDG_SESSION_TYPE");
    qunsetenv("WAYLAND_DISPLAY");
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    QApplication app(argc, argv);
    applyTheme(); // the program's own defaults, so grabs and text widths match it
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
