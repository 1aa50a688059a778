#include "WindowSystemCheck.h"

#include <X11/Xlib.h>
#include <cstring>

namespace {

// The Qt platform plugin the application will load: the -platform argument, else
// QT_QPA_PLATFORM, else Qt's default on Linux, xcb. A list ("xcb;offscreen") starts
// with the first entry; "name:options" carries options after the name.
QString qtPlatform(int argc, char** argv)
{
    QString requested = qEnvironmentVariable("QT_QPA_PLATFORM");
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0) requested = QString::fromLocal8Bit(argv[i + 1]);
    const QString first = requested.section(QLatin1Char(';'), 0, 0).section(QLatin1Char(':'), 0, 0).trimmed();
    return first.isEmpty() ? QStringLiteral("xcb") : first;
}

const char* const howToStart =
    "start Quorvel in a desktop session, or with scripts/run.sh, which makes a private screen when DISPLAY is not set";

} // namespace

std::optional<QString> windowSystemProblem(int argc, char** argv)
{
    if (qtPlatform(argc, argv) != QLatin1String("xcb")) return std::nullopt;
    const QString display = qEnvironmentVariable("DISPLAY");
    if (display.isEmpty())
        return QStringLiteral("quorvel: no X display to show the panel on (DISPLAY is not set); %1")
            .arg(QLatin1String(howToStart));
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy)
        return QStringLiteral("quorvel: cannot open the X display %1; %2").arg(display, QLatin1String(howToStart));
    XCloseDisplay(dpy);
    return std::nullopt;
}
