/*
 * Paints one line of status text that is fitted to the widget's fixed width. Painting and
 * shownText() both take their font from fittedFont(), so the text is measured for the ellipsis in
 * the size it is drawn in.
 */
#include "StatusLine.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace {
constexpr qreal captionPixels = 10;
constexpr qreal smallestScale = 0.85;
} // namespace

StatusLine::StatusLine(QWidget* parent) : QWidget(parent)
{
    setFixedSize(324, lineHeight + bottomInset);
    QFont caption = font();
    caption.setPixelSize(qRound(captionPixels));
    setFont(caption);
}

void StatusLine::setText(const QString& text)
{
    // An unchanged text costs neither a repaint nor a tooltip update.
    if (text == text_) return;
    text_ = text;
    setToolTip(text);
    update();
}

QFont StatusLine::fittedFont() const
{
    QFont f = font();
    const qreal natural = QFontMetricsF(f).horizontalAdvance(text_);
    if (natural > width()) {
        // The pixel size is cut to a whole number: a text 340 wide in the 324 gives 0.953, so 9
        // px; one 400 wide stops at 0.85, so 8 px, and shownText() then elides what is still too
        // long.
        const qreal scale = std::max(smallestScale, width() / natural);
        f.setPixelSize(std::max(1, int(captionPixels * scale)));
    }
    return f;
}

QString StatusLine::shownText() const
{
    return QFontMetricsF(fittedFont()).elidedText(text_, Qt::ElideRight, width());
}

void StatusLine::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QColor secondary = palette().color(QPalette::WindowText);
    secondary.setAlphaF(0.6f);
    painter.setPen(secondary);
    painter.setFont(fittedFont());
    painter.drawText(QRect(0, 0, width(), lineHeight), Qt::AlignCenter, shownText());
    // The divider along the bottom edge of the inset box.
    QColor line = palette().color(QPalette::WindowText);
    line.setAlphaF(0.15f);
    painter.fillRect(QRect(0, height() - 1, width(), 1), line);
}

void StatusLine::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    emit onScreenChanged(true);
}

void StatusLine::hideEvent(QHideEvent* e)
{
    QWidget::hideEvent(e);
    emit onScreenChanged(false);
}
