/*
 * Paints a checkable button as a label with a sliding switch at the right edge. The base class
 * keeps the checked state; the size hint and the painting share the track constants, so the label
 * and the track do not overlap at the hinted size.
 */
#include "ModeSwitch.h"

#include "panel/Brand.h"

#include <QPainter>

namespace {
constexpr int trackWidth = 32;
constexpr int trackHeight = 18;
constexpr int gap = 10;
} // namespace

ModeSwitch::ModeSwitch(const QString& text, QWidget* parent) : QAbstractButton(parent)
{
    setText(text);
    setCheckable(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(text);
}

QSize ModeSwitch::sizeHint() const
{
    // A label 60 wide asks for 60 + 10 + 32 = 102; the height is at least 22.
    return QSize(fontMetrics().horizontalAdvance(text()) + gap + trackWidth,
                 qMax(trackHeight + 4, fontMetrics().height() + 4));
}

// The whole row toggles, as a labelled switch does.
bool ModeSwitch::hitButton(const QPoint& pos) const { return rect().contains(pos); }

void ModeSwitch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText);
    painter.setPen(ink);
    painter.drawText(rect().adjusted(0, 0, -(trackWidth + gap), 0), Qt::AlignLeft | Qt::AlignVCenter, text());

    const QRectF track(width() - trackWidth, (height() - trackHeight) / 2.0, trackWidth, trackHeight);
    painter.setPen(Qt::NoPen);
    painter.setBrush(isChecked() ? brand() : QColor(255, 255, 255, 56));
    painter.drawRoundedRect(track, trackHeight / 2.0, trackHeight / 2.0);
    // The knob is 18 - 4 = 14 wide with a margin of 2, so it starts at 2 when off and at 32 - 2 -
    // 14 = 16 when on.
    const qreal knob = trackHeight - 4;
    const qreal x = isChecked() ? track.right() - 2 - knob : track.left() + 2;
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
}
