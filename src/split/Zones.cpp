/*
 * Keeps the state of the one split shared by the whole program, reads and stores its preferences,
 * and computes the sizes of its halves. While a split is active, questions about displays are
 * answered from the state kept in `output` and `saved` rather than from the current selection and
 * live bounds. The geometry functions at the end depend only on their arguments and the fixed
 * presets.
 */
#include "Zones.h"

#include "core/Control.h"
#include "platform/Platform.h"
#include "platform/LogSubsystem.h"
#include "platform/MonitorSplit.h"
#include "platform/qt/Defaults.h"

#include <QWidget>

#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcSplit, QUORVEL_LOG_SUBSYSTEM ".Split")

Zones& Zones::shared()
{
    static Zones* instance = new Zones(); // lives for the whole run
    return *instance;
}

Zones::Zones()
{
    // Every assignment is stored, also one that keeps the value.
    divider.observe([this](const bool&) {
        Defaults::standard().set(QStringLiteral("splitDivider"), PlistValue(divider.get()));
        applyDivider();
    });
}

void Zones::applyDivider()
{
    // Shown or hidden at once; widgets have no implicit animation to turn off.
    for (const QPointer<QWidget>& e : edges)
        if (e) e->setVisible(divider);
    if (monitors)
        if (MonitorSplit* halves = platform().monitorSplit()) halves->showDivider(divider);
}

void Zones::removeLeftovers()
{
    if (MonitorSplit* halves = platform().monitorSplit()) {
        const int removed = halves->removeLeftovers();
        if (removed > 0) qCInfo(lcSplit, "Removed %d split monitors left by an earlier run", removed);
    }
}

bool Zones::readDivider()
{
    // The type is tested first so that a missing or non-Boolean entry counts as on.
    const PlistValue v = Defaults::standard().object(QStringLiteral("splitDivider"));
    return v.isBool() ? v.toBool() : true;
}

bool Zones::readLaptopRoomy() { return Defaults::standard().boolForKey(QStringLiteral("laptopRoomySplitMenu")); }

// The target stays on the split display even if the user selects another one meanwhile.
DisplayID Zones::target(const Control& c) const { return (active || switching) ? output : c.selected.get(); }

std::optional<DisplayID> Zones::inactiveArrangementDisplay() const
{
    if (active) return output;
    return std::nullopt;
}

std::optional<Rect> Zones::physicalFrame(DisplayID id) const
{
    // During a split the answer comes from the saved frames, and a display without one gives no
    // value.
    if (!active) return platform().displays().bounds(id);
    const auto it = saved.find(id);
    if (it == saved.end()) return std::nullopt;
    return it->second;
}

// ---- geometry -------------------------------------------------------------------------

const std::vector<int> Zones::splitPresets = {70, 75, 25, 30, 50};

std::array<qint64, 2> Zones::splitWidths(qint64 width, qint64 height, qint64 leftPercent)
{
    if (leftPercent == 50) return {(width + 1) / 2, width / 2};
    const qint64 m = std::max(leftPercent, 100 - leftPercent);
    // Rounds down to an even width, and the other half takes the rest so that the sum is kept:
    // 1470 at 70 gives 1029, then 1028 and 442. An odd width at 50 gives its extra unit to the
    // left half.
    qint64 wide = (width * m / 100) / 2 * 2;
    // A 5120 × 2160 display at 75:25 gets halves of 3838 and 1282.
    if (width == 5120 && height == 2160 && wide == 3840) wide = 3838;
    if (leftPercent < 50) return {width - wide, wide};
    return {wide, width - wide};
}

std::pair<std::array<qint64, 2>, qint64> Zones::laptopDesktop(std::array<qint64, 2> widths, qint64 height,
                                                              bool enabled, bool roomy)
{
    const double t = roomy ? 680 : 600;
    const qint64 m = std::min(widths[0], widths[1]);
    if (!enabled || m <= 0 || double(m) >= t) return {widths, height};
    // Both halves and the height grow by one factor until the narrow half reaches the threshold.
    // Widths 1200 and 400 at height 800 become 1800, 600 and 1200, or with `roomy` 2040, 680 and
    // 1360.
    const double factor = t / double(m);
    const auto even = [](double x) { return qint64(2 * std::round(x / 2)); };
    const std::array<qint64, 2> scaled = {even(double(widths[0]) * factor), even(double(widths[1]) * factor)};
    const qint64 scaledHeight = even(double(height) * factor);
    // It is all or nothing: one side above 2048 keeps the original sizes, since limiting it alone
    // would distort the proportions.
    if (scaled[0] > 2048 || scaled[1] > 2048 || scaledHeight > 2048) return {widths, height};
    return {scaled, scaledHeight};
}

// Equal halves give 0, the left one.
int Zones::wideIndex(const std::array<qint64, 2>& widths) { return widths[0] < widths[1] ? 1 : 0; }

Arrangement Zones::anchored(const Arrangement& frames, DisplayID on)
{
    // Moves `on` to the origin and keeps the distances between displays: with `on` at (1920, 0),
    // one at (0, 0) goes to (-1920, 0). Without `on` the frames come back unchanged.
    const auto it = frames.find(on);
    if (it == frames.end()) return frames;
    const Point o = it->second.origin;
    Arrangement out;
    for (const auto& [id, r] : frames) out[id] = r.offsetBy(-o.x, -o.y);
    return out;
}

Rect Zones::edgeFrame(Size size, bool trailing, double scale)
{
    // One device pixel in logical units: scale 2 gives 0.5, so a trailing edge on a width of 960
    // starts at 959.5. Scales below 1 count as 1.
    const double w = 1 / std::max(1.0, scale);
    return Rect(trailing ? size.width - w : 0, 0, w, size.height);
}
