#include "IdentifyBadge.h"

#include "core/ScreenPoints.h"
#include "panel/Brand.h"
#include "panel/RoundedShape.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {
constexpr double padding = 12;
constexpr double spacing = 4;
constexpr double nameSize = 17; // the title-2 text style
constexpr double numberSize = 96;
constexpr double smallestName = 0.6;
} // namespace

IdentifyBadge::IdentifyBadge(int number, QString name)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
                           Qt::WindowTransparentForInput | Qt::X11BypassWindowManagerHint),
      number_(number), name_(std::move(name))
{
    setObjectName(QStringLiteral("IdentifyBadge"));
    // Only the rounded plate shows; the window itself is transparent and click-through.
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(badgeWidth, badgeHeight);
    RoundedShape::attach(this, 20);
    setAccessibleName(QString::number(number_) + QLatin1Char(' ') + name_);
}

QRect IdentifyBadge::placement(const Rect& screenFrame)
{
    // The badge's size is logical; only the screen's centre goes through the conversion.
    const QPoint centre = toLogical(QRectF(rootOfSeamFrame(screenFrame)).center());
    return QRect(centre.x() - badgeWidth / 2, centre.y() - badgeHeight / 2, badgeWidth, badgeHeight);
}

void IdentifyBadge::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QPainterPath plate;
    plate.addRoundedRect(QRectF(rect()), 20, 20);
    p.fillPath(plate, QColor::fromRgbF(0, 0, 0, 0.86f));

    QFont numberFont = font();
    numberFont.setPixelSize(qRound(numberSize));
    numberFont.setBold(true);
    QFont nameFont = font();
    nameFont.setPixelSize(qRound(nameSize));
    nameFont.setBold(true);

    // A long name shrinks down to 60 % before it is cut, always on one line.
    const double room = width() - 2 * padding;
    const double natural = QFontMetricsF(nameFont).horizontalAdvance(name_);
    if (natural > room) nameFont.setPixelSize(std::max(1, int(nameSize * std::max(smallestName, room / natural))));
    const QFontMetricsF nameMetrics(nameFont);
    const QString shown = nameMetrics.elidedText(name_, Qt::ElideRight, room);

    // The digits' own height, not the font's line height, so the stack stays compact.
    const QFontMetricsF numberMetrics(numberFont);
    const QString digits = QString::number(number_);
    const QRectF ink = numberMetrics.tightBoundingRect(digits);
    const double stack = ink.height() + spacing + nameMetrics.height();
    const double top = (height() - stack) / 2;

    p.setPen(brand());
    p.setFont(numberFont);
    p.drawText(QPointF((width() - numberMetrics.horizontalAdvance(digits)) / 2, top - ink.top()), digits);

    p.setPen(Qt::white);
    p.setFont(nameFont);
    p.drawText(QRectF(padding, top + ink.height() + spacing, room, nameMetrics.height()), Qt::AlignCenter, shown);
}
