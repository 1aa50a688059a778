#pragma once

// Small line symbols the panel draws itself, since the system symbols it names have no
// font glyph here: the power mark of the quit button, the disclosure chevrons, and the
// marks of the looks views (bookmark, active and modified marks, row actions, file
// transfer, section kinds).

#include <QColor>
#include <QWidget>

class QPainter;

enum class GlyphShape {
    Power,
    ChevronDown,
    ChevronRight,
    ChevronLeft,
    Bookmark,
    CheckCircle,   // a filled disc with a check cut out: the look is shown as stored
    DottedCircle,  // a ring of dots: the look was changed or is bypassed
    Refresh,       // two arrows around a circle: overwrite with the current values
    Pencil,
    Trash,
    ArrowIntoTray, // import
    ArrowOutOfTray,// export
    Grid,          // four squares: workspace looks
    Display,       // a monitor on a stand: single-monitor looks
    TwoRects,      // one rectangle over another: multi-monitor looks
};

// Draws the shape centred in `box`, `size` points across, with a round pen of `weight`.
void drawGlyph(QPainter& painter, GlyphShape shape, const QRectF& box, qreal size, qreal weight,
               const QColor& colour);

// A glyph as a passive child widget: it takes no clicks, so they reach the button it sits in.
class GlyphLabel : public QWidget {
    Q_OBJECT
public:
    GlyphLabel(GlyphShape shape, qreal size, qreal weight, QWidget* parent = nullptr);

    void setShape(GlyphShape shape);
    GlyphShape shape() const { return shape_; }
    // Secondary draws the glyph at 60 % of the text colour.
    void setSecondary(bool secondary);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    GlyphShape shape_;
    qreal size_;
    qreal weight_;
    bool secondary_ = false;
};
