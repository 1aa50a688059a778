// Workspaces on the live desk: capturing the display setup (modes, origins, split) and
// putting a stored one back in a fixed order: a running split stops, the modes and origins
// are written in one transaction, the user keeps or reverts them, and only a keep brings the
// look's colours and the split.

#include "core/Control.h"

#include "core/DisplayModeText.h"
#include "looks/DesktopPlan.h"
#include "looks/SameText.h"
#include "placement/DesktopPlacement.h"
#include "platform/Platform.h"
#include "split/Zones.h"

#include <QPointer>
#include <algorithm>
#include <cmath>

namespace {

const QString unsupportedText = QStringLiteral("작업 환경을 지원하지 않습니다.");

// Canonical form lets loadDesk compare connected and saved monitors as plain sets, whatever their
// order.
std::set<QString> canonicalTokens(const std::vector<Monitor>& monitors)
{
    std::set<QString> out;
    for (const Monitor& m : monitors) out.insert(canonicalText(m.token));
    return out;
}

std::set<QString> canonicalTokens(const Workspace& workspace)
{
    std::set<QString> out;
    for (const auto& entry : workspace.displays) out.insert(canonicalText(entry.first));
    return out;
}

const Workspace::Screen* savedScreen(const Workspace& workspace, const QString& token)
{
    for (const auto& [t, screen] : workspace.displays)
        if (sameText(t, token)) return &screen;
    return nullptr;
}

} // namespace

std::vector<Monitor> Control::physicalScreens() const
{
    std::vector<Monitor> out;
    const Zones& zones = Zones::shared();
    for (const Monitor& m : *screens)
        if (zones.physicalFrame(m.id)) out.push_back(m);
    return out;
}

// The flags do not limit what is read: size, rate and origin of each physical monitor are stored
// either way, and modes and layout tell planDesk which to put back. One monitor without a frame or
// mode voids the whole capture.
std::optional<Workspace> Control::captureDesk(bool withModes, bool withLayout, bool withSplit) const
{
    const Zones& zones = Zones::shared();
    if (virtual_->has_value() || zones.switching) return std::nullopt;
    const Displays& displays = platform().displays();
    const std::vector<Monitor> physical = physicalScreens();
    Workspace w;
    for (const Monitor& m : physical) {
        const std::optional<Rect> frame = zones.physicalFrame(m.id);
        if (!frame) return std::nullopt;
        const std::optional<DisplayMode> mode = displays.currentMode(m.id);
        if (!mode) return std::nullopt;
        if (savedScreen(w, m.token)) return std::nullopt; // two monitors with one token
        // Rounded down, not toward zero: an origin of -1279.5 is stored as -1280, where the cast
        // alone would give -1279.
        w.displays.emplace(m.token, Workspace::Screen{sizeLabel(*mode), hz(*mode), qint64(std::floor(frame->minX())),
                                                      qint64(std::floor(frame->minY()))});
    }
    w.modes = withModes;
    w.layout = withLayout;
    w.split = withSplit;
    // host stays unset when no split is active or its target is not a physical monitor;
    // restoreSplit then starts no split.
    if (withSplit && zones.active) {
        const DisplayID host = zones.target(*this);
        const auto monitor = std::find_if(physical.begin(), physical.end(), [host](const Monitor& m) { return m.id == host; });
        if (monitor != physical.end()) w.host = monitor->token;
    }
    if (withSplit && zones.activePercent->has_value()) w.percent = **zones.activePercent;
    w.divider = zones.divider;
    w.roomy = zones.laptopRoomy;
    if (!w.valid()) return std::nullopt;
    return w;
}

void Control::loadDesk(const Look& look, const Workspace& workspace)
{
    Zones& zones = Zones::shared();
    if (seconds != 0 || zones.switching || virtual_->has_value() || closing) {
        status = QStringLiteral("화면 전환이나 가상 HiDPI를 종료하세요.");
        return;
    }
    if (!workspace.valid() || canonicalTokens(physicalScreens()) != canonicalTokens(workspace)) {
        // The true is colorOnly: without it load would send a workspace look straight back here,
        // without end.
        load(look, std::nullopt, true);
        // load clears showLooks only when it succeeds, so a list still open keeps load's own
        // failure text.
        if (!showLooks) status = QStringLiteral("모니터 구성이 달라 색상만 적용했습니다.");
        return;
    }
    if (!zones.active) {
        planDesk(look, workspace, std::nullopt);
        return;
    }
    // Taken before stop ends the split it describes, so that planDesk can put it back on a failure
    // or a revert.
    const std::optional<Workspace> previous = captureDesk(false, false, true);
    if (!previous) {
        // A running split that cannot be described could not be put back: nothing is
        // applied, and the user is told so.
        status = unsupportedText;
        return;
    }
    const QPointer<Control> weak(this);
    // The callback holds copies and a weak pointer, so it stays valid after loadDesk has returned.
    // The refresh comes first because planDesk works from *screens.
    zones.stop([weak, look, workspace, previous]() {
        if (!weak || weak->closing) return;
        weak->refresh();
        weak->planDesk(look, workspace, previous);
    });
}

// Both plans are complete before anything is written, so a failure up to apply leaves modes and
// origins alone and only brings back the earlier split.
void Control::planDesk(const Look& look, const Workspace& workspace, const std::optional<Workspace>& previousSplit)
{
    // previousSplit is held by reference, so this lambda must run within planDesk; the ones stored
    // for later take copies.
    const auto failed = [this, &previousSplit]() {
        status = unsupportedText;
        restoreSplit(previousSplit);
    };
    const std::vector<Monitor> monitors = *screens;
    if (monitors.size() != workspace.displays.size()) return failed();

    const Displays& displays = platform().displays();
    DesktopPlan before;
    DesktopPlan target;
    for (const Monitor& m : monitors) {
        const Workspace::Screen* saved = savedScreen(workspace, m.token);
        if (!saved) return failed();
        const std::optional<DisplayMode> current = displays.currentMode(m.id);
        if (!current) return failed();
        const Rect bounds = displays.bounds(m.id);
        before.frames[m.id] = bounds;
        before.modes[m.id] = *current;

        DisplayMode chosen = *current;
        // A monitor whose labels already match keeps its exact current mode; the search takes the
        // first mode with those labels, which could be a different one.
        if (workspace.modes && (sizeLabel(*current) != saved->size || hz(*current) != saved->hz)) {
            const std::optional<std::vector<DisplayMode>> all = displays.allModes(m.id, true);
            if (!all) return failed();
            const auto match = std::find_if(all->begin(), all->end(), [saved](const DisplayMode& mode) {
                return sameText(sizeLabel(mode), saved->size) && sameText(hz(mode), saved->hz);
            });
            if (match == all->end()) return failed();
            chosen = *match;
        }
        target.modes[m.id] = chosen;
        const Point origin = workspace.layout ? Point{double(saved->x), double(saved->y)} : bounds.origin;
        target.frames[m.id] = Rect(origin, Size{double(chosen.width), double(chosen.height)});
    }

    // Origins were kept but sizes changed, so frames may now overlap or leave gaps. With monitors
    // at x 0 and 1920, widening the first from 1920 to 2560 puts the second's origin inside it;
    // reflow works out new frames from the old arrangement.
    if (!workspace.layout && target.frames != before.frames) {
        std::map<DisplayID, Size> sizes;
        for (const auto& [id, frame] : target.frames) sizes[id] = frame.size;
        const std::optional<Arrangement> reflowed =
            DesktopPlacement::reflow(before.frames, displays.mainDisplayID(), sizes);
        if (!reflowed) return failed();
        target.frames = *reflowed;
    }

    const QPointer<Control> weak(this);
    // Runs at once when the desk already fits, otherwise only after a keep. The workspace's own
    // split wins; a look saved without one gets back the split that was running before.
    const auto followUp = [weak, look, workspace, previousSplit]() {
        if (!weak || weak->closing) return;
        weak->refresh();
        weak->load(look, std::nullopt, true);
        weak->restoreSplit(workspace.split ? std::optional<Workspace>(workspace) : previousSplit);
    };

    const bool sameModes = std::all_of(monitors.begin(), monitors.end(), [&](const Monitor& m) {
        return key(target.modes[m.id]) == key(before.modes[m.id]);
    });
    if (target.frames == before.frames && sameModes) {
        followUp();
        return;
    }
    if (!target.apply()) return failed();

    // A revert writes the earlier modes and origins back; the look's colours were not loaded yet,
    // so they need no undoing. closing is not checked on this path, so the displays are still put
    // back then, while restoreSplit itself does nothing.
    workspaceDecision = [weak, before, previousSplit, followUp](bool keep) {
        if (!weak) return;
        if (keep) {
            followUp();
            return;
        }
        if (!before.apply()) weak->status = QStringLiteral("화면 복구 실패 · 시스템 설정 확인");
        weak->refresh();
        weak->restoreSplit(previousSplit);
    };
    confirmMode(look.name, QStringLiteral("모니터 ") + QString::number(monitors.size()) + QStringLiteral("대 · 화면 설정"));
}

void Control::restoreSplit(const std::optional<Workspace>& workspace)
{
    if (!workspace || !workspace->split || closing) return;
    Zones& zones = Zones::shared();
    zones.divider = workspace->divider;
    zones.setLaptopRoomy(workspace->roomy, *this);
    // Without a stored percent only the divider and the roomy setting come back, and no split
    // starts.
    if (!workspace->percent) return;
    const auto host = std::find_if(screens->begin(), screens->end(),
                                   [&workspace](const Monitor& m) { return workspace->host && sameText(m.token, *workspace->host); });
    if (host == screens->end()) return;
    // choose is handed the controller but no display, so the host is selected first.
    select(host->id);
    zones.choose(*this, int(*workspace->percent), false);
}
