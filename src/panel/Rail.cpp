#include "Rail.h"

#include <QLinearGradient>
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

void Rail::paintTrack(QPainter& p, const QRectF& track) const
{
    p.fillRect(rect(), QWidget::palette().color(QPalette::Window));
    p.setRenderHint(QPainter::Antialiasing);
    const QList<QColor> colours = palette(name_);
    QLinearGradient gradient(track.topLeft(), track.topRight());
    for (int k = 0; k < colours.size(); ++k)
        gradient.setColorAt(colours.size() > 1 ? qreal(k) / (colours.size() - 1) : 0, colours[k]);
    drawCapsule(p, track, gradient);
}

void Rail::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const Geometry g = geometry(name_, fraction_, center_, QSizeF(size()));

    // The page colour and the track do not change while the thumb moves; drawn once into
    // an image at the screen's pixels, a step copies the stretch it repaints. A gradient
    // drawn again into part of the track would not come out with the same pixels. At a
    // fractional ratio the rail does not lie on whole pixels, so the track is drawn anew.
    const qreal ratio = devicePixelRatioF();
    if (ratio == std::round(ratio)) {
        const QSize pixels = size() * ratio;
        const QColor page = QWidget::palette().color(QPalette::Window);
        if (track_.size() != pixels || track_.devicePixelRatio() != ratio || trackPage_ != page) {
            track_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
            track_.setDevicePixelRatio(ratio);
            QPainter layer(&track_);
            paintTrack(layer, g.track);
            trackPage_ = page;
        }
        p.drawImage(QPointF(0, 0), track_);
    } else {
        paintTrack(p, g.track);
    }
    p.setRenderHint(QPainter::Antialiasing);

    if (!g.fill.isEmpty()) drawCapsule(p, g.fill, Qt::white);

    drawCapsule(p, g.tick, QColor::fromRgbF(1, 1, 1, 0.7f));

    // The thumb's soft shadow: black at 0.45, blurred by 2, one point down.
    const QPointF shadowCentre = g.thumb.center() + QPointF(0, 1);
    const qreal radius = thumbDiameter / 2;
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
