/*
 * Paints a button as a rounded plate with its text at the left and a symbol at the right, and
 * describes it to assistive technology. The active flag picks the symbol, and the size hints and
 * the painting take its width from the same helper, so both reckon the room for the text alike.
 * Text that is too long is dealt with only while painting: the button's own text and font stay as
 * they are, and the accessible value still gives the full text.
 */
#include "ModeChoice.h"

#include "panel/Brand.h"
#include "panel/CheckMark.h"
#include "panel/Glyph.h"
#include "panel/PixelFont.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int plateHeight = 22;
constexpr int padding = 8;
constexpr int gap = 3;
constexpr qreal smallest = 0.82; // the text shrinks this far before it is cut
const QColor plate = QColor::fromRgbF(0.2f, 0.2f, 0.2f);

int symbolWidth(bool active) { return active ? 12 : 9; }

// Assistive technology reads the button's name (what it sets) and, as its value, the
// text it shows; pressing it clicks it.
class ModeChoiceAccessible : public QAccessibleWidget {
public:
    explicit ModeChoiceAccessible(ModeChoice* choice) : QAccessibleWidget(choice, QAccessible::Button) {}

    QString text(QAccessible::Text t) const override
    {
        const auto* choice = static_cast<const ModeChoice*>(widget());
        switch (t) {
        // With no accessible name set, name and value read the same text.
        case QAccessible::Name: return choice->accessibleName().isEmpty() ? choice->text() : choice->accessibleName();
        case QAccessible::Value: return choice->text();
        default: return QAccessibleWidget::text(t);
        }
    }
    QStringList actionNames() const override { return QAccessibleWidget::actionNames() << pressAction(); }
    void doAction(const QString& action) override
    {
        // click() goes through the button's normal handling, so a disabled button ignores this
        // action too.
        if (action == pressAction()) static_cast<ModeChoice*>(widget())->click();
        else QAccessibleWidget::doAction(action);
    }
};

QAccessibleInterface* accessibleChoice(const QString& key, QObject* object)
{
    // Qt asks with the class name and then with those of the base classes, so a match means the
    // cast holds; null lets Qt go on looking.
    if (key == QLatin1String("ModeChoice")) return new ModeChoiceAccessible(static_cast<ModeChoice*>(object));
    return nullptr;
}

} // namespace

ModeChoice::ModeChoice(const QString& text, bool active, QWidget* parent) : QAbstractButton(parent), active_(active)
{
    setText(text);
    QFont f = font();
    f.setPixelSize(12);
    f.setWeight(QFont::Medium);
    setFont(f);
    setFixedHeight(plateHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The static runs this once, for the first button; otherwise each new button would install the
    // factory again.
    static const bool installed = (QAccessible::installFactory(accessibleChoice), true);
    Q_UNUSED(installed);
}

void ModeChoice::setActive(bool active)
{
    if (active == active_) return;
    active_ = active;
    update();
}

QSize ModeChoice::sizeHint() const
{
    // A text 60 wide gives 16 + 60 + 3 + 9 = 88 with the chevron and 91 with the check circle.
    return QSize(padding * 2 + fontMetrics().horizontalAdvance(text()) + gap + symbolWidth(active_), plateHeight);
}

// Leaves the text out, so a layout may squeeze the button down to 28, or 31 while active; painting
// then shrinks or cuts the text.
QSize ModeChoice::minimumSizeHint() const { return QSize(padding * 2 + gap + symbolWidth(active_), plateHeight); }

void ModeChoice::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 6, 6);
    painter.fillPath(shape, isDown() ? plate.lighter(130) : plate);

    // The Active group is named outright, so the text does not change colour when the window loses
    // focus.
    const QColor ink = palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText);
    const int symbol = symbolWidth(active_);
    const QRectF symbolBox(width() - padding - symbol, 0, symbol, plateHeight);
    if (active_) drawCheckCircle(painter, symbolBox, 12, true, brand(), plate);
    else drawGlyph(painter, GlyphShape::ChevronDown, symbolBox, 8, 1.7, ink);

    // Too long a text first shrinks to 82 % of its size, then is cut with an ellipsis.
    const int room = width() - padding * 2 - gap - symbol;
    QFont f = font();
    const QFont full = f;
    // Hinted widths do not scale exactly with the size, so step down until the text fits.
    for (qreal scale = 1; QFontMetrics(f).horizontalAdvance(text()) > room && scale > smallest;) {
        // Goes 1, 0.98, 0.96 and so on; qMax stops it at exactly 0.82, which ends the loop even
        // when the text still does not fit. Each step scales the full font, so rounding does not
        // add up.
        scale = qMax(smallest, scale - 0.02);
        f = scaledFont(full, scale);
    }
    painter.setFont(f);
    painter.setPen(ink);
    const QFontMetrics metrics(f);
    const QString shown = metrics.horizontalAdvance(text()) <= room ? text()
                                                                    : metrics.elidedText(text(), Qt::ElideRight, room);
    painter.drawText(QRectF(padding, 0, room, plateHeight), Qt::AlignLeft | Qt::AlignVCenter, shown);
}
