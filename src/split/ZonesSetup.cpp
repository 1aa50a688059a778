// The first phase of a split's setup: the halves take their modes, stand side by side in
// the place of the physical display with the wide half as main display, and the physical
// display is parked to the right of everything. Each step checks the token first.

#include "Zones.h"

#include "platform/Platform.h"

#include <algorithm>

namespace {

QString sideName(int i) { return i == 0 ? QStringLiteral("왼쪽") : QStringLiteral("오른쪽"); }

} // namespace

// Writes all origins in one transaction. If one display is offline or refused, the whole change is
// cancelled and nothing moves. Only the origins are used; the sizes in `frames` are ignored.
bool Zones::layout(const Arrangement& frames)
{
    Configuration& configuration = platform().configuration();
    DisplayConfig config = 0;
    if (!ok(configuration.begin(config)) || config == 0) return false;
    // The display that becomes main (the one at the origin) is configured first.
    std::vector<std::pair<DisplayID, Rect>> order(frames.begin(), frames.end());
    // The partition is stable, so the other displays keep their order by id. If no frame lies at
    // the origin, the order stays as it was.
    std::stable_partition(order.begin(), order.end(),
                          [](const auto& e) { return e.second.origin.x == 0 && e.second.origin.y == 0; });
    for (const auto& [id, r] : order) {
        if (!platform().displays().isOnline(id) ||
            !ok(configuration.configureOrigin(config, id, qint32(r.minX()), qint32(r.minY())))) {
            configuration.cancel(config);
            return false;
        }
    }
    // Success here means only that the request was accepted. Callers wait and then read the live
    // bounds.
    return ok(configuration.complete(config, ConfigureOption::ForSession));
}

void Zones::setupBegin(const std::shared_ptr<Run>& run)
{
    // A stop during this wait finds `virtualIDs` still empty, which is right because no display
    // has been moved yet.
    after(0.7, [this, run]() {
        if (!current(run)) return;
        virtualIDs = {run->ids[0], run->ids[1]}; // from here `stop` restores the arrangement
        modeAttempt(run, 0);
    });
}

// Checks both halves every 0.2 seconds, twelve times at most (attempts 0 to 11). A mode is
// requested only on attempts 0, 4 and 8; the checks between give it time to take effect. Both
// halves must be good in the same pass.
void Zones::modeAttempt(const std::shared_ptr<Run>& run, int attempt)
{
    if (!current(run)) return;
    Displays& displays = platform().displays();
    bool ready = true;
    for (int i = 0; i < 2; ++i) {
        const DisplayID id = run->ids[i];
        const qint64 w = run->desktopWidths[i];
        const qint64 h = run->desktopHeight;
        const qint64 s = run->scales[i];
        const Rect b = displays.bounds(id);
        const std::optional<DisplayMode> mode = displays.currentMode(id);
        // The pixel size matters only when the desktop was changed: 900×600 points at scale 2 must
        // then be backed by 1800×1200 pixels. Otherwise the size in points is enough.
        const bool pixels = !run->changed ||
                            (mode && qint64(mode->pixelWidth) == w * s && qint64(mode->pixelHeight) == h * s);
        const bool good = pixels && !b.isNull() && b.width() == double(w) && b.height() == double(h) &&
                          !displays.isInMirrorSet(id);
        if (good) continue;
        ready = false;
        // On the last attempt the first half that is not good, left before right, supplies the
        // message, and a changed desktop falls back to a standard one.
        if (attempt == 11) {
            QString text;
            if (displays.isInMirrorSet(id)) {
                text = sideName(i) + QStringLiteral(" 가상 화면 미러링 감지");
            } else {
                const qint64 mw = b.isNull() ? 0 : qint64(b.width());
                const qint64 mh = b.isNull() ? 0 : qint64(b.height());
                text = QStringLiteral("%1 가상 화면 %2×%3 · 요청 %4×%5").arg(sideName(i)).arg(mw).arg(mh).arg(w).arg(h);
            }
            retryStandard(run, text);
            return;
        }
        // A half that is offline or mirrored cannot usefully be given a mode, so it is only waited
        // for.
        if (attempt % 4 != 0 || !displays.isOnline(id) || displays.isInMirrorSet(id)) continue;
        const std::optional<std::vector<DisplayMode>> modes = displays.allModes(id, true);
        if (!modes) continue;
        std::vector<DisplayMode> candidates;
        for (const DisplayMode& m : *modes)
            if (qint64(m.width) == w && qint64(m.height) == h) candidates.push_back(m);
        const auto exact = std::find_if(candidates.begin(), candidates.end(), [&](const DisplayMode& m) {
            return qint64(m.pixelWidth) == w * s && qint64(m.pixelHeight) == h * s;
        });
        // A mode with the right points but other pixels is taken only for an unchanged desktop.
        // For a changed one the next check would reject it anyway.
        std::optional<DisplayMode> chosen;
        if (exact != candidates.end()) chosen = *exact;
        else if (!run->changed && !candidates.empty()) chosen = candidates.front();
        if (chosen) displays.setDisplayMode(id, *chosen); // the next check decides
    }
    if (ready) {
        Displays& d = platform().displays();
        run->wide = run->ids[wideIndex(run->widths)];
        // The layout uses the sizes the halves really have. `valid` compares edges exactly, so the
        // right half must begin where the left one ends: with an original x of 0 and a left half
        // 900 wide, at x = 900.
        run->measured = {d.bounds(run->ids[0]).size, d.bounds(run->ids[1]).size};
        // The other displays keep their saved places; only the physical display gets a new one, at
        // `park`.
        run->frames = saved;
        run->frames[run->display] = run->park;
        const Rect left(run->original.origin, run->measured[0]);
        run->frames[run->ids[0]] = left;
        run->frames[run->ids[1]] =
            Rect(run->original.minX() + run->measured[0].width, left.minY(), run->measured[1].width,
                 run->measured[1].height);
        arrangeAttempt(run, 0);
        return;
    }
    after(0.2, [this, run, attempt]() { modeAttempt(run, attempt + 1); });
}

// Makes up to three tries, 0.9 seconds apart. The first two write the same frames, as the window
// system may not settle at once; the third uses another layout. After the third, `arranged` is
// called whatever the result, so that it can report what is wrong.
void Zones::arrangeAttempt(const std::shared_ptr<Run>& run, int attempt)
{
    if (!current(run)) return;
    if (attempt == 2) {
        // Last try: the pair below every display, the physical display left where it is.
        run->frames = saved;
        // The y axis points down here, so the largest `maxY` is the lowest edge. With displays
        // ending at 982 and 1080, the pair is placed at y = 1080.
        double top = run->original.maxY();
        if (!saved.empty()) {
            top = saved.begin()->second.maxY();
            for (const auto& [id, r] : saved) top = std::max(top, r.maxY());
        }
        run->frames[run->ids[0]] = Rect(run->original.minX(), top, run->measured[0].width, run->measured[0].height);
        run->frames[run->ids[1]] = Rect(run->original.minX() + run->measured[0].width, top, run->measured[1].width,
                                        run->measured[1].height);
    }
    run->arranged = layout(anchored(run->frames, run->wide));
    after(0.9, [this, run, attempt]() {
        if (!current(run)) return;
        if ((run->arranged && valid(*run) && run->wide == platform().displays().mainDisplayID()) || attempt == 2) {
            arranged(run);
            return;
        }
        arrangeAttempt(run, attempt + 1);
    });
}

// The halves must touch, share a top edge and stay clear of the physical display, which must keep
// its size. Its position is not checked, so both the parked layout and the one below every display
// pass. Which display is main is left to the callers.
bool Zones::valid(const Run& run) const
{
    Displays& d = platform().displays();
    const Rect left = d.bounds(run.ids[0]);
    const Rect right = d.bounds(run.ids[1]);
    const Rect physical = d.bounds(run.display);
    if (left.isNull() || right.isNull() || physical.isNull()) return false;
    const Rect overlap = physical.intersected(left.united(right));
    const bool apart = overlap.isNull() || overlap.isEmpty();
    return left.maxX() == right.minX() && left.minY() == right.minY() && apart &&
           physical.width() == run.original.width() && physical.height() == run.original.height();
}

void Zones::arranged(const std::shared_ptr<Run>& run)
{
    // Only the live state counts, not what the last write reported.
    if (!valid(*run)) {
        fail(run, QStringLiteral("좌우 가상 화면을 나란히 배치하지 못했습니다."));
        return;
    }
    if (run->wide != platform().displays().mainDisplayID()) {
        fail(run, QStringLiteral("넓은 화면을 주 화면으로 설정하지 못했습니다."));
        return;
    }
    // Read back from the live bounds, because the display may not stand at `park`; in the last
    // layout it was not sent there. `checkLive` later expects exactly this rectangle.
    run->parked = platform().displays().bounds(run->display);
    requestContent(run);
}
