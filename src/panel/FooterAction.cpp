/*
 * Draws a push button as a rounded plate with a single centred label, and measures it with the
 * same font and padding. `apply` installs the style on one button and makes the button its parent;
 * other control elements and content types go on to the proxied style.
 */
#include "FooterAction.h"

#include "panel/Brand.h"
#include "panel/PixelFont.h"

#include <QAbstractButton>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionButton>

FooterAction::FooterAction(bool primary) : primary_(primary) {}

QColor FooterAction::fill() const { return primary_ ? brand() : QColor::fromRgbF(0.22f, 0.22f, 0.22f); }

QFont FooterAction::labelFont(const QWidget* widget)
{
    QFont font = widget ? widget->font() : QFont();
    font.setPixelSize(13);
    font.setWeight(QFont::DemiBold);
    return font;
}

FooterAction* FooterAction::apply(QAbstractButton* button, bool primary)
{
    // Only a style that this button owns may be replaced and deleted; one with another parent
    // could be serving other widgets.
    if (auto* earlier = qobject_cast<FooterAction*>(button->style()); earlier && earlier->parent() == button) {
        if (earlier->primary() == primary) return earlier;
        // The button lets go of the old style before its deletion is scheduled.
        button->setStyle(nullptr);
        earlier->deleteLater();
    }
    auto* style = new FooterAction(primary);
    // `QWidget::setStyle` does not take ownership, so the parent link is what deletes the style
    // along with the button.
    style->setParent(button); // the button keeps its style alive
    button->setStyle(style);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setMinimumHeight(34);
    button->update();
    return style;
}

void FooterAction::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                               const QWidget* widget) const
{
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    if (element != CE_PushButton || !button) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (button->state & State_Sunken) painter->setOpacity(pressedOpacity);

    QPainterPath plate;
    // The half-pixel inset keeps the one-pixel border inside the button's rectangle.
    plate.addRoundedRect(QRectF(button->rect).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    painter->fillPath(plate, fill());
    painter->setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.12f), 1));
    painter->drawPath(plate);

    // One line, shrunk to 85 % before it is cut.
    QFont font = labelFont(widget);
    const QRectF box = QRectF(button->rect).adjusted(8, 0, -8, 0);
    const qreal natural = QFontMetricsF(font).horizontalAdvance(button->text);
    // In a box 100 wide, a label of 110 is scaled by about 0.91 and fits. One of 150 would need
    // 0.67, stops at 0.85 and is then cut with an ellipsis.
    if (natural > box.width() && natural > 0)
        font = scaledFont(font, std::max(0.85, box.width() / natural));
    painter->setFont(font);
    painter->setPen(Qt::white);
    const QString shown = QFontMetricsF(font).elidedText(button->text, Qt::ElideRight, box.width());
    painter->drawText(box, Qt::AlignCenter | Qt::TextSingleLine, shown);
    painter->restore();
}

QSize FooterAction::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                     const QWidget* widget) const
{
    if (type != CT_PushButton) return QProxyStyle::sizeFromContents(type, option, size, widget);
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    const int text = button ? QFontMetrics(labelFont(widget)).horizontalAdvance(button->text) : size.width();
    // The 16 is the 8 of padding that `drawControl` leaves on each side of the label, so a button
    // of this width shows its text unshrunk.
    return {text + 16, std::max(34, QFontMetrics(labelFont(widget)).height() + 8)};
}
