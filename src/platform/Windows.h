#pragma once

// The window server's window list and the running applications.

#include "Geometry.h"

#include <QString>
#include <optional>
#include <vector>

// One entry of the window list. Fields a window does not report are absent.
struct WindowInfo {
    quint64 number = 0;
    std::optional<qint64> layer;    // 0 is the normal window layer
    std::optional<qint64> ownerPID;
    std::optional<Rect> bounds;     // global display points
    QString ownerName;
};

enum WindowListOption : quint32 {
    OnScreenOnly = 1 << 0,
    ExcludeDesktopElements = 1 << 4,
};

enum class ActivationPolicy {
    Regular,    // an ordinary application
    Accessory,  // no Dock icon, may show windows
    Prohibited, // background only
};

class Windows {
public:
    virtual ~Windows() = default;

    // Front to back; none when the window server gives no list.
    virtual std::optional<std::vector<WindowInfo>> windowList(quint32 options, quint64 relativeToWindow) const = 0;
    // The activation policy of a running application; none when no application runs
    // under that process ID.
    virtual std::optional<ActivationPolicy> activationPolicy(qint64 pid) const = 0;
    // This program's own process ID.
    virtual qint64 currentProcessId() const = 0;
};
