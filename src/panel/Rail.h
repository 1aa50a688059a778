#pragma once

// The drawn track of an adjustment slider: a capsule whose colours say what the value does,
// a tick at the value's default and a round thumb at the current value (brightness also
// gets a white fill up to the thumb), on the page colour of its palette. It only draws;
// mouse input passes through it to the slider underneath.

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

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    // The page colour and the track's capsule.
    void paintTrack(QPainter& p, const QRectF& track) const;

    QString name_;
    double fraction_;
    double center_;
    QImage track_; // paintTrack's result at the rail's size and pixel ratio
    QColor trackPage_;
};
