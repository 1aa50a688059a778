#include "AdjustmentRow.h"

#include "core/Control.h"
#include "core/Tables.h"
#include "panel/Brand.h"
#include "panel/DefaultSlider.h"
#include "panel/ResetIcon.h"
#include "panel/ValueButton.h"
#include "panel/PixelFont.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace {

constexpr int designedLabelWidth = 58;
constexpr qreal smallestCaption = 0.9;
constexpr int valueWidth = 40;

QFont scaled(QFont font, qreal scale)
{
    return scaledFont(font, scale);
}

// The caption column: 58 wide, or wider when the font would otherwise cut a caption even at
// its smallest size (Korean captions at this point size on a 96-dpi screen are wider than
// the column was laid out for). The same for every row, so the sliders line up.
int labelWidth(const QFont& font)
{
    const QFontMetricsF smallest(scaled(font, smallestCaption));
    qreal widest = 0;
    for (const QString& caption : labels) widest = std::max(widest, smallest.horizontalAdvance(caption));
    return std::max(designedLabelWidth, static_cast<int>(std::ceil(widest)));
}

// The caption on one line in `width`: shrunk down to 90 % when too wide, then cut. Hinted
// fonts do not shrink in proportion, so the size is measured again after each step.
void fitCaption(QLabel* label, const QString& text, int width)
{
    const QFont font = label->font();
    const qreal natural = QFontMetricsF(font).horizontalAdvance(text);
    QFont shown = font;
    if (natural > width) {
        for (qreal scale = std::max(smallestCaption, width / natural);; scale = std::max(smallestCaption, scale - 0.01)) {
            shown = scaled(font, scale);
            if (QFontMetricsF(shown).horizontalAdvance(text) <= width || scale <= smallestCaption) break;
        }
    }
    label->setFont(shown);
    label->setText(QFontMetricsF(shown).elidedText(text, Qt::ElideRight, width));
}

} // namespace

AdjustmentRow::AdjustmentRow(Control& c, int index, QWidget* parent)
    : ObservingView(parent), c_(c), index_(index)
{
    Q_ASSERT(index_ >= 0 && static_cast<std::size_t>(index_) < labels.size());
    const auto at = static_cast<std::size_t>(index_);
    const QString& caption = labels[at];
    const Limit bounds = limits[at];
    const double standard = neutral[at];

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);

    label_ = new QLabel(this);
    QFont captionFont = label_->font();
    captionFont.setPixelSize(12);
    captionFont.setWeight(QFont::Medium);
    label_->setFont(captionFont);
    const int captionWidth = labelWidth(captionFont);
    label_->setFixedWidth(captionWidth);
    label_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label_->setAccessibleName(caption);
    fitCaption(label_, caption, captionWidth);
    row->addWidget(label_, 0, Qt::AlignVCenter);

    slider_ = new DefaultSlider({[this]() { return value(); }, [this](double v) { write(v); }}, bounds, standard, 1,
                                caption, this);
    row->addWidget(slider_, 1, Qt::AlignVCenter);

    valueButton_ = new ValueButton(this);
    valueButton_->setFixedWidth(valueWidth);
    valueButton_->setFocusPolicy(Qt::TabFocus);
    valueButton_->setCursor(Qt::ArrowCursor);
    valueButton_->setToolTip(QStringLiteral("이 항목 초기화"));
    connect(valueButton_, &QPushButton::clicked, this, &AdjustmentRow::reset);
    row->addWidget(valueButton_, 0, Qt::AlignVCenter);

    resetIcon_ = new ResetIcon(caption, true, [this]() { reset(); }, this);
    row->addWidget(resetIcon_, 0, Qt::AlignVCenter);

    setToolTip(rowTooltip(index_));
    // The row shows its value of the vector only.
    observe(&c_, c_.p);
    reread();
}

std::vector<double> AdjustmentRow::vector() const
{
    std::vector<double> values = c_.p.get();
    for (std::size_t k = values.size(); k < neutral.size(); ++k) values.push_back(neutral[k]);
    return values;
}

double AdjustmentRow::value() const
{
    const std::vector<double>& p = c_.p.get();
    const auto at = static_cast<std::size_t>(index_);
    return at < p.size() ? p[at] : neutral[at];
}

bool AdjustmentRow::atStandard() const
{
    return value() == neutral[static_cast<std::size_t>(index_)];
}

void AdjustmentRow::write(double v)
{
    // The copy and the undo entry come first, so the entry holds the values before the change.
    std::vector<double> values = vector();
    values[static_cast<std::size_t>(index_)] = v;
    // The slider says whether a button is held for this change (a drag), from the event
    // that moves it, so nobody has to ask the window system.
    c_.rememberAdjustment(QString::number(index_), slider_->pointerHeld());
    c_.set(values);
}

void AdjustmentRow::reset()
{
    std::vector<double> values = vector();
    values[static_cast<std::size_t>(index_)] = neutral[static_cast<std::size_t>(index_)];
    c_.rememberAdjustment();
    c_.set(values);
}

QString AdjustmentRow::valueText(int index, double v)
{
    // A value that is not a number (a hand-edited or damaged store) reads as 0; the row then
    // shows it is off its standard, so one click resets it.
    if (!std::isfinite(v)) return QStringLiteral("0");
    // Adding 0 turns the −0 of a truncated −0.6 into 0, which prints without a sign. Every
    // value a slider reaches prints as the integer it is, without the double's conversion.
    const double t = std::trunc(v) + 0.0;
    const QString whole = std::abs(t) < 1e15 ? QString::number(qint64(t)) : QString::number(t, 'f', 0);
    if (index == 0 || index == 4) return whole + QLatin1Char('%');
    return v > 0 ? QLatin1Char('+') + whole : whole;
}

QString AdjustmentRow::rowTooltip(int index)
{
    if (index == 13) return QStringLiteral("왼쪽 그린 · 오른쪽 마젠타");
    return labels[static_cast<std::size_t>(index)];
}

void AdjustmentRow::reread()
{
    // Every change of the controller lands here, a step of another row among them; only a
    // change of this row's own value is shown again.
    const double v = value();
    if (shownValue_ && *shownValue_ == v) return;
    if (!shownValue_) {
        // A button of fixed size: a new value text then repaints the button alone instead
        // of laying the whole column out again.
        valueButton_->setFixedHeight(valueButton_->sizeHint().height());
    }
    shownValue_ = v;
    const bool standard = atStandard();
    valueButton_->setText(valueText(index_, v));
    const QColor text = standard ? palette().color(QPalette::Active, QPalette::WindowText) : brand();
    // A new palette lets the looks the button drew go, so it is set only for a new colour.
    if (shownColour_ != text) {
        QPalette colours = valueButton_->palette();
        colours.setColor(QPalette::ButtonText, text);
        colours.setColor(QPalette::WindowText, text);
        valueButton_->setPalette(colours);
        shownColour_ = text;
    }
    resetIcon_->setDefault(standard);
    slider_->refresh();
}
