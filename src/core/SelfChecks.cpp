/*
 * Runs the groups of checks in list order against a simulated desktop and a temporary preferences
 * folder. `runSelfChecks` sets up both before the first group, because the controllers and
 * placement code under test reach them through process-wide state. Each group compares results
 * with literal numbers or with properties such as mirrored widths and rising curves, and a failed
 * `require` exits the process, so a later group runs only when the earlier ones held. The curve
 * and matrix checks build their inputs from `neutral` by moving single entries.
 */
#include "SelfChecks.h"

#include "core/Control.h"
#include "core/SelfCheck.h"
#include "looks/LookBook.h"
#include "looks/LookValues.h"
#include "looks/PresetFile.h"
#include "looks/Workspace.h"
#include "placement/DesktopPlacement.h"
#include "placement/Layout.h"
#include "placement/VirtualPair.h"
#include "placement/WindowPlacement.h"
#include "platform/sim/ManualClock.h"
#include "platform/sim/SimDesktop.h"
#include "saturation/Saturation.h"
#include "split/Zones.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUuid>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// 1024 samples i / 1023, divided in single precision.
std::vector<float> ramp()
{
    std::vector<float> r(1024);
    for (int i = 0; i < 1024; ++i) r[size_t(i)] = float(i) / 1023.0f;
    return r;
}

// Each channel maps every sample to itself, so any difference after `adjusted` comes from the
// adjustment vector alone.
Curve identity() { return Curve{{ramp(), ramp(), ramp()}}; }

// Works on a copy, so `neutral` stays intact and calls can be nested to move several controls. `i`
// must be a valid index, as it is not checked.
std::vector<double> with(std::vector<double> v, size_t i, double x)
{
    v[i] = x;
    return v;
}

void confirmationPlacement()
{
    require(Control::modeConfirmationLevel > Control::mainPanelLevel, "1: countdown panel above the main panel");
    const Rect visible(-1680, 22, 1680, 1000);
    const Point o = Control::confirmationOrigin(Size{352, 264}, Rect(-390, 410, 356, 610), visible);
    // The rectangle's centre is (-212, 715). Taking off half the panel, 176 by 132, gives (-388,
    // 583), which already fits the visible frame.
    require(o == (Point{-388, 583}), "2: panel centred over its rectangle");
    // Centring alone would give (-1826, 903), past the left edge at -1680 and with its top at
    // 1167, above 1022. The panel therefore has to be pushed in on both axes.
    const Point q = Control::confirmationOrigin(Size{352, 264}, Rect(-1700, 885, 100, 300), visible);
    require(visible.contains(Rect(q, Size{352, 264})), "3: panel inside the visible frame");
    passed("Confirmation stays above the main panel and inside its screen");
}

void splitGeometry()
{
    require(Zones::splitPresets == std::vector<int>{70, 75, 25, 30, 50}, "4: split presets");
    require(Zones::splitWidths(5120, 2160, 50) == std::array<qint64, 2>{2560, 2560}, "5: even split");
    require(Zones::splitWidths(2056, 1291, 50) == std::array<qint64, 2>{1028, 1028}, "6: even split");
    require(Zones::splitWidths(2057, 1291, 50) == std::array<qint64, 2>{1029, 1028}, "7: odd point left");
    require(Zones::wideIndex({1028, 1028}) == 0, "8: equal halves");
    // The inactive display 40 gets 0 and uses up no number, so the displays after it move up by
    // one. The other numbers follow list order, not the size of the IDs.
    require(Layout::numbering({10, 40, 20, 30}, 40) == std::map<DisplayID, int>{{10, 1}, {40, 0}, {20, 2}, {30, 3}},
            "9: numbering with an inactive display");
    require(Layout::numbering({10, 40, 20}, std::nullopt) == std::map<DisplayID, int>{{10, 1}, {40, 2}, {20, 3}},
            "10: numbering");

    // Expected left widths are literals because they are not all plain percentages: 75 percent of
    // 5120 is 3840, yet the split gives 3838, and its mirror 25 gives 1282 so that both still add
    // up to 5120.
    const std::pair<qint64, qint64> pairs[] = {{70, 3584}, {75, 3838}, {30, 1536}, {25, 1282}};
    for (const auto& [p, L] : pairs) {
        const Arrangement F = {{1, Rect(80, 65, double(L), 2160)},
                               {2, Rect(double(L) + 80, 65, double(5120 - L), 2160)},
                               {3, Rect(-1100, -200, 1100, 960)}};
        const auto w = Zones::splitWidths(5120, 2160, p);
        require(w == std::array<qint64, 2>{L, 5120 - L}, "11: half widths");
        const int wide = Zones::wideIndex(w);
        // An even split would give index 0, as check 8 shows. It is absent from this table, so p
        // <= 50 here means that the right half is the wider one.
        require(wide == (p <= 50 ? 1 : 0), "12: wide half");
        const DisplayID a = wide == 0 ? 1 : 2;
        // Anchoring moves the wide half to (0, 0) and must carry the others along. For p = 70 the
        // shift is (-80, -65), so display 3 goes from x -1100 to -1180 and stays 1180 left of
        // display 1.
        const Arrangement A = Zones::anchored(F, a);
        require(A.count(a) && A.at(a).origin == (Point{0, 0}), "13: anchored at the origin");
        require(A.count(1) && A.count(2) && A.at(1).maxX() == A.at(2).minX() && A.at(1).minY() == A.at(2).minY(),
                "14: halves touch, tops aligned");
        require(A.count(3) && A.at(3).minX() - A.at(1).minX() == F.at(3).minX() - F.at(1).minX(),
                "15: third display keeps its offset");
        // 5121 brings in an odd width, where rounding each half on its own could lose or add a
        // point. Swapping p for 100 - p must swap the halves exactly.
        for (qint64 W : {1280, 1440, 1512, 1728, 2056, 3440, 5120, 5121}) {
            const auto x = Zones::splitWidths(W, 1440, p);
            const auto y = Zones::splitWidths(W, 1440, 100 - p);
            require(x[0] + x[1] == W && y[0] == x[1] && y[1] == x[0], "16: widths add up and mirror");
        }
        for (double s : {1.0, 2.0}) {
            const Rect E = Zones::edgeFrame(Size{double(L), 2160}, true, s);
            // The right strip is shifted by L into the left half's coordinates so the two can be
            // joined. Together they must cover two pixels at either scale: 2 points wide at scale
            // 1, 1 point at scale 2.
            const Rect G = Zones::edgeFrame(Size{double(5120 - L), 2160}, false, s).offsetBy(double(L), 0);
            require(E.maxX() == double(L) && G.minX() == E.maxX() && E.united(G).width() * s == 2 &&
                        E.height() == 2160,
                    "17: divider strips");
        }
    }

    using D = std::pair<std::array<qint64, 2>, qint64>;
    // The halves keep their 1:3 proportion while the narrow one grows from 514 to 600, or to 680
    // when roomy. Checks 21 and 22 cover the cases where widths and height come back unchanged.
    require(Zones::laptopDesktop({514, 1542}, 1291, true) == D{{600, 1800}, 1508}, "18: laptop desktop");
    require(Zones::laptopDesktop({514, 1542}, 1291, true, true) == D{{680, 2040}, 1708}, "19: roomy");
    require(Zones::laptopDesktop({1542, 514}, 1291, true, true) == D{{2040, 680}, 1708}, "20: roomy reversed");
    require(Zones::laptopDesktop({1282, 3838}, 2160, false) == D{{1282, 3838}, 2160}, "21: not enabled");
    require(Zones::laptopDesktop({510, 1530}, 1900, true) == D{{510, 1530}, 1900}, "22: too tall");
    passed("Split divider and MacBook density geometry passed");
}

void placement()
{
    DesktopPlacement::test();
    WindowPlacement::test();
}

void virtualSize()
{
    require(VirtualPair::resolution(3440, 1440) == std::pair<int, int>{3440, 1440}, "23: virtual size");
    require(VirtualPair::resolution(1920, 1080) == std::pair<int, int>{1920, 1080}, "24: virtual size");
    // Only the size above the limit shrinks, and by the same factor on both axes: 7680 x 4320 is
    // halved, while the two smaller sizes pass through.
    require(VirtualPair::resolution(7680, 4320) == std::pair<int, int>{3840, 2160}, "25: virtual size");
}

void streamedTransforms()
{
    const auto m = Saturation::matrix(neutral, 0);
    // The matrix has rows of five. At saturation 0 the three colour rows must be equal, so red,
    // green and blue come out the same for any input.
    require(std::equal(m.begin(), m.begin() + 5, m.begin() + 5) && std::equal(m.begin(), m.begin() + 5, m.begin() + 10),
            "26: grey matrix rows");
    const auto c = Saturation::matrix(with(neutral, 1, 59), 1);
    // Contrast 59 gives a slope of 1 + 59/100 = 1.59. The offset (1 - 1.59) / 2 = -0.295 keeps
    // mid-grey fixed: 0.5 * 1.59 - 0.295 = 0.5.
    require(std::fabs(c[0] - 1.59f) <= 0.001f && std::fabs(c[4] - (-0.295f)) <= 0.001f, "27: contrast matrix");
    passed("Saturation and contrast matrix tests passed");

    const QByteArray base = Saturation::cube(neutral);
    require(base.size() == 574992, "28: cube size");
    for (size_t i = 0; i < neutral.size(); ++i) {
        // Takes an end of the range that differs from neutral, since an unmoved control would
        // leave the cube equal to `base`. Brightness rests at its upper limit and so goes to 15;
        // black level rests at its lower limit and goes to 40.
        const double end = limits[i].lower != neutral[i] ? limits[i].lower : limits[i].upper;
        require(Saturation::cube(with(neutral, i, end)) != base, "29: every control changes the cube");
    }
    // The tint's opacity is the missing brightness: 1 - 75/100 = 0.25.
    require(std::fabs(Saturation::tint(with(neutral, 0, 75)).alphaF() - 0.25) <= 0.001, "30: dimming tint");
    passed("Sidecar LUT and dimming tests passed");
}

void gammaCurves()
{
    const Curve id = identity();
    require(id.adjusted(neutral).rgb == id.rgb, "31: neutral keeps the curve");
    for (size_t i = 0; i < neutral.size(); ++i)
        for (double x : {limits[i].lower, limits[i].upper}) {
            const Curve out = id.adjusted(with(neutral, i, x));
            for (const auto& t : out.rgb) {
                require(std::all_of(t.begin(), t.end(), [](float v) { return std::isfinite(v) && v >= 0 && v <= 1; }),
                        "32: values finite and in range");
                // A table that fell anywhere would show a brighter input as darker, so every
                // control must keep the order even at its extremes.
                require(std::is_sorted(t.begin(), t.end()), "32: values never decrease");
            }
            // Brightness, white level and black level have a limit equal to their neutral value.
            // At that end nothing has moved, so no change can be asked for.
            if (x != neutral[i]) require(out.rgb != id.rgb, "33: a moved control changes the curve");
        }
    // Index 14 is the red lift. It raises the dark end, leaves the last sample exactly as it was
    // and must not touch the other two channels.
    const Curve lift = id.adjusted(with(neutral, 14, 10));
    const auto r = ramp();
    require(!lift.rgb[0].empty() && lift.rgb[0].front() > r.front() && lift.rgb[0].back() == r.back(),
            "34: red lift raises the black point");
    require(lift.rgb[1] == r && lift.rgb[2] == r, "34: green and blue untouched");
    // A vector of 14 values lacks the three lifts. Padding must fill them with their neutral value
    // 0, so that it equals the full `neutral`.
    require(normalizedValues(std::vector<double>(neutral.begin(), neutral.begin() + 14)) == neutral,
            "35: 14 values padded");
}

void preferencesAndSession()
{
    // A fresh UUID gives each run its own suite, so settings left by another run cannot satisfy
    // the checks below.
    const QString suiteName = QStringLiteral("Quorvel.Preferences.") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const std::optional<Defaults> store = Defaults::suite(suiteName);
    require(store.has_value(), "36: test store opens");
    Control c(store);
    c.resumeLast = true;
    c.restoreOriginal = false;
    c.confirmChanges = false;
    c.selectedChartOnly = true;
    require(store->boolForKey("resumeLast") && !store->boolForKey("restoreOriginal") &&
                !store->boolForKey("confirmChanges") && store->boolForKey("selectedChartOnly"),
            "37: settings written to the store");

    // Starts empty, so a decision that was never answered differs from both true and false.
    std::optional<bool> cell;
    c.locationDecision = [&cell](bool keep) { cell = keep; };
    // `confirmChanges` is off, so the change counts as kept inside this call: the callback gets
    // true, no countdown is left and the callback is cleared.
    c.confirmMode(QStringLiteral("Test"), QStringLiteral("Test"));
    require(cell == true && c.seconds == 0 && !c.locationDecision, "38: kept at once without confirmation");
    // Set again because the previous answer cleared it. `cell` still holds true, so check 39
    // passes only if `finish(false)` really calls back.
    c.locationDecision = [&cell](bool keep) { cell = keep; };
    c.finish(false);
    require(cell == false, "39: finish answers the decision");

    const std::vector<double> liftVector = with(neutral, 14, 10);
    // The entry carries a held curve, so saving has to write the optional "retainedBase" key along
    // with the vector.
    c.waitingSession[QStringLiteral("test")] = SavedAdjustment{liftVector, 1.1, std::nullopt, identity()};
    c.saveSession();
    const QByteArray data = store->dataForKey("lastAdjustments");
    require(!data.isEmpty(), "40: session memory stored");
    const auto root = PropertyList::decode(data);
    require(root && root->isDictionary(), "40: session memory decodes");
    // Decoded as the whole map: an entry that does not decode fails the check.
    std::map<QString, SavedAdjustment> memory;
    // Goes through the dictionary itself because `decodeMemory` would skip a damaged entry without
    // a word.
    for (const auto& [token, value] : root->toDictionary()) {
        const auto decoded = SavedAdjustment::decode(value);
        require(decoded.has_value(), "40: every stored entry decodes");
        memory.emplace(token, *decoded);
    }
    const auto entry = memory.find(QStringLiteral("test"));
    // Compares the vector and the curve exactly, with no tolerance: storing must not round a
    // sample.
    require(entry != memory.end() && entry->second.values == liftVector && entry->second.retainedBase &&
                entry->second.retainedBase->rgb == identity().rgb,
            "40: stored entry round-trips");
    passed("Preferences, position decisions and session storage passed");
    Defaults::removePersistentDomain(suiteName);
}

void looks()
{
    PresetFile::test();
    LookBook::test();
    Look::groupTests();
}

// The gamma-curve checks of the earlier group are reported with this line.
void workspaceAndCurves()
{
    Workspace::test();
    passed("RGB lift, workspace and curve tests passed");
}

void arrangementAndTint()
{
    Layout layout;
    layout.frames = Arrangement{{1, Rect(0, 0, 1440, 900)}, {2, Rect(1440, 0, 1920, 1080)}};
    // Display 2 goes from x 1440 to 1440 - 3360 = -1920. Being 1920 wide, its right edge lands on
    // 0 and touches display 1.
    layout.move(2, Size{-3360, 0});
    require(layout.frames->count(2) && layout.frames->at(2).maxX() == 0 && Layout::valid(layout.frames),
            "41: display snapped against the left edge");
    // One index addresses all three tables, so a control added to one of them must be added to the
    // others at the same position.
    require(neutral.size() == 17 && labels.size() == 17 && limits.size() == 17, "42: table lengths");

    const Curve id = identity();
    const auto r = ramp();
    // Index 13 is the tint. At 5, green is scaled by 1 - 5/100 = 0.95 while red and blue must stay
    // identical to the ramp.
    const Curve P = id.adjusted(with(neutral, 13, 5));
    require(P.rgb[0] == r && P.rgb[2] == r && !P.rgb[1].empty() && std::fabs(P.rgb[1].back() - 0.95f) <= 0.001f,
            "43: positive tint lowers green");
    const Curve Q = id.adjusted(with(neutral, 13, -5));
    require(Q.rgb[1] == r && Q.rgb[0] == Q.rgb[2] && !Q.rgb[0].empty() && Q.rgb[0].back() < 1,
            "44: negative tint lowers red and blue");
    // Brightness 70 darkens all the channels, so the tint is checked as the ratio of green to red,
    // which must still be 0.95.
    const Curve B = id.adjusted(with(with(neutral, 13, 5), 0, 70));
    require(!B.rgb[0].empty() && std::fabs(B.rgb[1].back() / B.rgb[0].back() - 0.95f) <= 0.001f,
            "45: tint independent of brightness");
    for (int i = 0; i <= 20; ++i) {
        // Integer division spreads 21 samples over the table, from 0 through 51 for i = 1 to 1023
        // for i = 20. At each one green must be 70 percent of its value at full brightness.
        const size_t k = size_t(i * 1023 / 20);
        require(std::fabs(B.rgb[1][k] - 0.7f * P.rgb[1][k]) <= 0.0001f, "46: brightness scales green evenly");
    }
    passed("Tint direction, 21 neutral levels and brightness independence passed");
}

} // namespace

const std::vector<SelfCheckGroup>& selfCheckGroups()
{
    // Built on the first call and kept, so the returned reference stays valid. "gamma curves" has
    // to stay ahead of "workspace and curves", whose result line also speaks for it.
    static const std::vector<SelfCheckGroup> groups = {
        {"confirmation placement", confirmationPlacement},
        {"split geometry and numbering", splitGeometry},
        {"desktop and window placement", placement},
        {"virtual HiDPI size", virtualSize},
        {"export file, looks store and grouping", looks},
        {"streamed-display transforms", streamedTransforms},
        {"gamma curves", gammaCurves},
        {"preferences, decisions and session memory", preferencesAndSession},
        {"workspace and curves", workspaceAndCurves},
        {"arrangement move, tables and tint", arrangementAndTint},
    };
    return groups;
}

int runSelfChecks()
{
    // The checks build controllers, which read the standard store: they get a preferences
    // folder of their own, so the user's real store is never read, moved aside or written.
    // Static, so that it is removed also when a failed check ends the run through exit().
    static QTemporaryDir home;
    if (!home.isValid()) {
        std::fprintf(stderr, "Precondition failed: a temporary preferences folder could not be made\n");
        return EXIT_FAILURE;
    }
    // Has to come before any group runs, since the controllers they create look for their store
    // through the environment.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path()));

    // Nothing the checks schedule ever runs: the clock is never advanced.
    static ManualClock clock;
    // The desktop uses the clock and the platform uses the desktop's services, so they are
    // declared in that order and destroyed in reverse. Being static, they also outlive this call,
    // after which `setPlatform` still holds the pointer.
    static SimDesktop desktop(clock);
    static Platform sim(desktop.services());
    setPlatform(&sim);
    // A group returns only when its checks held, so reaching the end is enough to report success.
    for (const SelfCheckGroup& group : selfCheckGroups()) group.run();
    return 0;
}
