#pragma once

// Screen capture: the permission, the list of what can be captured, and streams that deliver
// the frames of one display to their owner. Every callback runs on the main thread, later
// than the call that asked for it (never from inside that call). After `stopStream` a
// stream reports nothing more, neither frames nor its end.

#include "DisplayTypes.h"
#include "Geometry.h"

#include <QImage>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

// A capture stream; 0 names none.
using CaptureID = quint64;

// A display that can be captured, with its size in points.
struct CaptureDisplay {
    DisplayID display = 0;
    int width = 0;
    int height = 0;
};

// A running application whose windows can be left out of a capture.
struct CaptureApplication {
    qint64 pid = 0;
    QString name;
};

// A window that can be left out of a capture (`window` is its window-list number).
struct CaptureWindow {
    quint64 window = 0;
    qint64 ownerPID = 0;
};

// What can be captured now: desktop and off-screen windows included.
struct ShareableContent {
    std::vector<CaptureDisplay> displays;
    std::vector<CaptureApplication> applications;
    std::vector<CaptureWindow> windows;
};

// The answer to a content request: the content, or none and the platform's error code.
struct ContentResult {
    std::optional<ShareableContent> content;
    int error = 0;
};

// What a stream shows: one display, without the windows of the listed applications and
// without the listed windows.
struct CaptureFilter {
    DisplayID display = 0;
    std::vector<qint64> excludedApplications;
    std::vector<quint64> excludedWindows;
    // Handed over by the user in the content-sharing picker: capturing it needs no
    // screen-capture permission.
    bool picked = false;

    bool operator==(const CaptureFilter&) const = default;
};

enum class CaptureColourSpace { Default, SRGB, DisplayP3 };
enum class CapturePixelFormat { Default, BGRA };

// How a stream captures. Sizes are in pixels.
struct CaptureConfiguration {
    int width = 0;
    int height = 0;
    bool showsCursor = false;
    double minimumFrameInterval = 0; // seconds between frames at least; 0: no limit
    int queueDepth = 3;              // frames the platform may hold for the owner
    CaptureColourSpace colourSpace = CaptureColourSpace::Default;
    CapturePixelFormat pixelFormat = CapturePixelFormat::Default;
    bool preservesAspectRatio = false;

    bool operator==(const CaptureConfiguration&) const = default;
};

// The state a frame reports. Only a complete frame carries a new picture; the others say
// that nothing changed (idle), that there is nothing to show (blank), or that the stream
// paused, began or ended.
enum class FrameStatus : int { Complete = 0, Idle, Blank, Suspended, Started, Stopped };

struct CaptureFrame {
    std::optional<FrameStatus> status; // none: the frame carries no status
    QImage image;                      // null: the frame carries no picture
};

// Where a stream reports. `frame` gets every frame in arrival order; `stopped` the error
// with which the stream ended on its own.
struct CaptureHandlers {
    std::function<void(CaptureID stream, const CaptureFrame& frame)> frame;
    std::function<void(CaptureID stream, int error)> stopped;
};

// The outcome of creating a stream: the stream, or none and the platform's error code.
struct StreamCreation {
    CaptureID stream = 0;
    int error = 0;
};

class ScreenCapture {
public:
    // Error codes of this seam; a platform may give its own codes besides.
    static constexpr int unavailable = -1;     // this platform cannot capture at all
    static constexpr int declined = -3801;     // the user has not allowed screen capture
    static constexpr int noOutputMatrix = -2;  // the display cannot take the correction

    virtual ~ScreenCapture() = default;

    // Whether this program may capture the screen, without asking.
    virtual bool preflightAccess() const = 0;
    // Whether a stream takes pictures of the screen, which is what the permission is for.
    // A platform whose streams only stand for a correction the display applies itself
    // records nothing, so no permission applies there.
    virtual bool recordsScreen() const { return true; }
    // Asks for the permission (the system may show its own prompt); the result as now known.
    virtual bool requestAccess() = 0;

    // Lists what can be captured; `done` gets the answer.
    virtual void shareableContent(std::function<void(const ContentResult&)> done) = 0;
    // A new stream, not yet running, that will report through `handlers`.
    virtual StreamCreation createStream(const CaptureFilter& filter,
                                        const CaptureConfiguration& configuration,
                                        CaptureHandlers handlers) = 0;
    // Starts a created stream; `done` gets 0 or the error code.
    virtual void startStream(CaptureID stream, std::function<void(int error)> done) = 0;
    // Stops and drops a stream; `done` (may be empty) gets 0 or the error code. Unknown
    // streams are ignored.
    virtual void stopStream(CaptureID stream, std::function<void(int error)> done = {}) = 0;
    // 0 when a stream of `display` could be created now, else the error code that its
    // creation would give. Lets a caller that must answer at once (a look being applied)
    // know without starting anything.
    virtual int capturable(DisplayID display) const = 0;
};
