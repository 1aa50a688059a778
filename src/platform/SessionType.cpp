/*
 * Reads two environment variables in turn; the first Wayland sign wins.
 */
#include "SessionType.h"

QString waylandSessionSign()
{
    const QString type = qEnvironmentVariable("XDG_SESSION_TYPE");
    if (type.compare(QLatin1String("wayland"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("XDG_SESSION_TYPE=") + type;
    // Reached even when the type is set to something else, such as x11.
    const QString display = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (!display.isEmpty()) return QStringLiteral("WAYLAND_DISPLAY=") + display;
    return {};
}
