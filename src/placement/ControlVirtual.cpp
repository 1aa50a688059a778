// Virtual HiDPI on the controller: a virtual display of the selected display's point size
// with twice the pixels, mirrored onto the physical display in its place, verified, and
// kept or reverted through the countdown; `endScale` undoes every step.

#include "core/Control.h"
#include "core/DisplayModeText.h"
#include "native/QV.h"
#include "platform/Platform.h"

#include <QPointer>
#include <algorithm>
#include <limits>

namespace {

constexpr double pollInterval = 0.35;
// Attempts count from 0, so a virtual display gets eleven polls, about 3.85 seconds, before the
// link is given up.
constexpr int lastPoll = 10;
constexpr double mirrorDelay = 0.22;
constexpr double verifyDelay = 1.0;

const QString mirrorFailedText = QStringLiteral("이 화면에서 미러링을 시작할 수 없습니다.");

// Having a current mode is not enough for `linkVirtual`: the display must also appear in the
// platform's screen list.
bool listsScreen(DisplayID id)
{
    const std::vector<Screen> screens = platform().screens().screens();
    return std::any_of(screens.begin(), screens.end(), [id](const Screen& s) { return Monitor(s).id == id; });
}

} // namespace

// Finds a HiDPI mode with the current point size. An equal refresh rate wins at once; otherwise
// the first match in list order is used. At 60 Hz, with matches listed at 50 and then 60, the 50
// is remembered but the 60 is returned.
std::optional<DisplayMode> Control::matchingRetina() const
{
    if (!current->has_value()) return std::nullopt;
    const DisplayMode& now = **current;
    std::optional<DisplayMode> first;
    for (const DisplayMode& mode : modes.get()) {
        if (!retina(mode) || mode.width != now.width || mode.height != now.height) continue;
        if (hz(mode) == hz(now)) return mode;
        if (!first) first = mode;
    }
    return first;
}

void Control::forceScale()
{
    const DisplayID id = selected;
    const auto monitor = std::find_if(screens->begin(), screens->end(), [id](const Monitor& m) { return m.id == id; });
    if (virtual_->has_value() || seconds != 0 || !current->has_value() || monitor == screens->end()
        || platform().displays().isInMirrorSet(id)) {
        status = QStringLiteral("기존 미러링을 해제한 뒤 시도하세요.");
        return;
    }
    const DisplayMode now = **current;
    if (retina(now)) {
        status = QStringLiteral("이미 HiDPI로 표시 중입니다.");
        return;
    }
    // A HiDPI mode the display already offers goes through the ordinary mode change, and no
    // virtual display is created.
    if (const std::optional<DisplayMode> mode = matchingRetina()) {
        change(*mode);
        return;
    }

    checkTrust();
    // A new generation stops `settle` passes still pending from an earlier change, which would
    // otherwise move displays and windows while the link is being built.
    placementGeneration = QUuid::createUuid();
    const QString name = monitor->name;
    // Captured before `QVCreate`, so the arrangement and window list describe the desktop without
    // the new virtual display.
    DesktopPlacement placement(id);
    windowNote = QString();
    status = QString();

    constexpr std::size_t largest = std::numeric_limits<int>::max();
    // The mode's sizes are limited to the largest int before the casts, which keeps the
    // conversions in range.
    const auto [w, h] = VirtualPair::resolution(int(std::min(now.width, largest)), int(std::min(now.height, largest)));
    if (w < 640 || h < 400) {
        status = QStringLiteral("해상도가 너무 작습니다.");
        return;
    }
    const DisplayID vid = QVCreate(quint32(w), quint32(h), id);
    if (vid == 0) {
        status = QStringLiteral("시스템이 가상 HiDPI 화면을 만들지 못했습니다.");
        return;
    }
    // From here `virtual_` marks the attempt as in progress: `forceScale` refuses to start
    // another, and `endScale` has a pair to undo. `linked` stays false until mirroring has begun.
    virtual_ = VirtualPair{id, vid, now, name, false, std::move(placement)};
    linkVirtual(vid, w, h, 0);
}

// Polls until the virtual display is ready, then moves the windows, starts mirroring and opens the
// countdown. Each delayed step first checks that `virtual_` still holds `vid`, so steps left over
// from an ended or replaced pair do nothing.
void Control::linkVirtual(DisplayID vid, int width, int height, int attempt)
{
    QPointer<Control> self(this);
    platform().scheduler().after(pollInterval, [self, vid, width, height, attempt] {
        if (!self || !self->virtual_->has_value() || (*self->virtual_)->source != vid) return;
        const VirtualPair pair = **self->virtual_;
        const Displays& displays = platform().displays();
        if (!displays.isOnline(pair.target)) {
            self->endScale();
            return;
        }

        // The point size must match exactly and the pixels must be at least double: 1512 × 982
        // needs 3024 × 1964 or more.
        const std::optional<DisplayMode> mode = displays.currentMode(vid);
        const bool doubled = mode && mode->width == std::size_t(width) && mode->height == std::size_t(height)
            && mode->pixelWidth >= 2 * std::size_t(width) && mode->pixelHeight >= 2 * std::size_t(height);
        const bool shown = doubled && listsScreen(vid);
        if (!shown) {
            if (attempt < lastPoll) {
                self->linkVirtual(vid, width, height, attempt + 1);
                return;
            }
            // `endScale` comes before the status text, so that the failure is what the status says
            // when this step returns.
            self->endScale();
            self->status = doubled ? QStringLiteral("가상 화면 준비 실패")
                                   : QStringLiteral("2배 렌더링 확인 실패 · 원래 화면 복구");
            return;
        }

        // The windows go onto the virtual display while the physical one still shows its
        // own picture; then the physical display starts mirroring it.
        for (const WindowPlacement& window : pair.placement.windows) window.restore(vid);
        const DisplayMode virtualMode = *mode;
        platform().scheduler().after(mirrorDelay, [self, vid, pair, virtualMode] {
            if (!self || !self->virtual_->has_value() || (*self->virtual_)->source != vid) return;
            // One countdown at a time: a countdown opened meanwhile (the arrangement editor
            // stays usable) must not be answered for by this link, so the link gives up.
            const bool mirrored = self->seconds == 0 && !platform().displays().isInMirrorSet(pair.target)
                && VirtualPair::mirror(pair.target, vid, pair.placement);
            if (!mirrored) {
                self->endScale();
                self->status = mirrorFailedText;
                return;
            }
            // `linked` tells `endScale` that the physical display's mode may need restoring.
            if (self->virtual_->has_value()) self->virtual_.modify([](std::optional<VirtualPair>& v) { v->linked = true; });
            // While this is set, `endScale` puts back the windows captured at the start rather
            // than those found on the virtual display.
            self->checkingVirtual = true;
            // The virtual display takes the target's slot in the captured arrangement, and the
            // target's windows are settled onto it.
            self->settle(pair.placement, vid, pair.placement.windows, 0);
            self->confirmMode(pair.name, QStringLiteral("가상 HiDPI · ") + sizeLabel(virtualMode));
            platform().scheduler().after(verifyDelay, [self, vid, pair] {
                if (!self || !self->virtual_->has_value() || (*self->virtual_)->source != vid) return;
                const Displays& displays = platform().displays();
                const std::optional<DisplayMode> now = displays.currentMode(vid);
                // The link counts as verified only if the target mirrors this very display and the
                // virtual display's mode is still HiDPI.
                if (displays.mirrorsDisplay(pair.target) == vid && now && retina(*now)) return;
                // The countdown is closed first. `endScale` returns at once if the pair is already
                // gone, so it can follow whatever `finish` did.
                self->finish(false);
                self->endScale();
                self->status = QStringLiteral("HiDPI 미러링 확인 실패 · 해제됨");
            });
        });
    });
}

void Control::endScale()
{
    if (!virtual_->has_value()) return;
    // A copy, because `virtual_` is cleared below while the pair is still needed.
    const VirtualPair pair = **virtual_;
    // Stops the passes that settle onto the virtual display. It must precede the `settle` call
    // below, which records the new generation for its own passes.
    placementGeneration = QUuid::createUuid();

    // Windows of a link in force are on the virtual display now; otherwise (never
    // mirrored, awaiting its answer, or a countdown runs) the ones captured at the start.
    const std::vector<WindowPlacement> windows = pair.linked && !checkingVirtual && seconds == 0
        ? WindowPlacement::capture(pair.source)
        : pair.placement.windows;

    // Cleared before any display call, so a nested `endScale` returns at once and pending link
    // steps find no pair.
    virtual_ = std::nullopt;
    checkingVirtual = false;
    windowNote = QString();

    Displays& displays = platform().displays();
    // Mirroring is undone only if the target still mirrors this pair's source; any other mirroring
    // is left alone.
    if (displays.mirrorsDisplay(pair.target) == pair.source) VirtualPair::mirror(pair.target, 0, std::nullopt);
    // The windows go back before `QVRelease`, and the passes scheduled below try again once the
    // displays have settled.
    for (const WindowPlacement& window : windows) window.restore(pair.target);
    QVRelease();

    if (pair.linked && displays.isOnline(pair.target)) {
        // The mode is written only when its key differs from the original's, which avoids a
        // needless reconfiguration.
        const std::optional<DisplayMode> now = displays.currentMode(pair.target);
        if (!now || key(*now) != key(pair.original)) displays.setDisplayMode(pair.target, pair.original);
    }
    refresh();
    // A first correction made at once. Its result is not needed, because `settle` repeats the
    // check in every pass where the display is online.
    pair.placement.alignLive(pair.target);
    settle(pair.placement, pair.target, windows, 0);
    // Selected only if the refreshed list still holds it, since the target may have been
    // disconnected.
    if (std::any_of(screens->begin(), screens->end(), [&](const Monitor& m) { return m.id == pair.target; }))
        select(pair.target);
}
