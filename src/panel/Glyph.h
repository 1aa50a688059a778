#pragma once

// Small line symbols the panel draws itself, since the system symbols it names have no
// font glyph here: the power mark of the quit button and the disclosure chevrons.

#include <QColor>
#include <QWidget>

class QPainter;

enum class GlyphShape { Power, ChevronDown, ChevronRight };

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
