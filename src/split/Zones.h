#pragma once

// The split controller: the one object that owns a running screen split, with the two user
// settings of the split. Other parts read whether a split is active or switching, its
// percent and settings, and the display it hides, and ask it to stop. The geometry of a
// split is pure arithmetic in the static members.

#include "core/Observable.h"
#include "core/Published.h"
#include "placement/Arrangement.h"
#include "placement/WindowPlacement.h"

#include <QPointer>
#include <QUuid>
#include <array>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

class Control;

class Zones : public Observable {
    Q_OBJECT
public:
    static Zones& shared();

    // ---- state, in declaration order -------------------------------------------------
    Published<bool> active{this, false};
    Published<std::optional<int>> activePercent{this, std::nullopt};
    Published<bool> switching{this, false};
    Published<bool> divider{this, readDivider()};
    Published<bool> laptopRoomy{this, readLaptopRoomy()};

private:
    QUuid session = QUuid::createUuid();
    Rect original;
    bool showing = false;
    std::map<DisplayID, Rect> saved;
    std::vector<WindowPlacement> windows;
    DisplayID output = 0;
    DisplayID savedMain = 0;
    QPointer<Control> note;
    std::vector<DisplayID> virtualIDs;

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

    // ---- geometry ---------------------------------------------------------------------
    static const std::vector<int> splitPresets;
    static std::array<qint64, 2> splitWidths(qint64 width, qint64 height, qint64 leftPercent);
    static std::pair<std::array<qint64, 2>, qint64> laptopDesktop(std::array<qint64, 2> widths, qint64 height,
                                                                  bool enabled, bool roomy = false);
    static int wideIndex(const std::array<qint64, 2>& widths);
    static Arrangement anchored(const Arrangement& frames, DisplayID on);
    static Rect edgeFrame(Size size, bool trailing, double scale);

private:
    Zones();
    static bool readDivider();
    static bool readLaptopRoomy();
};
