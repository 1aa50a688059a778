// Starting a split: the checks, what is recorded for the restore, the release hot key,
// the two halves, the connection time-out and the launch of the setup; ratio changes and
// the two ways a split gives up (`fail`) or falls back to standard halves (`retryStandard`).

#include "Zones.h"

#include "core/Control.h"
#include "core/Monitor.h"
#include "native/QV.h"
#include "platform/MonitorSplit.h"
#include "platform/Platform.h"
#include "platform/qt/Defaults.h"

#include <QPointer>
#include <algorithm>
#include <cmath>

namespace {
const QString chooseDisplay = QStringLiteral("연결된 화면을 선택하세요.");
}

void Zones::after(double seconds, std::function<void()> fn) { platform().scheduler().after(seconds, std::move(fn)); }

// A running split is not resized: it is stopped, and a new one is started once the restore is
// done. Requests are ignored during such a change, for percentages outside the presets, and for
// the current percentage unless `reapply` is set.
void Zones::choose(Control& c, int percent, bool reapply)
{
    if (switching) return;
    if (std::find(splitPresets.begin(), splitPresets.end(), percent) == splitPresets.end()) return;
    if (!reapply && activePercent.get() == percent) return;
    if (!active) {
        start(c, percent, std::nullopt, true);
        return;
    }
    // Copied before `stop` and passed on as an explicit target, so the restart stays on this
    // display even if another one has been selected meanwhile.
    const DisplayID display = output;
    // Must be set before `stop`, as the completion may run inside it and gives up when it finds
    // the flag cleared.
    switching = true;
    QPointer<Control> weak(&c);
    stop([this, weak, percent, display]() {
        if (!switching) return; // ended meanwhile
        switching = false;
        qCInfo(lcSplit, "Restarting the split at %d percent", percent);
        if (weak) start(*weak, percent, display, true);
    });
    // A refusal or a message of the restart, when it ran inside `stop`, stays visible.
    if (switching) c.status = QStringLiteral("분할 비율 전환 중…");
}

// The value is stored before the restart because `start` reads it. Other displays need no restart,
// since `start` enables the dense desktop only on built-in ones. `reapply` is needed because
// `choose` would otherwise ignore the unchanged percentage.
void Zones::setLaptopRoomy(bool value, Control& c)
{
    if (switching || value == laptopRoomy.get()) return;
    laptopRoomy = value;
    Defaults::standard().set(QStringLiteral("laptopRoomySplitMenu"), PlistValue(value));
    if (active && platform().displays().isBuiltin(output) && activePercent->has_value())
        choose(c, **activePercent, true);
}

// Up to the point where the token is set, a refusal only writes the status and leaves the
// controller's state untouched. After it, hot key, displays and saved state may need undoing.
// Without a `target` the selected display is split; `highDensity` is false only for the retry with
// standard halves.
void Zones::start(Control& c, int percent, std::optional<DisplayID> target, bool highDensity)
{
    Displays& displays = platform().displays();
    const DisplayID display = target ? *target : c.selected.get();
    if (active || c.seconds != 0) {
        c.status = chooseDisplay;
        return;
    }
    std::optional<Screen> screen;
    for (const Screen& s : platform().screens().screens())
        if (Monitor(s).id == display && display != 0) {
            screen = s;
            break;
        }
    if (!screen) {
        c.status = chooseDisplay;
        return;
    }
    if (c.virtual_->has_value() || displays.isInMirrorSet(display)) {
        c.status = QStringLiteral("분할 전에 가상 HiDPI와 미러링을 해제하세요.");
        return;
    }
    MonitorSplit* halves = platform().monitorSplit();
    const bool builtin = displays.isBuiltin(display);
    // A restore still settling holds the arrangement from before the last split; the parked
    // bounds the screen shows now are not the ones to come back to.
    const std::shared_ptr<Restore> inherited = pending && pending->saved.count(display) ? pending : nullptr;
    const Rect bounds = inherited ? inherited->saved.at(display) : displays.bounds(display);

    auto run = std::make_shared<Run>();
    run->c = &c;
    run->p = percent;
    run->display = display;
    run->builtin = builtin;
    // Rounded up to whole points, so the halves begin below the notch: a safe area of 32.5 on a
    // screen 982 high gives 33 and leaves 949.
    run->notchHeight = builtin ? qint64(std::ceil(screen->safeAreaTop)) : 0;
    const qint64 width = qint64(bounds.width());
    const qint64 height = qint64(bounds.height());
    run->usableHeight = height - run->notchHeight;
    run->widths = splitWidths(width, run->usableHeight, percent);
    // Any scale above 1 counts as 2, because a half is made with either one or two pixels to a
    // point.
    const int scale = screen->backingScaleFactor > 1 ? 2 : 1;
    const bool enabled = highDensity && scale == 2 && builtin && !halves;
    const auto [desktopWidths, desktopHeight] = laptopDesktop(run->widths, run->usableHeight, enabled, laptopRoomy);
    run->desktopWidths = desktopWidths;
    run->desktopHeight = desktopHeight;
    // Only the widths are compared. The result decides whether `modeAttempt` insists on pixel
    // sizes, whether the feeds are smoothed, and whether `retryStandard` has anything to fall back
    // to.
    run->changed = desktopWidths != run->widths;
    // The limits apply to the area on the physical screen, not to the desktop sizes: widths of 700
    // and 300 are refused, 680 and 320 pass.
    if (std::min(run->widths[0], run->widths[1]) < 320 || run->usableHeight < 400) {
        c.status = QStringLiteral("분할 폭이 너무 좁습니다. 해상도를 높이거나 70:30 비율을 선택하세요.");
        return;
    }
    ScreenCapture& capture = platform().capture();
    // Access is requested only when the preflight check finds none, and not at all for
    // window-system monitors, which need no capture.
    if (!halves && !capture.preflightAccess() && !capture.requestAccess()) {
        qCCritical(lcSplit, "Split capture permission unavailable");
        c.status = QStringLiteral("화면 기록 권한을 허용하고 Ondalis을 다시 실행하세요.");
        return;
    }

    // Committed from here: every give-up goes through `fail`, which stops the split.
    run->token = QUuid::createUuid();
    session = run->token;
    output = display;
    note = &c;
    if (inherited) {
        saved = inherited->saved;
        savedMain = inherited->savedMain;
        // The inherited window list describes the display of the earlier split. For another
        // display it would be the wrong list, so the windows are captured afresh, while the
        // inherited arrangement still holds.
        windows = inherited->output == display ? inherited->windows : WindowPlacement::capture(display);
    } else {
        saved.clear();
        for (const Screen& s : platform().screens().screens()) {
            const DisplayID id = Monitor(s).id;
            if (id != 0) saved[id] = displays.bounds(id);
        }
        savedMain = displays.mainDisplayID();
        windows = WindowPlacement::capture(display);
    }
    pending.reset(); // the new token has abandoned it
    // Set before the checks below, because `stop` does nothing without a running split.
    active = true;
    activePercent = percent;
    original = bounds;
    run->original = bounds;
    run->leftWidth = run->widths[0];

    // This has to come before the search for the rightmost display, whose result could not be
    // dereferenced for an empty map.
    if (saved.empty()) {
        stop();
        c.status = chooseDisplay;
        return;
    }
    const auto rightmost = std::max_element(saved.begin(), saved.end(),
                                            [](const auto& a, const auto& b) { return a.second.maxX() < b.second.maxX(); });
    // The parking place touches the rightmost display and shares its top edge: with displays
    // ending at x = 1512 and 3432, it starts at 3432. The size stays the original one, which
    // `valid` checks.
    run->park = Rect(rightmost->second.maxX(), rightmost->second.minY(), original.width(), original.height());

    // Done before any half is made, so a split that could not be released by the key does not come
    // up.
    if (!registerHotKey()) {
        fail(run, QStringLiteral("분할 해제 단축키를 등록하지 못했습니다."));
        return;
    }
    if (halves) {
        startMonitors(run);
        return;
    }
    // Density is chosen for each half: on a screen of scale 2, desktop widths of 1000 and 500 get
    // scales 2 and 1. The mode check and the capture size use the same values.
    for (int i = 0; i < 2; ++i) run->scales[i] = run->desktopWidths[i] >= 600 ? scale : 1;
    for (quint32 i = 0; i < 2; ++i)
        run->ids[i] = QVZone(i, quint32(run->scales[i] - 1), quint32(run->desktopWidths[i]),
                             quint32(run->desktopHeight), display);
    // An id of 0 means the half was not made, and two equal ids cannot stand for two halves.
    if (run->ids[0] == 0 || run->ids[1] == 0 || run->ids[0] == run->ids[1]) {
        retryStandard(run, QStringLiteral("가상 화면 생성 실패"));
        return;
    }
    c.status = QStringLiteral("독립 화면 준비 중…");
    // One limit for the whole setup, including the wait for frames. It does nothing once the split
    // is showing, and the token keeps it from ending a later split.
    after(20, [this, run]() {
        if (current(run) && !showing) fail(run, QStringLiteral("화면 연결 시간 초과"));
    });
    setupBegin(run);
}

// Only the first failure of a run counts: `stop` moves `session` on, so later calls for the same
// run return at once. The status is set after `stop` so that the message is what remains. It is
// repeated a second later unless another split is active by then.
void Zones::fail(const std::shared_ptr<Run>& run, const QString& message)
{
    if (!current(run)) return;
    qCCritical(lcSplit, "Split stopped: %s", qUtf8Printable(message));
    stop();
    if (run->c) run->c->status = message;
    after(1, [this, run, message]() {
        if (!active && session != run->token && run->c) run->c->status = message;
    });
}

void Zones::retryStandard(const std::shared_ptr<Run>& run, const QString& message)
{
    if (!run->changed || !current(run)) {
        fail(run, message);
        return;
    }
    qCInfo(lcSplit, "Retina desktop fallback: %s", qUtf8Printable(message));
    stop();
    // Read after `stop`, so it is the token that `stop` left behind. If anything starts or stops a
    // split within the next second, the token differs and the retry is dropped.
    const QUuid retry = session;
    if (run->c) run->c->status = QStringLiteral("기본 분할 모드로 다시 연결 중…");
    after(1, [this, run, retry]() {
        if (session == retry && !active && !switching && run->c) start(*run->c, run->p, run->display, false);
    });
}

// Returns false where the platform offers no hot keys, and `start` then gives up. The id of the
// registration is written to `key`.
bool Zones::registerHotKey()
{
    HotKeys* hotKeys = platform().hotKeys();
    if (!hotKeys) return false;
    const quint32 modifiers = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    // The handler only queues `end`, whichever window has the focus.
    return hotKeys->registerHotKey(
               Qt::Key_S, modifiers, []() { platform().scheduler().async([]() { Zones::shared().end(); }); }, key) ==
           HotKeyError::Success;
}
