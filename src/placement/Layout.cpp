/*
 * Holds the arrangement being edited and writes it to the system. `reload` takes the live
 * arrangement as both the edited and the original one, `move` snaps a dragged display to a legal
 * place, and `savePosition` commits the edit, either behind a countdown or with a delayed re-read.
 * `revision` ties that re-read to the save that scheduled it. The static functions check, shift
 * and write arrangements without using a Layout object's state.
 */
#include "placement/Layout.h"

#include "core/Control.h"
#include "core/Monitor.h"
#include "placement/OriginStep.h"
#include "platform/Platform.h"

#include <QPointer>
#include <cmath>
#include <limits>
#include <set>

namespace {

const QString savedText = QStringLiteral("배치를 저장했습니다.");
const QString saveFailedText = QStringLiteral("위치를 저장하지 못했습니다. 확장 모드와 화면 연결을 확인하세요.");
const QString revertFailedText = QStringLiteral("위치 복구 실패 · 화면 연결을 확인하세요.");

constexpr double reReadDelay = 0.55;

} // namespace

void Layout::reload()
{
    // Makes a re-read still pending from an earlier save return without touching the newly loaded
    // arrangement.
    revision += 1;
    const Arrangement now = live();
    frames = now;
    original = now;

    const DisplayID main = platform().displays().mainDisplayID();
    // Focus goes to the first display in ID order that is not the main one, or to the main display
    // when there is no other.
    DisplayID chosen = main;
    for (const auto& [id, rect] : now) {
        if (id != main) {
            chosen = id;
            break;
        }
    }
    focus = chosen;
    info = now.size() < 2 ? QStringLiteral("확장 모드로 외장 모니터를 연결하세요.")
                          : QStringLiteral("화면을 드래그해 위치를 변경하세요.");
}

// Moves the display to the nearest legal position touching another display. Candidates around
// every other display are tried, and the one closest to the drop point wins.
void Layout::move(DisplayID id, Size translation)
{
    // Cleared before the early return, so the drag ends even when nothing can be moved.
    drag = Size{};
    const Arrangement& current = frames.get();
    const auto found = current.find(id);
    if (found == current.end() || current.size() < 2) return;

    const Rect r = found->second;
    const double tx = r.minX() + roundHalfAway(translation.width);
    const double ty = r.minY() + roundHalfAway(translation.height);
    const double w = r.width();
    const double h = r.height();

    double best = std::numeric_limits<double>::infinity();
    Arrangement result = current;
    for (const auto& [otherID, o] : current) {
        if (otherID == id) continue;
        const double left = o.minX() - w, right = o.maxX();
        const double above = o.minY() - h, below = o.maxY();
        const double middleY = roundHalfAway(o.midY() - h / 2);
        const double middleX = roundHalfAway(o.midX() - w / 2);
        // Four sides by four positions along each: two aligned edges, the centre and the dropped
        // coordinate. On any side the last is at least as near as the others, so an aligned one
        // wins there on a tie or when the dropped coordinate gives an invalid arrangement.
        const Point candidates[16] = {
            {left, o.minY()},  {left, o.maxY() - h},  {left, middleY},  {left, ty},
            {right, o.minY()}, {right, o.maxY() - h}, {right, middleY}, {right, ty},
            {o.minX(), above}, {o.maxX() - w, above}, {middleX, above}, {tx, above},
            {o.minX(), below}, {o.maxX() - w, below}, {middleX, below}, {tx, below},
        };
        for (const Point& c : candidates) {
            const double d = std::hypot(c.x - tx, c.y - ty);
            // On a tie the earlier candidate stays, and a NaN distance is rejected too.
            if (!(d < best)) continue;
            Arrangement trial = current;
            trial[id] = Rect(c.x, c.y, w, h);
            if (valid(trial)) {
                best = d;
                result = std::move(trial);
            }
        }
    }
    // Still the unchanged arrangement if no candidate was valid.
    frames = std::move(result);
}

void Layout::savePosition(Control& c)
{
    // Kept for the countdown, whose revert commits this arrangement again.
    const Arrangement previous = original;
    frames = normalize(frames);
    // Compared after normalizing, so an edit that only shifts all displays together counts as no
    // change.
    if (frames.get() == original) return;

    // The edit is based on `original`. If the system's arrangement has changed since it was
    // loaded, the edit is dropped and the live state shown.
    if (original != live() || !commit(frames)) {
        reload();
        info = saveFailedText;
        return;
    }

    if (c.confirmChanges) {
        QPointer<Layout> layout(this);
        QPointer<Control> control(&c);
        // The new arrangement is already committed when the question is asked, so keeping it
        // writes nothing and declining commits the previous one. The weak pointers let the revert
        // run even after the Layout is gone.
        c.locationDecision = [previous, layout, control](bool keep) {
            const bool ok = keep || commit(previous);
            if (layout) {
                // `reload` sets its own `info` text, so the outcome has to be written after it.
                layout->reload();
                layout->info = keep ? savedText : ok ? QStringLiteral("이전 배치로 돌아갔습니다.") : revertFailedText;
            }
            if (!ok && control) control->status = revertFailedText;
        };
        c.confirmMode(QStringLiteral("모니터 위치 정렬"),
                      QStringLiteral("모니터 ") + QString::number(frames->size()) + QStringLiteral("대"));
        return;
    }

    original = frames;
    revision += 1;
    // A later save or reload changes `revision`, and the delayed re-read then leaves the newer
    // state alone.
    const qint64 token = revision;
    info = savedText;
    QPointer<Layout> layout(this);
    const Arrangement committed = frames;
    platform().scheduler().after(reReadDelay, [layout, token, committed] {
        if (!layout || layout->revision != token) return;
        // A drag in progress is not disturbed by a change of rectangles under it.
        if (layout->drag->width != 0 || layout->drag->height != 0) return;
        const Arrangement now = live();
        if (now == committed) return;
        layout->original = now;
        layout->frames = now;
        layout->info = QStringLiteral("시스템이 조정한 실제 화면 위치를 표시합니다.");
    });
}

// Numbers follow the order of `ids`, and the inactive display gets 0 without using one up: 5, 7, 9
// with 7 inactive gives 1, 0, 2.
std::map<DisplayID, int> Layout::numbering(const std::vector<DisplayID>& ids, std::optional<DisplayID> inactive)
{
    std::map<DisplayID, int> result;
    int counter = 1;
    for (DisplayID id : ids) {
        if (inactive && id == *inactive) {
            result[id] = 0;
        } else {
            result[id] = counter;
            counter += 1;
        }
    }
    return result;
}

Arrangement Layout::live()
{
    Arrangement result;
    const Displays& displays = platform().displays();
    for (const Screen& screen : platform().screens().screens()) {
        const DisplayID id = Monitor(screen).id;
        result[id] = displays.bounds(id);
    }
    return result;
}

// An arrangement is valid when no two displays overlap and all are connected through shared edges.
// Connection spreads from the first display; touching at a corner alone does not count.
bool Layout::valid(const Arrangement& frames)
{
    if (frames.empty()) return false;
    std::set<DisplayID> joined{frames.begin()->first};
    // Repeated because a display can join only after its neighbour has; one round per display is
    // enough for the longest chain.
    for (std::size_t round = 0; round < frames.size(); ++round) {
        for (const auto& [a, ra] : frames) {
            for (const auto& [b, rb] : frames) {
                if (a == b) continue;
                const double w = std::min(ra.maxX(), rb.maxX()) - std::max(ra.minX(), rb.minX());
                const double h = std::min(ra.maxY(), rb.maxY()) - std::max(ra.minY(), rb.minY());
                if (w > 0 && h > 0) return false;
                // One extent is zero and the other positive exactly when the two meet along an
                // edge.
                if (joined.count(b) && ((w == 0 && h > 0) || (h == 0 && w > 0))) joined.insert(a);
            }
        }
    }
    return joined.size() == frames.size();
}

// Shifts everything so that the main display is at (0, 0). Without the main display the
// arrangement is returned as it is.
Arrangement Layout::normalize(const Arrangement& frames)
{
    const auto main = frames.find(platform().displays().mainDisplayID());
    if (main == frames.end()) return frames;
    const Point shift{-main->second.origin.x, -main->second.origin.y};
    Arrangement result;
    for (const auto& [id, rect] : frames) result[id] = rect.offsetBy(shift.x, shift.y);
    return result;
}

// Refuses, before opening a transaction, anything that does not match the live displays in number,
// ID and size, or that includes a mirrored display.
bool Layout::commit(const Arrangement& frames)
{
    const Arrangement current = live();
    if (!valid(frames)) return false;
    if (frames.size() != current.size()) return false;
    const Displays& displays = platform().displays();
    const auto main = frames.find(displays.mainDisplayID());
    if (main == frames.end()) return false;
    for (const auto& [id, rect] : frames) {
        const auto now = current.find(id);
        if (now == current.end()) return false;
        // Only origins are written, so an arrangement made for other sizes could leave gaps or
        // overlaps.
        if (now->second.width() != rect.width() || now->second.height() != rect.height()) return false;
        if (displays.isInMirrorSet(id)) return false;
    }
    const Point m = main->second.origin;
    // The shift puts the main display at (0, 0), so callers need not normalize first.
    const std::optional<std::vector<OriginStep>> steps = OriginStep::of(frames, Point{-m.x, -m.y});
    if (!steps) return false;

    Configuration& configuration = platform().configuration();
    DisplayConfig config = 0;
    if (!ok(configuration.begin(config)) || config == 0) return false;
    if (!OriginStep::issue(config, *steps)) {
        configuration.cancel(config);
        return false;
    }
    // Permanent, whereas the corrections in `DesktopPlacement` last for the session.
    return ok(configuration.complete(config, ConfigureOption::Permanently));
}
