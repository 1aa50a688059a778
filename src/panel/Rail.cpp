#include "Rail.h"

#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace {

// The platform's named colours as they look in the dark scheme the panel uses.
const QColor namedBlue(10, 132, 255);
const QColor namedOrange(255, 159, 10);
const QColor namedGreen(48, 209, 88);
const QColor namedRed(255, 69, 58);
const QColor namedWhite(255, 255, 255);

const QString temperature = QStringLiteral("색온도");
const QString tint = QStringLiteral("틴트");
const QString brightness = QStringLiteral("밝기");
const QString channelMark = QStringLiteral(" \u00B7 ");

void drawCapsule(QPainter& p, const QRectF& box, const QBrush& brush)
{
    const qreal radius = std::min(box.width(), box.height()) / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(brush);
    p.drawRoundedRect(box, radius, radius);
}

} // namespace

Rail::Rail(const QString& name, double fraction, double center, QWidget* parent)
    : QWidget(parent), name_(name), fraction_(fraction), center_(center)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The rail fills its whole rectangle with the page colour under it, so a moved thumb
    // repaints the rail alone instead of every widget it sits in.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
}

void Rail::setFraction(double fraction)
{
    if (fraction == fraction_) return;
    // Only the stretch the thumb left and reached is drawn again: the thumb with its
    // shadow at both places and, for brightness, the end of the fill between them (it
    // ends under the thumb's centre). One more pixel each side for the smoothed edges.
    const QSizeF box(size());
    const QRectF before = geometry(name_, fraction_, center_, box).thumb;
    const QRectF after = geometry(name_, fraction, center_, box).thumb;
    fraction_ = fraction;
    const qreal shadow = 2;
    const qreal left = std::min(before.left(), after.left()) - shadow - 1;
    const qreal right = std::max(before.right(), after.right()) + shadow + 1;
    update(QRectF(left, 0, right - left, height()).toAlignedRect());
}

QList<QColor> Rail::palette(const QString& name)
{
    if (name == temperature) return {namedBlue, namedWhite, namedOrange};
    if (name == tint) return {namedGreen, namedWhite, QColor::fromRgbF(1.0f, 0.1f, 0.78f, 1.0f)};
    if (name.contains(channelMark)) {
        const QColor channel = name.endsWith(QLatin1Char('R'))   ? namedRed
                               : name.endsWith(QLatin1Char('G')) ? namedGreen
                                                                 : namedBlue;
        QColor faded = channel;
        faded.setAlphaF(0.55f);
        return {channel, faded};
    }
    const QColor grey = QColor::fromRgbF(0.46f, 0.46f, 0.46f, 1.0f);
    return {grey, grey};
}

qreal Rail::trackHeight(const QString& name)
{
    return name == temperature || name == tint ? 6 : 4;
}

qreal Rail::travel(qreal railWidth)
{
    return std::max<qreal>(1, railWidth - thumbDiameter);
}

Rail::Geometry Rail::geometry(const QString& name, double fraction, double center, QSizeF size)
{
    const qreal w = travel(size.width());
    const qreal f = std::min(1.0, std::max(0.0, fraction));
    const qreal middle = size.height() / 2;

    Geometry g;
    const qreal trackHigh = trackHeight(name);
    g.track = QRectF(0, middle - trackHigh / 2, size.width(), trackHigh);
    if (name == brightness) g.fill = QRectF(0, middle - 2, thumbDiameter / 2 + w * f, 4);
    // Just below the track, at the default's place; not clamped, so a default outside the
    // range is not drawn as if it were at an end.
    g.tick = QRectF(6 + w * center, middle - 2 + 6, 1.5, 4);
    g.thumb = QRectF(w * f, middle - thumbDiameter / 2, thumbDiameter, thumbDiameter);
    return g;
}

namespace {

// How far the thumb's shadow reaches past the thumb: blurred by 2, one point down, and one
// more pixel for the smoothed edge.
constexpr qreal shadowReach = 3;

void paintTrack(QPainter& p, const QString& name, const QRectF& track, QSizeF size, const QColor& page)
{
    p.fillRect(QRectF(QPointF(0, 0), size), page);
    p.setRenderHint(QPainter::Antialiasing);
    const QList<QColor> colours = Rail::palette(name);
    QLinearGradient gradient(track.topLeft(), track.topRight());
    for (int k = 0; k < colours.size(); ++k)
        gradient.setColorAt(colours.size() > 1 ? qreal(k) / (colours.size() - 1) : 0, colours[k]);
    drawCapsule(p, track, gradient);
}

void paintTick(QPainter& p, const Rail::Geometry& g)
{
    p.setRenderHint(QPainter::Antialiasing);
    drawCapsule(p, g.tick, QColor::fromRgbF(1, 1, 1, 0.7f));
}

// The brightness fill, the thumb's soft shadow (black at 0.45, blurred by 2, one point
// down) and the thumb. The fill and the tick never share a pixel (the fill lies in the
// track, the tick below it), so the tick may be drawn before the fill.
void paintThumb(QPainter& p, const Rail::Geometry& g)
{
    p.setRenderHint(QPainter::Antialiasing);
    if (!g.fill.isEmpty()) drawCapsule(p, g.fill, Qt::white);

    const QPointF shadowCentre = g.thumb.center() + QPointF(0, 1);
    const qreal radius = Rail::thumbDiameter / 2;
    QRadialGradient shadow(shadowCentre, radius + 2);
    shadow.setColorAt(0, QColor::fromRgbF(0, 0, 0, 0.45f));
    shadow.setColorAt((radius - 2) / (radius + 2), QColor::fromRgbF(0, 0, 0, 0.45f));
    shadow.setColorAt(1, QColor::fromRgbF(0, 0, 0, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(shadow);
    p.drawEllipse(shadowCentre, radius + 2, radius + 2);

    p.setBrush(Qt::white);
    p.drawEllipse(g.thumb);
}

QImage layer(QSizeF size, qreal ratio)
{
    QImage image((size * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    return image;
}

} // namespace

void Rail::paintWhole(QPainter& p, const QString& name, double fraction, double center, QSizeF size,
                      const QColor& page)
{
    const Geometry g = geometry(name, fraction, center, size);
    paintTrack(p, name, g.track, size, page);
    paintTick(p, g);
    paintThumb(p, g);
}

void Rail::prepareTracks(qreal ratio)
{
    const QSizeF box(size());
    const QColor page = QWidget::palette().color(QPalette::Window);
    if (track_.size() == (box * ratio).toSize() && track_.devicePixelRatio() == ratio && trackPage_ == page) return;
    places_.clear();
    trackPage_ = page;
    const Geometry g = geometry(name_, 1, center_, box);
    track_ = layer(box, ratio);
    {
        QPainter p(&track_);
        paintTrack(p, name_, g.track, box, page);
        paintTick(p, g);
    }
    filled_ = QImage();
    if (g.fill.isEmpty()) return;
    // The fill at full length: left of the thumb's stretch every fill is this one, as its
    // end lies under the thumb.
    filled_ = track_.copy();
    QPainter p(&filled_);
    p.setRenderHint(QPainter::Antialiasing);
    drawCapsule(p, g.fill, Qt::white);
}

const QImage& Rail::place(const Geometry& g, qreal ratio)
{
    const double key = g.thumb.left();
    if (const QImage* drawn = places_.find(key)) return *drawn;
    const qreal width = this->width();
    // The stretch on whole device pixels, drawn as the whole rail draws it there.
    const qreal left = std::max(0.0, std::floor((g.thumb.left() - shadowReach) * ratio)) / ratio;
    const qreal right = std::min(width, std::ceil((g.thumb.right() + shadowReach) * ratio) / ratio);
    QImage stretch = layer(QSizeF(right - left, height()), ratio);
    {
        QPainter p(&stretch);
        p.translate(-left, 0);
        p.drawImage(QPointF(0, 0), track_);
        paintThumb(p, g);
    }
    // The place is the whole rail as it looks with the thumb there, over the stretch and
    // a margin each side (whole device pixels, so the thumb keeps its pixels): composed as
    // a paint of the rail composes it, from the track, the fill left of the stretch and the
    // stretch.
    const qreal wideLeft = std::max<qreal>(0, left - placeMargin);
    const qreal wideRight = std::min(width, right + placeMargin);
    QImage image = layer(QSizeF(wideRight - wideLeft, height()), ratio);
    image.setOffset(QPoint(int(std::lround(wideLeft * ratio)), 0));
    {
        QPainter p(&image);
        p.translate(-wideLeft, 0);
        p.drawImage(QPointF(0, 0), track_);
        const int fillEnd = int(std::lround(left * ratio));
        if (!filled_.isNull() && fillEnd > 0)
            p.drawImage(QPointF(0, 0), filled_, QRectF(0, 0, fillEnd, filled_.height()));
        p.drawImage(QPointF(left, 0), stretch);
    }
    return places_.keep(key, std::move(image));
}

void Rail::paintEvent(QPaintEvent* e)
{
    QPainter p(this);
    const QSizeF box(size());
    const Geometry g = geometry(name_, fraction_, center_, box);

    // At a fractional ratio the rail does not lie on whole pixels: it is drawn at its phase.
    const qreal ratio = devicePixelRatioF();
    if (ratio != std::round(ratio)) {
        paintOffGrid(p, g, e->rect());
        return;
    }

    // Drawn again into part of the rail, the track's gradient and the smoothed thumb would
    // not come out with the same pixels, and the two ellipses of the thumb cost more than
    // all else a step draws. So the track is drawn once into an image, and the rail around
    // the thumb once per place it takes; a step copies the place alone when the stretch
    // it repaints lies within it, as it does for a step to a near value.
    prepareTracks(ratio);
    const QImage& thumb = place(g, ratio);
    const int r = int(ratio);
    const QRect asked(e->rect().topLeft() * r, e->rect().size() * r);
    const QRect shown(thumb.offset(), thumb.size());
    if (shown.contains(asked)) {
        p.drawImage(QRectF(e->rect()), thumb, QRectF(asked.translated(-thumb.offset())));
        return;
    }
    p.drawImage(QPointF(0, 0), track_);
    // (An empty source would stand for the whole image.)
    if (!filled_.isNull() && thumb.offset().x() > 0)
        p.drawImage(QPointF(0, 0), filled_, QRectF(0, 0, thumb.offset().x(), filled_.height()));
    p.drawImage(QPointF(thumb.offset().x() / ratio, 0), thumb);
}

void Rail::prepareOffGrid(const Geometry& g, QSizeF scale, QPointF within, QSize pixels)
{
    const QColor page = QWidget::palette().color(QPalette::Window);
    OffGrid& o = offGrid_;
    if (o.size == size() && o.track.size() == pixels && o.scale == scale && o.within == within && o.page == page)
        return;
    offGridPlaces_.clear();
    o.size = size();
    o.scale = scale;
    o.within = within;
    o.page = page;
    o.track = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    o.track.fill(page);
    QPainter drawn(&o.track);
    drawn.translate(within);
    drawn.scale(scale.width(), scale.height());
    paintTrack(drawn, name_, g.track, QSizeF(size()), page);
    paintTick(drawn, g);
}

void Rail::paintOffGrid(QPainter& p, const Geometry& g, const QRect& asked)
{
    const QColor page = QWidget::palette().color(QPalette::Window);
    const QTransform toDevice = p.deviceTransform();
    if (toDevice.type() > QTransform::TxScale || toDevice.m11() <= 0 || toDevice.m22() <= 0) {
        paintWhole(p, name_, fraction_, center_, QSizeF(size()), page);
        return;
    }
    // Drawn into part of the rail only, the track's gradient comes out a shade off from the
    // first pixel of that part on (the raster engine steps the gradient along each run of
    // pixels from the run's start). So the rail is drawn whole into an image whose pixels
    // are the device's own, with the rail at its place between them, and the part asked for
    // is copied from it pixel for pixel; the image is opaque, so a copy never blends into
    // what an earlier paint left.
    const QPointF origin = toDevice.map(QPointF(0, 0));
    const QPoint corner(int(std::floor(origin.x())), int(std::floor(origin.y())));
    const QPointF within = origin - QPointF(corner);
    const QSize pixels(int(std::ceil(within.x() + width() * toDevice.m11())),
                       int(std::ceil(within.y() + height() * toDevice.m22())));
    // The track is drawn once per phase; a paint draws the thumb over a copy of it, with
    // the same transform and unclipped, which gives the pixels of the rail drawn in one go.
    // The stretch around the thumb is kept per place, so that the repaint of a step to a
    // near value copies it alone. (One device pixel more each side of the asked part, for
    // the rounding of the repainted region to device pixels.)
    prepareOffGrid(g, QSizeF(toDevice.m11(), toDevice.m22()), within, pixels);
    const QRect full(QPoint(0, 0), pixels);
    const QRect needed =
        (toDevice.mapRect(QRectF(asked)).translated(-QPointF(corner)).toAlignedRect().adjusted(-1, -1, 1, 1)) & full;
    const QImage* kept = offGridPlaces_.find(g.thumb.left());
    QImage whole;
    if (!kept || !QRect(kept->offset(), kept->size()).contains(needed)) {
        whole = offGrid_.track.copy();
        {
            QPainter drawn(&whole);
            drawn.translate(within);
            drawn.scale(toDevice.m11(), toDevice.m22());
            paintThumb(drawn, g);
        }
        if (!kept) {
            const auto at = [&](qreal x) { return within.x() + x * toDevice.m11(); };
            const int left = std::max(0, int(std::floor(at(g.thumb.left() - shadowReach - placeMargin))));
            const int right = std::min(pixels.width(), int(std::ceil(at(g.thumb.right() + shadowReach + placeMargin))));
            QImage stretch = whole.copy(left, 0, right - left, pixels.height());
            stretch.setOffset(QPoint(left, 0));
            kept = &offGridPlaces_.keep(g.thumb.left(), std::move(stretch));
        }
    }
    const bool fromPlace = whole.isNull();
    const QImage& shown = fromPlace ? *kept : whole;
    p.save();
    // The world transform that maps the image's pixels onto the device's one to one.
    p.setWorldTransform(QTransform::fromTranslate(corner.x(), corner.y()) * toDevice.inverted() * p.worldTransform());
    p.drawImage(QPointF(fromPlace ? shown.offset() : QPoint()), shown);
    p.restore();
}
