#pragma once

// The display picker at the top of the main panel: a framed box with a header (title, an
// identify button and an arrange button) over a row of small pictures of the connected
// displays, left to right in desktop order and sized by each display's aspect ratio. The
// pictures share one wallpaper, as if it were stretched across all of them. Clicking a
// picture makes its display the adjusted one.

#include "core/Monitor.h"
#include "panel/ObservingView.h"
#include "platform/Geometry.h"

#include <QImage>
#include <optional>
#include <vector>

class Control;
class QHBoxLayout;
class QScrollArea;
class QWidget;

class MonitorRack : public ObservingView {
    Q_OBJECT
public:
    // One display in the rack.
    struct Tile {
        Monitor monitor;
        Rect frame; // global display points, read when the tiles are built

        DisplayID id() const { return monitor.id; }
        bool laptop() const;
        // Width over height, kept between 0.45 and 3.8.
        double ratio() const;
    };

    // Sizes of the row: the common picture height, the width of all pictures together
    // without gaps, and per tile (in rack order) its width and its offset in the shared
    // wallpaper.
    struct Geometry {
        double h = 0;
        double W = 0;
        std::vector<double> widths;
        std::vector<double> offsets;
    };

    explicit MonitorRack(Control& c, QWidget* parent = nullptr);

    // The shared wallpaper, loaded once; none when the resource is missing or unreadable.
    static const std::optional<QImage>& art();

    // One tile per monitor, ordered by the centre x of the display's bounds, then by the
    // centre y (the upper display first).
    static std::vector<Tile> tiles(const std::vector<Monitor>& screens);
    static Geometry geometry(const std::vector<Tile>& tiles);

protected:
    void reread() override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void rebuildRow(const std::vector<Tile>& tiles);
    void fitRow();

    Control& c_;
    QScrollArea* scroll_ = nullptr;
    QWidget* row_ = nullptr;
    QHBoxLayout* rowLayout_ = nullptr;
    std::vector<Tile> shown_;
    std::optional<DisplayID> shownSelected_; // the selection the tiles were configured for
    std::optional<quint64> shownScreens_;    // the write of the screen list the tiles come from
};
