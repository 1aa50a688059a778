#pragma once

// The split controller: the one object that owns a running screen split (the two virtual
// halves, their capture feeds and surfaces, the timers, the release hot key, and the
// arrangement and windows saved at the start) with the two user settings of the split.
//
// Every timed step runs on the platform's scheduler as a chain of continuations. Each
// step holds the split's generation token and does nothing once `session` has moved on;
// no handle of delayed work is kept, a newer token makes older work inert.
//
// Where the window system has no private virtual displays but can split one output into
// two monitors (`MonitorSplit`), the same controller makes the halves that way: the same
// checks, ratios, texts, hot key, watchdog and window restore, without park, mode wait,
// capture, surfaces or cursor forwarding.

#include "core/Observable.h"
#include "core/Published.h"
#include "placement/Arrangement.h"
#include "placement/WindowPlacement.h"
#include "platform/Capture.h"
#include "platform/HotKeys.h"
#include "platform/Scheduler.h"
#include "platform/Screens.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QUuid>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class Control;
class Feed;
class QWidget;

Q_DECLARE_LOGGING_CATEGORY(lcSplit)

class Zones : public Observable {
    Q_OBJECT
public:
    static Zones& shared();

    // ---- state, in declaration order -------------------------------------------------
    Published<bool> active{this, false};
    Published<std::optional<int>> activePercent{this, std::nullopt};
    Published<bool> switching{this, false};

private:
    std::vector<QPointer<QWidget>> edges; // the two divider strips

public:
    Published<bool> divider{this, readDivider()};
    Published<bool> laptopRoomy{this, readLaptopRoomy()};

private:
    std::vector<std::shared_ptr<Feed>> feeds;
    std::vector<std::function<void()>> streams; // how to stop each capture stream
    std::vector<QPointer<QWidget>> panels;      // the notch cover and the two surfaces
    RepeatingTimer timer;                       // cursor forwarding
    HotKeyID key = 0;
    QUuid session = QUuid::createUuid();
    Rect original;
    bool showing = false;
    std::map<DisplayID, Rect> saved;
    std::vector<WindowPlacement> windows;
    DisplayID output = 0;
    DisplayID savedMain = 0;
    RepeatingTimer monitor; // the watchdog
    QPointer<Control> note;
    std::vector<DisplayID> virtualIDs;
    bool monitors = false; // the halves are window-system monitors over the output

public:
    // The display the split applies to: the split display while a split is active or
    // switching, otherwise the selected display.
    DisplayID target(const Control& c) const;
    // The physical display a running split occupies; none while no split is active.
    std::optional<DisplayID> inactiveArrangementDisplay() const;
    // While a split is active, the bounds a display had when the split started (none for a
    // display that was not connected then); otherwise its live bounds.
    std::optional<Rect> physicalFrame(DisplayID id) const;

    // Starts a split of the target display at a preset percentage, or restarts a running
    // one at the new percentage; `reapply` restarts at the same percentage.
    void choose(Control& c, int percent, bool reapply = false);
    // Stores the roomy setting and restarts a running split of a built-in display with it.
    void setLaptopRoomy(bool value, Control& c);

    // Ends a running split at once and calls `completion` once the arrangement and windows
    // are back. Without a running split nothing happens and `completion` is not called.
    void stop(std::function<void()> completion = {});
    // Ends a split or a pending ratio change: the hot key and the menu's Off row.
    void end();
    // For the end of the program: stops a running split and restores the arrangement and
    // the windows before returning, waiting at most `settleSeconds` for the screen set to
    // drop the halves. A restore still settling from an earlier stop is finished too, but
    // what was to follow it (a ratio change's restart, a workspace) is dropped.
    void terminate(double settleSeconds = 3.0);
    // Removes monitors a killed run of the program left on the window system.
    static void removeLeftovers();

    // ---- geometry ---------------------------------------------------------------------
    static const std::vector<int> splitPresets;
    static std::array<qint64, 2> splitWidths(qint64 width, qint64 height, qint64 leftPercent);
    static std::pair<std::array<qint64, 2>, qint64> laptopDesktop(std::array<qint64, 2> widths, qint64 height,
                                                                  bool enabled, bool roomy = false);
    static int wideIndex(const std::array<qint64, 2>& widths);
    static Arrangement anchored(const Arrangement& frames, DisplayID on);
    static Rect edgeFrame(Size size, bool trailing, double scale);

    // The values a split hands from its start to its setup and on to the live timers.
    struct Run {
        QUuid token;
        QPointer<Control> c;
        int p = 0;
        DisplayID display = 0;
        bool changed = false;
        bool builtin = false;
        std::array<qint64, 2> desktopWidths{};
        qint64 desktopHeight = 0;
        std::array<int, 2> scales{1, 1};
        std::array<qint64, 2> widths{};
        qint64 leftWidth = 0;
        qint64 notchHeight = 0;
        qint64 usableHeight = 0;
        Rect park;
        Rect original;
        std::array<DisplayID, 2> ids{};
        // Filled by the setup.
        DisplayID wide = 0;
        std::array<Size, 2> measured{};
        Arrangement frames;
        bool arranged = false;
        Rect parked;
        std::array<Rect, 2> virtualFrames{};
        Screen screen;    // the physical screen, found when the frames have come
        Rect screenFrame; // its frame in global display points
        ShareableContent content;
        int contentPasses = 0;
        int movePasses = 0;
    };

    // The values of the live split; none before it has gone live or after it stopped.
    std::shared_ptr<Run> running() const { return live; }
    // One tick of the live timers; public for the benchmarks.
    void watchdogTick(const std::shared_ptr<Run>& run);
    void cursorTick(const Run& run);
    // The point of the virtual half shown under `mouse` (global display points) on the
    // physical screen `frame`; none when the mouse is not on that screen.
    static std::optional<Point> forwarded(const Run& run, const Rect& frame, Point mouse);

private:
    Zones();
    static bool readDivider();
    static bool readLaptopRoomy();
    void applyDivider();

    // start and its give-ups
    void start(Control& c, int percent, std::optional<DisplayID> target, bool highDensity);
    void fail(const std::shared_ptr<Run>& run, const QString& message);
    void retryStandard(const std::shared_ptr<Run>& run, const QString& message);
    bool registerHotKey();
    bool current(const std::shared_ptr<Run>& run) const { return session == run->token; }
    void after(double seconds, std::function<void()> fn);

    // the setup: modes and arrangement
    void setupBegin(const std::shared_ptr<Run>& run);
    void modeAttempt(const std::shared_ptr<Run>& run, int attempt);
    void arrangeAttempt(const std::shared_ptr<Run>& run, int attempt);
    void arranged(const std::shared_ptr<Run>& run);
    bool valid(const Run& run) const;
    static bool layout(const Arrangement& frames);

    // the setup: capture, surfaces and going live
    void requestContent(const std::shared_ptr<Run>& run);
    void contentPass(const std::shared_ptr<Run>& run);
    void startFeed(const std::shared_ptr<Run>& run, int half);
    void readinessPass(const std::shared_ptr<Run>& run);
    void checkLive(const std::shared_ptr<Run>& run);
    void movePass(const std::shared_ptr<Run>& run);
    void goLive(const std::shared_ptr<Run>& run);
    // The log line, `showing` and the status of a split that has gone live.
    void announce(const Run& run);
    void startTimers(const std::shared_ptr<Run>& run, bool forwardCursor);

    // the split over window-system monitors
    void startMonitors(const std::shared_ptr<Run>& run);

    // the live split
    void relocate(const std::vector<WindowPlacement>& list, const std::array<DisplayID, 2>& ids, qint64 leftWidth);

    // stop and the restore
    struct Restore {
        QUuid token;
        Arrangement saved;
        DisplayID savedMain = 0;
        DisplayID output = 0;
        std::vector<WindowPlacement> windows;
        std::function<void()> completion;
        bool settled = false;
        bool parked = true; // the split moved displays, so the arrangement is written back
    };
    std::shared_ptr<Restore> teardown(std::function<void()> completion);
    enum class Pass { Abandon, Settled, Again };
    Pass settlePass(const Restore& r);
    void settleLoop(const std::shared_ptr<Restore>& r, int pass);
    void finishRestore(const std::shared_ptr<Restore>& r);
    bool restoreArrangementAndWindows(const Restore& r);
    std::shared_ptr<Run> live; // the values of the live split, for its timers
    // A restore whose halves may not have left the screen set yet; a new start inherits
    // what it would have put back.
    std::shared_ptr<Restore> pending;
};
