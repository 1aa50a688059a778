#pragma once

// Whether Qt will find its window system, asked before the application object exists:
// without a reachable X display Qt's X11 platform aborts the process. Other Qt platforms
// (chosen with QT_QPA_PLATFORM or -platform, such as offscreen) are left to Qt.

#include <QString>
#include <optional>

// The one line to print when the program cannot show anything, else nothing.
std::optional<QString> windowSystemProblem(int argc, char** argv);
