#include "looks/LookStyle.h"

#include <QFontMetrics>
#include <QPalette>
#include <QResizeEvent>
#include <QTextLayout>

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

namespace {

// `count` code units from the start or the end, never half a surrogate pair.
QString head(const QString& text, int count)
{
    if (count > 0 && count < text.size() && text[count - 1].isHighSurrogate()) --count;
    return text.left(count);
}

QString tail(const QString& text, int count)
{
    if (count > 0 && count < text.size() && text[text.size() - count].isLowSurrogate()) --count;
    return text.right(count);
}

} // namespace

bool fitsLines(const QString& text, const QFont& font, int width, int lines)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    int count = 0;
    bool inside = true;
    for (QTextLine line = layout.createLine(); line.isValid() && count <= lines; line = layout.createLine()) {
        line.setLineWidth(width);
        ++count;
        inside = inside && line.naturalTextWidth() <= width;
    }
    layout.endLayout();
    return count <= lines && inside;
}

QString elidedToLines(const QString& text, const QFont& font, int width, int lines, Qt::TextElideMode mode)
{
    if (fitsLines(text, font, width, lines)) return text;
    const bool middle = mode == Qt::ElideMiddle;
    const auto cut = [&](int keep) {
        return middle ? head(text, keep) + QStringLiteral("…") + tail(text, keep) : head(text, keep) + QStringLiteral("…");
    };
    // The longest cut that fits: the kept length from each end (middle) or from the start.
    int low = 0, high = static_cast<int>(middle ? text.size() / 2 : text.size());
    while (low < high) {
        const int keep = (low + high + 1) / 2;
        if (fitsLines(cut(keep), font, width, lines))
            low = keep;
        else
            high = keep - 1;
    }
    return cut(low);
}

LinesLabel::LinesLabel(int lines, Qt::TextElideMode mode, QWidget* parent) : QLabel(parent), lines_(lines), mode_(mode)
{
    setWordWrap(true);
}

void LinesLabel::setFullText(const QString& text)
{
    // Rows set their text on every change of the controller; the cut is only measured anew
    // when the text or the width changed.
    if (text == full_ && cutWidth_ == contentsRect().width()) return;
    full_ = text;
    elide();
}

void LinesLabel::resizeEvent(QResizeEvent* e)
{
    QLabel::resizeEvent(e);
    if (e->size().width() == e->oldSize().width()) return;
    const QString before = text();
    elide();
    // The new text may need another height; asked for now, in the middle of the layout pass
    // that resized the label, the request would be lost.
    if (text() != before) QMetaObject::invokeMethod(this, [this]() { updateGeometry(); }, Qt::QueuedConnection);
}

void LinesLabel::elide()
{
    const int width = contentsRect().width();
    cutWidth_ = width;
    // Before the first layout there is no width to cut at; the first resize cuts.
    setText(width > 0 ? elidedToLines(full_, font(), width, lines_, mode_) : full_);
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
