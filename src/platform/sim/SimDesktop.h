#pragma once

// The simulated desktop: every platform service in memory, deterministic and scriptable.
// Displays, modes, gamma tables, mirroring, configuration transactions, screens, running
// applications with windows, Accessibility, virtual displays, pointer and permissions.
// Scenes load from JSON (format in SimScene.h, an example in tests/fixtures/scene-example.json);
// tests change the state directly through the public members and inject failures through
// `faults`.
//
// Changes of the display configuration (a completed transaction, a direct mode set, a
// display plugged or unplugged, a virtual display appearing or going) post
// `Events::screenParametersChanged` on the next turn of the scheduler, as a window system
// does.

#include "platform/Platform.h"
#include "platform/sim/SimCapture.h"
#include "platform/sim/SimContentPicker.h"
#include "SimHotKeys.h"

#include <QJsonObject>
#include <QString>
#include <QUuid>
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

struct SimDisplay {
    DisplayID id = 0;
    QString name;
    std::optional<QUuid> uuid;
    bool builtin = false;
    bool online = true;
    bool active = true;
    Point origin;                      // top-left corner in global display points
    std::vector<DisplayMode> modes;    // what the display offers
    std::vector<DisplayMode> lowResolutionDuplicates; // listed only when asked for
    DisplayMode mode;                  // the current mode; its point size is the bounds' size
    DisplayID mirrorOf = 0;            // the display this one mirrors, 0 for none
    quint32 gammaCapacity = 256;       // 0: the display has no gamma tables
    std::array<std::vector<float>, 3> gamma; // the live tables
    double menuBarHeight = 0;          // taken from the top of the visible frame
    double dockHeight = 0;             // taken from the bottom of the visible frame
    double backingScale = 1;
    double safeAreaTop = 0;
    bool hasScreen = true;             // the window system lists a screen for it
    bool virtualDisplay = false;       // made through the virtual-display service

    Rect bounds() const { return Rect(origin.x, origin.y, double(mode.width), double(mode.height)); }
};

struct SimApp {
    qint64 pid = 0;
    QString name;
    ActivationPolicy policy = ActivationPolicy::Regular;
};

struct SimWindow {
    quint64 number = 0;
    qint64 pid = 0;
    Rect frame;                        // global display points
    qint64 layer = 0;
    bool onScreen = true;
    std::optional<QString> subrole = QStringLiteral("AXStandardWindow");
    std::optional<bool> minimized = false; // none: the attribute is not reported
    std::optional<bool> fullScreen = false;
    bool listedInAX = true;            // appears in its application's "AXWindows"
    bool refusesMove = false;          // position and size writes are ignored
    std::optional<Point> landsAt;      // a position write puts it here instead
};

// One recorded step of a configuration transaction.
struct SimConfigStep {
    enum Kind { Mode, Mirror, Origin } kind = Origin;
    DisplayID display = 0;
    DisplayMode mode;
    DisplayID master = 0;
    qint32 x = 0;
    qint32 y = 0;
};

struct SimTransaction {
    DisplayConfig handle = 0;
    std::vector<SimConfigStep> steps;
    enum State { Open, Completed, Cancelled, Failed } state = Open;
    ConfigureOption option = ConfigureOption::ForSession;
    int originCalls = 0; // origin steps asked for, failed ones included
};

// One attribute write through the Accessibility interface, refused ones included.
struct SimAXWrite {
    AXElement element;
    QString attribute;
    AXValue value;
};

// Failures a test can inject. Each applies until the test clears it.
struct SimFaults {
    bool begin = false;                // begin returns an error
    bool beginNoHandle = false;        // begin succeeds but gives no handle
    bool configureMode = false;
    bool configureMirror = false;
    int originFailsAt = -1;            // the n-th origin step (0-based) of a transaction fails
    bool complete = false;
    bool setDisplayMode = false;       // the direct mode set fails
    std::set<DisplayID> gammaWrite;    // writes to these displays fail
    std::set<DisplayID> gammaRead;     // reads of these displays fail
    std::set<DisplayID> readBackDiffers; // a write succeeds but stores other tables
    std::map<DisplayID, quint32> capacity;    // reported capacity instead of the real one
    std::map<DisplayID, quint32> sampleCount; // reported sample count instead of the real one
    bool virtualUnavailable = false;   // the platform has no virtual displays
    bool virtualApplyFails = false;    // applying virtual-display settings fails
    bool windowListMissing = false;    // the window server gives no window list
};

class SimDesktop final : public Displays,
                         public Configuration,
                         public Gamma,
                         public Screens,
                         public Accessibility,
                         public Windows,
                         public VirtualDisplays,
                         public Input {
public:
    explicit SimDesktop(Scheduler& scheduler);
    ~SimDesktop() override;

    // The services of this desktop with its events and the given scheduler.
    Platform::Services services();
    Events& events() { return events_; }

    // Scenes. A scene replaces the whole state. `error` receives a reason on failure, and
    // the state is then left as it was.
    bool loadScene(const QJsonObject& scene, QString* error = nullptr);
    bool loadSceneFile(const QString& path, QString* error = nullptr);
    // A built-in HiDPI laptop panel, a wide external display and a streamed display
    // whose name contains "Sidecar".
    void loadDefaultScene();
    static QJsonObject defaultScene();

    // State, open to tests.
    std::vector<SimDisplay> displays;  // in the system's order
    std::vector<SimApp> apps;
    std::vector<SimWindow> windows;    // front to back
    SimFaults faults;
    bool trusted = true;               // Accessibility trust
    bool trustAfterPrompt = false;     // asking with the prompt grants trust
    bool captureAccess = true;         // the screen-capture permission
    quint32 mouseButtons = 0;
    mutable int buttonQueries = 0; // how often the button state was asked for
    Point cursor;
    qint64 ownPid = 1;
    // Virtual displays: when they get a screen after creation. A negative delay means
    // never; 0 means at once.
    double virtualScreenDelay = 0;
    // Whether a new virtual display reports its HiDPI mode (else its mode has 1x pixels).
    bool virtualModeHiDPI = true;
    // How new virtual displays come up. `virtualFallbackMode` set: a new display starts in
    // that mode and lists its requested mode only `virtualModeDelay` seconds later (never
    // when negative). `virtualMirrors`: a new display mirrors the main display.
    // `virtualLingers`: a released display leaves the screen set that many seconds later.
    std::optional<DisplayMode> virtualFallbackMode;
    double virtualModeDelay = 0;
    bool virtualMirrors = false;
    double virtualLingers = 0;
    // A completed transaction carries every window along with the display under its centre.
    bool windowsFollowDisplays = false;
    SimHotKeys hotKeys;

    // Screen capture: content, streams and their frames, scriptable (SimCapture.h).
    SimCapture capture;
    // The content-sharing picker a scene describes; a service only while it has a script.
    SimContentPicker contentPicker;

    // Records, open to tests.
    std::vector<SimTransaction> transactions;   // every transaction begun, in order
    std::map<DisplayID, int> gammaWrites;       // successful and failed write calls
    mutable std::map<DisplayID, int> gammaReads; // counted by the const read call
    std::vector<std::pair<DisplayID, DisplayMode>> directModeSets; // every call, failed ones included
    std::vector<VirtualDisplayDescriptor> virtualCreated; // every create call
    int promptsShown = 0;
    std::vector<SimAXWrite> axWrites;           // every attribute write, in order
    std::vector<std::pair<AXElement, float>> messagingTimeouts;

    // Scripting helpers.
    SimDisplay* find(DisplayID id);
    const SimDisplay* find(DisplayID id) const;
    void unplug(DisplayID id);         // goes offline and leaves the screen list
    void plug(DisplayID id);           // comes back online, its gamma tables at identity
    // Sets the live gamma tables to an identity ramp of the display's capacity.
    void resetGamma(DisplayID id);
    // Posts the screen-parameters notification on the next turn.
    void postScreenChange();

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

    // Configuration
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
    // Records live as long as this desktop, as a server's root-window properties do: a
    // controller made again on the same desktop is a restarted program.
    bool keepRecord(DisplayID id, const QByteArray& bytes) override;
    std::optional<QByteArray> record(DisplayID id) const override;
    std::map<DisplayID, QByteArray> records;        // kept records, open to tests
    std::map<DisplayID, QByteArray> pendingRecords; // kept with the next table write

    // Screens
    std::vector<Screen> screens() const override;
    std::optional<Screen> mainScreen() const override;

    // Accessibility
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

    // Virtual displays
    std::unique_ptr<VirtualDisplay> create(const VirtualDisplayDescriptor& descriptor) override;

    // Input
    quint32 pressedMouseButtons() const override;
    Point cursorPosition() const override;
    DisplayError warpCursor(Point p) override;

private:
    // Gamma reads: the checks both kinds make (and the count of read calls), how many
    // entries of a table a read fills, an entry as read, and the count a read reports.
    DisplayError readable(DisplayID id, const float* red, const float* green, const float* blue,
                          const quint32* sampleCount) const;
    static quint32 filledCount(const SimDisplay& d, int channel, quint32 capacity);
    static float liveEntry(const SimDisplay& d, int channel, quint32 j);
    quint32 reportedCount(DisplayID id, quint32 filled, quint32 capacity) const;

    SimTransaction* open(DisplayConfig handle);
    SimWindow* window(const AXElement& element);
    void removeDisplay(DisplayID id);
    // Moves the windows along with their displays from `before` to `after`, when asked to.
    void carryWindows(const std::vector<SimDisplay>& before, const std::vector<SimDisplay>& after);
    friend class SimVirtualDisplay;

    Scheduler& scheduler_;
    Events events_;
    DisplayConfig nextHandle_ = 1;
    DisplayID nextVirtualID_ = 0x5000;
    bool changePosted_ = false;
};
