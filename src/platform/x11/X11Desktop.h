#pragma once

// The real desktop of an X server: displays, modes, gamma ramps and configuration
// transactions through RandR 1.5, screens and windows through the window manager's EWMH
// hints, the pointer, global hot keys, global mouse and key monitors, and saturation
// through the outputs' colour matrices ("CTM").
//
// Displays are the connected outputs; the display ID is the output's XID. Bounds are in
// global display points (pixels here): the main display (the primary output, else the
// one at the root origin) sits at (0, 0) and the others relative to it. Screens use the
// bottom-left origin of the seam. What X11 cannot do (private virtual displays) fails
// through the seam's own failure values.
//
// Xlib stays behind this header: it exposes only seam types.

#include "platform/ColorEffects.h"
#include "platform/HotKeys.h"
#include "platform/MonitorSplit.h"
#include "platform/KeyMonitors.h"
#include "platform/MouseMonitor.h"
#include "platform/Platform.h"

#include <QString>
#include <memory>

class X11Desktop final : public Displays,
                         public Configuration,
                         public Gamma,
                         public Screens,
                         public Accessibility,
                         public Windows,
                         public VirtualDisplays,
                         public Input,
                         public ScreenCapture,
                         public HotKeys,
                         public MouseMonitor,
                         public MonitorSplit,
                         public ColorEffects,
                         public KeyMonitors {
public:
    // Connects to the named display (empty: $DISPLAY). None, with `error` set, when the
    // server is unreachable, has no RandR 1.5 or no connected output.
    static std::unique_ptr<X11Desktop> open(const QString& displayName, QString* error = nullptr);
    // Whether `open` would succeed; for choosing the platform.
    static bool usable(const QString& displayName, QString* why = nullptr);
    ~X11Desktop() override;

    // The services of this desktop, with the given scheduler as the main queue.
    Platform::Services services(Scheduler& scheduler);
    // Screen changes, wake from sleep and monitor power, delivered on the main thread.
    Events& events() { return events_; }
    QString displayName() const;

    // Displays
    std::vector<DisplayID> onlineDisplayList() const override;
    DisplayID mainDisplayID() const override;
    Rect bounds(DisplayID id) const override;
    bool isOnline(DisplayID id) const override;
    bool isActive(DisplayID id) const override;
    bool isBuiltin(DisplayID id) const override;
    bool isInMirrorSet(DisplayID id) const override;
    DisplayID mirrorsDisplay(DisplayID id) const override;
    std::optional<QUuid> uuid(DisplayID id) const override;
    std::optional<DisplayMode> currentMode(DisplayID id) const override;
    std::optional<std::vector<DisplayMode>> allModes(DisplayID id, bool duplicateLowResolution) const override;
    DisplayError setDisplayMode(DisplayID id, const DisplayMode& mode) override;

    // Configuration. "For the session" and "permanently" are the same on X11: the server
    // keeps a layout until it is changed or the server ends.
    DisplayError begin(DisplayConfig& config) override;
    DisplayError configureMode(DisplayConfig config, DisplayID id, const DisplayMode& mode) override;
    DisplayError configureMirror(DisplayConfig config, DisplayID id, DisplayID master) override;
    DisplayError configureOrigin(DisplayConfig config, DisplayID id, qint32 x, qint32 y) override;
    DisplayError complete(DisplayConfig config, ConfigureOption option) override;
    DisplayError cancel(DisplayConfig config) override;

    // Gamma
    quint32 capacity(DisplayID id) const override;
    DisplayError read(DisplayID id, quint32 capacity, float* red, float* green, float* blue,
                      quint32* sampleCount) const override;
    DisplayError readSamples(DisplayID id, quint32 capacity, quint32 parts, float* red, float* green, float* blue,
                             quint32* sampleCount) const override;
    DisplayError write(DisplayID id, quint32 count, const float* red, const float* green,
                       const float* blue) override;
    // Records are root-window properties, one per output; a record goes out with the next
    // ramp write in the same flush.
    bool keepRecord(DisplayID id, const QByteArray& bytes) override;
    std::optional<QByteArray> record(DisplayID id) const override;

    // Screens
    std::vector<Screen> screens() const override;
    std::optional<Screen> mainScreen() const override;
    Point windowSystemOrigin() const override;

    // Accessibility, over the window manager's hints; trust is always granted.
    bool isProcessTrusted() const override;
    bool isProcessTrustedWithOptions(bool prompt) override;
    AXElement createApplication(qint64 pid) override;
    AXError copyAttributeValue(const AXElement& element, const QString& attribute, AXValue& value) override;
    AXError setAttributeValue(const AXElement& element, const QString& attribute, const AXValue& value) override;
    AXError setMessagingTimeout(const AXElement& element, float seconds) override;

    // Windows
    std::optional<std::vector<WindowInfo>> windowList(quint32 options, quint64 relativeToWindow) const override;
    std::optional<ActivationPolicy> activationPolicy(qint64 pid) const override;
    qint64 currentProcessId() const override;

    // Virtual displays: X11 has none, so creation always gives none.
    std::unique_ptr<VirtualDisplay> create(const VirtualDisplayDescriptor& descriptor) override;

    // Input and the capture permission (always granted on X11)
    quint32 pressedMouseButtons() const override;
    Point cursorPosition() const override;
    DisplayError warpCursor(Point p) override;
    bool preflightAccess() const override;
    bool recordsScreen() const override;
    bool requestAccess() override;

    // Capture (X11Capture.cpp). A capture of the root window would show our own overlay and
    // feed back into itself, so a "stream" here stands for the display's output colour
    // matrix: it can be made only for a display whose output has a "CTM" property, and once
    // started it delivers one complete frame. The correction itself goes through
    // `outputMatrix`.
    void shareableContent(std::function<void(const ContentResult&)> done) override;
    StreamCreation createStream(const CaptureFilter& filter, const CaptureConfiguration& configuration,
                                CaptureHandlers handlers) override;
    void startStream(CaptureID stream, std::function<void(int error)> done) override;
    void stopStream(CaptureID stream, std::function<void(int error)> done = {}) override;
    int capturable(DisplayID display) const override;

    // Hot keys
    HotKeyError registerHotKey(int key, quint32 modifiers, std::function<void()> pressed, HotKeyID& id) override;
    void unregisterHotKey(HotKeyID id) override;

    // Mouse monitor (XInput 2 raw button presses)
    MouseMonitorID addMouseDownMonitor(std::function<void(int button)> pressed) override;
    void removeMouseDownMonitor(MouseMonitorID id) override;

    // Split monitors (RandR 1.5), named "QUORVEL-LEFT" and "QUORVEL-RIGHT"
    bool split(DisplayID output, qint64 leftWidth, int primary) override;
    void showDivider(bool shown) override;
    std::optional<std::array<Rect, 2>> halves() const override;
    void remove() override;
    int removeLeftovers() override;

    // Colour effects (X11ColorEffects.cpp). No overlay windows: without a compositor a
    // full-screen window cannot be see-through, and the output matrix needs none. The
    // output matrix is the "CTM" property; a null matrix puts back the one the output had
    // before our first write, while the output still shows ours. What was there before
    // and what was written are recorded on the root window until the matrix is put back,
    // and opening the desktop puts back what a previous run left.
    OverlayID showOverlay(const Rect& frame) override;
    quint64 overlayWindow(OverlayID overlay) const override;
    Rect overlayFrame(OverlayID overlay) const override;
    void setOverlayFrame(OverlayID overlay, const Rect& frame, bool redisplay) override;
    void setOverlayAlpha(OverlayID overlay, double alpha) override;
    double overlayAlpha(OverlayID overlay) const override;
    void setOverlayBackground(OverlayID overlay, const QColor& colour) override;
    void clearOverlayContents(OverlayID overlay) override;
    void closeOverlay(OverlayID overlay) override;
    int composite(OverlayID overlay, const float* matrix) override;
    void setOverlayContents(OverlayID overlay, const QImage& picture) override;
    int outputMatrix(DisplayID display, const float* matrix) override;
    // Puts the original matrix back on every output this program changed.
    void resetOutputMatrices();

    // Key monitors: local ones through the application's event filter, global ones through
    // XInput 2 raw key presses (observed, never grabbed).
    KeyMonitorID addLocalKeyMonitor(std::function<bool(int key)> pressed) override;
    KeyMonitorID addGlobalKeyMonitor(std::function<void(int key)> pressed) override;
    void removeKeyMonitor(KeyMonitorID id) override;

    struct State;

private:
    X11Desktop();
    Events events_;
    std::unique_ptr<State> d_;
};
