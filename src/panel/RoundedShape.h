#pragma once

#include <QObject>

class QWidget;
struct _XDisplay;

// Keeps a frameless window's visible area to its rounded rectangle. With a compositing
// manager the window's transparent corners show what lies behind; without one they would
// be painted black, so there the window gets a shape mask of the rounded rectangle instead.
// Checked whenever the window is shown or resized, so a compositor started or stopped in
// between is followed.
class RoundedShape : public QObject {
public:
    // Shapes `window` (radius in logical pixels) for as long as it lives.
    static void attach(QWidget* window, qreal radius);

    // Whether a compositing manager owns the selection of the default screen, on the
    // program's own X connection or on `display`; never without an X server.
    static bool compositorRuns();
    static bool compositorRuns(_XDisplay* display);

    // Masks `window` to its rounded rectangle when `composited` is false, else clears the
    // mask.
    static void apply(QWidget* window, qreal radius, bool composited);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    RoundedShape(QWidget* window, qreal radius);
    qreal radius_;
};
