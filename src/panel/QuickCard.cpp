/*
 * Paints a rounded card: a symbol at the left, a title over a detail line, and a chevron at the
 * right. `paintEvent` derives every position from the current size, so the setters only store a
 * value and request a repaint. The active state changes nothing but the colour of the detail line.
 * The card lets mouse events through, so clicks go to what lies under it.
 */
#include "QuickCard.h"

#include "panel/Brand.h"
#include "panel/PixelFont.h"

#include <QPainter>
#include <QPainterPath>

namespace {

const QColor secondary = QColor::fromRgbF(1, 1, 1, 0.6f);

// One line of text in `box`: shrunk down to `minimum` of its size when it is too wide,
// then cut with an ellipsis; never a second line.
void drawFitted(QPainter& p, const QRectF& box, QFont font, qreal minimum, const QString& text)
{
    const qreal width = QFontMetricsF(font).horizontalAdvance(text);
    if (width > box.width() && width > 0) {
        // In a box 100 wide, a text of 120 gets scale 0.83 and fits, while one of 200 stops at
        // 0.78, is still about 156 wide and gets cut below.
        const qreal scale = std::max(minimum, box.width() / width);
        font = scaledFont(font, scale);
    }
    p.setFont(font);
    // Measured again with the final font, because glyph widths do not shrink exactly in step with
    // the size.
    const QString shown = QFontMetricsF(font).elidedText(text, Qt::ElideRight, box.width());
    p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

// The system symbols the feature cards use, drawn with lines in `box`; any other symbol
// name is drawn as text, so a caller may pass a Unicode glyph instead.
void drawSymbol(QPainter& p, const QRectF& box, const QString& symbol, const QColor& colour, const QFont& font)
{
    // Pen, brush and font change below; the restore at the end gives the caller its own back.
    p.save();
    p.setPen(QPen(colour, 1.6));
    p.setBrush(Qt::NoBrush);
    const QRectF plate(box.center().x() - 11, box.center().y() - 8.5, 22, 17);
    if (symbol == QLatin1String("checkerboard.rectangle")) {
        p.drawRoundedRect(plate, 3, 3);
        const qreal cell = 3.5;
        const QRectF inner = plate.adjusted(2.5, 2.5, -2.5, -2.5);
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        // Odd rows start one cell later, which makes the pattern. The inner box is 17 by 12,
        // giving five columns and four rows, the last ones clipped to 3 wide and 1.5 high. The 0.5
        // in the limits drops cells that would show only as a sliver.
        for (int row = 0; row * cell < inner.height() - 0.5; ++row)
            for (int col = row % 2; col * cell < inner.width() - 0.5; col += 2)
                p.drawRect(QRectF(inner.left() + col * cell, inner.top() + row * cell, cell, cell).intersected(inner));
    } else if (symbol == QLatin1String("rectangle.split.2x1")) {
        p.drawRoundedRect(plate, 3, 3);
        p.drawLine(QPointF(plate.center().x(), plate.top()), QPointF(plate.center().x(), plate.bottom()));
    } else {
        p.setFont(font);
        p.drawText(box, Qt::AlignCenter, symbol);
    }
    p.restore();
}

void drawChevron(QPainter& p, const QPointF& centre, const QColor& colour)
{
    p.save();
    QPen pen(colour, 2);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    // The tip reaches 2.5 right of the centre, and the round pen adds 1. With the centre 3.5
    // inside the right margin, the arrow ends exactly on it.
    const QPointF points[] = {centre + QPointF(-2, -4.5), centre + QPointF(2.5, 0), centre + QPointF(-2, 4.5)};
    p.drawPolyline(points, 3);
    p.restore();
}

} // namespace

QuickCard::QuickCard(const QString& symbol, const QString& title, const QString& detail, bool active, QWidget* parent)
    : QWidget(parent), symbol_(symbol), title_(title), detail_(detail), active_(active)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    setMinimumHeight(49);
}

void QuickCard::setDetail(const QString& detail)
{
    // An equal value costs no repaint. The size hints do not depend on the texts, so the layout
    // need not be told of a change.
    if (detail == detail_) return;
    detail_ = detail;
    update();
}

void QuickCard::setActive(bool active)
{
    if (active == active_) return;
    active_ = active;
    update();
}

QColor QuickCard::detailColour() const { return active_ ? brand() : secondary; }

QSize QuickCard::sizeHint() const { return {156, 49}; }
// The sum is 82; at that width `paintEvent` has 82 - 62 = 20 left for the texts, and at the hinted
// 156 it has 94.
QSize QuickCard::minimumSizeHint() const { return {7 + 27 + 7 + 24 + 10 + 7, 49}; }

void QuickCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);

    // Half a pixel inside the widget, the 1-pixel border covers whole pixels and is not clipped at
    // the edges.
    const QRectF plate = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(plate, 9, 9);
    p.fillPath(path, QColor::fromRgbF(1, 1, 1, 0.075f));
    p.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.15f), 1));
    p.drawPath(path);

    // icon 27 wide, 7 apart from the texts; chevron at the right edge, 7 from the texts.
    const qreal left = 7, right = width() - 7;
    const QRectF icon(left, 0, 27, height());
    drawSymbol(p, icon, symbol_, Qt::white, sized(font(), 22, QFont::Normal));

    const qreal chevronWidth = 7;
    drawChevron(p, QPointF(right - chevronWidth / 2, height() / 2.0), Qt::white);

    const QFont titleFont = sized(font(), 13, QFont::DemiBold);
    const QFont detailFont = sized(font(), 11, QFont::Medium);
    const qreal textLeft = icon.right() + 7;
    // Below a width of 62 the difference turns negative; the texts then get an empty box.
    const qreal textWidth = std::max<qreal>(0, right - chevronWidth - 7 - textLeft);
    const qreal titleHeight = QFontMetricsF(titleFont).height();
    const qreal detailHeight = QFontMetricsF(detailFont).height();
    const qreal top = (height() - titleHeight - 3 - detailHeight) / 2;

    // `drawFitted` sets only the font, so each line needs its pen set first; otherwise the title
    // would take the border's faint one.
    p.setPen(Qt::white);
    drawFitted(p, QRectF(textLeft, top, textWidth, titleHeight), titleFont, 0.78, title_);
    p.setPen(detailColour());
    drawFitted(p, QRectF(textLeft, top + titleHeight + 3, textWidth, detailHeight), detailFont, 0.78, detail_);
}
