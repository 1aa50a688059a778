#include "looks/LookStyle.h"

#include <QFontMetrics>
#include <QPalette>

namespace LookStyle {

QColor secondary() { return QColor::fromRgbF(1, 1, 1, 0.6f); }

QFont font(const QFont& base, int pixels, QFont::Weight weight)
{
    QFont f = base;
    f.setPixelSize(pixels);
    f.setWeight(weight);
    return f;
}

QFont caption(const QFont& base) { return font(base, 10); }

void paintText(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::ButtonText, colour);
    widget->setPalette(palette);
}

ElidedLabel::ElidedLabel(Qt::TextElideMode mode, QWidget* parent) : QLabel(parent), mode_(mode)
{
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void ElidedLabel::setFullText(const QString& text)
{
    if (text == full_ && !QLabel::text().isEmpty() == !text.isEmpty()) return;
    full_ = text;
    elide();
}

QSize ElidedLabel::minimumSizeHint() const { return QSize(0, QLabel::minimumSizeHint().height()); }

void ElidedLabel::resizeEvent(QResizeEvent* e)
{
    QLabel::resizeEvent(e);
    elide();
}

void ElidedLabel::elide()
{
    setText(QFontMetrics(font()).elidedText(full_, mode_, std::max(0, width())));
}

PlainButton::PlainButton(QWidget* parent) : QPushButton(parent)
{
    setFlat(true);
    setCursor(Qt::ArrowCursor);
}

GlyphLabel* glyph(GlyphShape shape, qreal size, qreal weight, const QColor& colour, QWidget* parent)
{
    auto* label = new GlyphLabel(shape, size, weight, parent);
    paintText(label, colour);
    return label;
}

QWidget* divider(QWidget* parent)
{
    auto* line = new QWidget(parent);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, QColor::fromRgbF(1, 1, 1, 0.12f));
    line->setPalette(palette);
    return line;
}

} // namespace LookStyle
