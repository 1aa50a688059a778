#pragma once

// The drawn track of an adjustment slider: a capsule whose colours say what the value does,
// a tick at the value's default and a round thumb at the current value (brightness also
// gets a white fill up to the thumb), on the page colour of its palette. It only draws;
// mouse input passes through it to the slider underneath.

#include "panel/DrawingCache.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QString>
#include <QWidget>

class QPainter;

class Rail : public QWidget {
    Q_OBJECT
public:
    // `fraction` is where the value lies in its range (0 lower, 1 upper; drawn clamped),
    // `center` where the default lies on the same scale (drawn as it is).
    Rail(const QString& name, double fraction, double center, QWidget* parent = nullptr);

    const QString& name() const { return name_; }
    double fraction() const { return fraction_; }
    double center() const { return center_; }
    void setFraction(double fraction);

    // The track's gradient colours, leading to trailing edge, chosen by the slider's name.
    static QList<QColor> palette(const QString& name);
    using QWidget::palette;
    // 6 for colour temperature and tint, else 4.
    static qreal trackHeight(const QString& name);
    // The distance the thumb's centre travels: the rail's width less the thumb, at least 1.
    static qreal travel(qreal railWidth);

    // Where the parts are drawn in a rail of `size`, for the painter and for tests.
    struct Geometry {
        QRectF track;
        QRectF fill; // empty unless the name is the brightness row's
        QRectF tick;
        QRectF thumb;
    };
    static Geometry geometry(const QString& name, double fraction, double center, QSizeF size);

    static constexpr qreal thumbDiameter = 14;

    // The whole rail drawn anew onto `p` (the page colour, the track, the default's tick,
    // for brightness the fill, the thumb's shadow and the thumb), as a shown rail looks.
    static void paintWhole(QPainter& p, const QString& name, double fraction, double center, QSizeF size,
                           const QColor& page);

    // How many drawn thumb places a rail keeps at most; only the rail that drew one last
    // keeps any.
    static constexpr int keptPlaces = 100;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    // The images a step copies from, at whole-number pixel ratios: the page colour, the
    // track and the tick; for brightness the same with the fill at full length.
    void prepareTracks(qreal ratio);
    // The rail around the thumb at `thumb` as it is shown there, drawn once per place: the
    // stretch the thumb and its shadow cover, drawn whole, and `placeMargin` of the rail
    // each side, so that the repaint of a step to a near value copies this one image.
    const QImage& place(const Geometry& g, qreal ratio);
    // The paint at a fractional ratio, where the rail's edges fall between device pixels;
    // `g` is the rail's geometry now, `asked` the part to paint, in the rail's coordinates.
    void paintOffGrid(QPainter& p, const Geometry& g, const QRect& asked);
    // The page colour, the track and the tick of `g` drawn at `scale` and the rail's place
    // `within` its first device pixel, into `pixels`: the image every off-grid paint of the
    // rail starts from, renewed (with the places drawn from it) when any of them, the
    // rail's size or the page colour changes.
    void prepareOffGrid(const Geometry& g, QSizeF scale, QPointF within, QSize pixels);
    static constexpr qreal placeMargin = 16;

    QString name_;
    double fraction_;
    double center_;
    QImage track_;  // the page colour, the track and the tick at the rail's size and pixel ratio
    QImage filled_; // the same with the brightness fill up to the far end; null for other rails
    QColor trackPage_;
    DrawingCache<double> places_{keptPlaces}; // by the thumb's left edge

    // At a fractional ratio, in the device's own pixels.
    struct OffGrid {
        QImage track;   // the page colour, the track and the tick at the phase below
        QSize size;     // the rail's
        QSizeF scale;   // device pixels per unit of the rail
        QPointF within; // where the rail's origin lies within its first device pixel
        QColor page;
    };
    OffGrid offGrid_;
    // The whole rail with the thumb at a place, cut to the stretch around the thumb (its
    // offset says where the stretch lies in the rail's device image); by the thumb's left edge.
    DrawingCache<double> offGridPlaces_{keptPlaces};
};
