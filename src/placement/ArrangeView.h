#pragma once

// The display-arrangement editor, shown in place of the panel's content while
// `Control::arranging` is set. Every connected display is a tile on a scaled canvas; a
// dragged tile is handed to its `Layout`, which snaps, validates and commits the new
// origins. Under the canvas the displays are listed with their numbers and origins, then
// a caption on the coordinate system and the model's info line. The display a running
// split occupies stays in the picture but is inert: hatched, never dragged, selected or
// focused.

#include "panel/ObservingView.h"
#include "placement/Arrangement.h"

#include <QRectF>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class Control;
class Layout;
class QLabel;
class QVBoxLayout;
class ArrangeCanvas;
class ArrangeRow;

class ArrangeView : public ObservingView {
    Q_OBJECT
public:
    static constexpr double canvasHeight = 210;

    // Where the tiles go on a canvas of a given size: the scale from display points to
    // canvas points, the union of all frames, and each display's tile (before any drag
    // offset) in canvas coordinates.
    struct CanvasGeometry {
        double scale = 1;
        Rect bounds = Rect::null();
        std::map<DisplayID, QRectF> tiles;
    };
    static CanvasGeometry canvasGeometry(const Arrangement& frames, Size canvas);

    // Without a model the view makes its own; either way it owns it for its whole life.
    explicit ArrangeView(Control& c, std::unique_ptr<Layout> model = nullptr, QWidget* parent = nullptr);
    ~ArrangeView() override;

    Layout& model() const { return *model_; }

    // The tile gesture: every change while the pointer is down, then its end. The
    // translation is in canvas points; `scale` is the canvas scale the tile was drawn at.
    void dragChanged(DisplayID id, Size translation);
    void dragEnded(DisplayID id, Size translation, double scale);

protected:
    // The display a running split hides from the arrangement, if any.
    virtual std::optional<DisplayID> inactive() const;
    void reread() override;

private:
    friend class ArrangeCanvas;

    bool isInactive(DisplayID id) const;
    bool isFocused(DisplayID id) const;
    void repairFocus();
    void screenParametersChanged();
    void updateRows();

    Control& c_;
    std::unique_ptr<Layout> model_;
    ArrangeCanvas* canvas_ = nullptr;
    QVBoxLayout* list_ = nullptr;
    std::vector<ArrangeRow*> rows_;
    QLabel* info_ = nullptr;
    std::optional<DisplayID> lastInactive_;
    std::vector<DisplayID> lastIds_;
    bool started_ = false;
};
