#pragma once

// The model behind the drag-to-arrange canvas: the rectangles of all active displays,
// which positions are legal, snapping a dragged display beside another one, and writing a
// finished arrangement in one permanent configuration transaction. After writing it either
// hands the keep-or-revert answer to the controller's countdown or, without confirmation,
// re-reads the system's arrangement a little later and shows what the system made of it.

#include "core/Observable.h"
#include "core/Published.h"
#include "placement/Arrangement.h"

#include <QString>
#include <map>
#include <optional>
#include <vector>

class Control;

class Layout final : public Observable {
    Q_OBJECT
public:
    Layout() = default;

    Published<Arrangement> frames{this, {}};  // as shown and edited on the canvas
    Published<DisplayID> focus{this, 0};      // the highlighted tile
    Published<QString> info{this, QString()}; // the line under the canvas
    Published<Size> drag{this, Size{}};       // live translation of the dragged tile

    // Re-reads the system's arrangement into `frames` and the baseline.
    void reload();
    // Snaps display `id`, moved by `translation` (global points), to the nearest legal
    // position beside another display.
    void move(DisplayID id, Size translation);
    // Normalises, commits and then confirms or re-checks the current `frames`.
    void savePosition(Control& c);

    // Tile numbers: 1, 2, ... in list order; the inactive display gets 0.
    static std::map<DisplayID, int> numbering(const std::vector<DisplayID>& ids,
                                              std::optional<DisplayID> inactive = std::nullopt);
    // The system's current arrangement, one entry per listed screen.
    static Arrangement live();
    // No two displays overlap by a positive area and all are joined through shared edges
    // of positive length.
    static bool valid(const Arrangement& frames);
    // Shifted so that the main display's origin is (0, 0); unchanged without it.
    static Arrangement normalize(const Arrangement& frames);
    // Writes the origins relative to the main display, permanently. Checks everything
    // it can before a transaction is begun.
    static bool commit(const Arrangement& frames);

private:
    qint64 revision = 0;   // raised by every reload and every unconfirmed save
    Arrangement original;  // as last read from the system or last saved
};
