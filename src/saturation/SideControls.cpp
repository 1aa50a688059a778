#include "SideControls.h"

#include "core/Control.h"
#include "panel/Brand.h"
#include "panel/DefaultSlider.h"
#include "panel/ResetIcon.h"
#include "saturation/Saturation.h"
#include "saturation/SaturationCaption.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int valueWidth = 40;
constexpr qreal captionPixels = 10;

const QString& caption = saturationCaption();

QLabel* captionLine(QWidget* parent)
{
    auto* line = new QLabel(parent);
    QFont font = line->font();
    font.setPixelSize(qRound(captionPixels));
    line->setFont(font);
    line->setWordWrap(true);
    return line;
}

} // namespace

SideControls::SideControls(Saturation& fx, Control& c, QWidget* parent)
    : ObservingView(parent), fx_(&fx), c_(c)
{
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(4);

    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);

    row->addWidget(saturationLabel(this), 0, Qt::AlignVCenter);

    slider_ = new DefaultSlider({[this]() { return fx_ ? fx_->value.get() : 1.0; }, [this](double v) { write(v); }},
                                Limit{0, 2}, 1, 0.01, caption, this);
    row->addWidget(slider_, 1, Qt::AlignVCenter);

    valueLabel_ = new QLabel(this);
    // In the value font of the other rows; the system sans fonts draw their digits at one
    // width, so the text keeps still while the slider moves.
    valueLabel_->setFixedWidth(valueWidth);
    valueLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(valueLabel_, 0, Qt::AlignVCenter);

    resetIcon_ = new ResetIcon(caption, true, [this]() { reset(); }, this);
    row->addWidget(resetIcon_, 0, Qt::AlignVCenter);
    stack->addLayout(row);

    info_ = captionLine(this);
    stack->addWidget(info_);
    issue_ = captionLine(this);
    stack->addWidget(issue_);

    observe(&fx);
    observe(&c_);
    reread();
}

bool SideControls::current() const
{
    const auto found = c_.streamedFX.find(c_.selected);
    return fx_ && found != c_.streamedFX.end() && found->second.get() == fx_.data();
}

void SideControls::write(double v)
{
    if (!current()) return;
    c_.rememberAdjustment(QStringLiteral("sat"));
    fx_->value = v;
    c_.bypass = false;
    c_.apply();
}

void SideControls::reset()
{
    if (!current()) return;
    c_.rememberAdjustment();
    fx_->value = 1.0;
    c_.apply();
}

QString SideControls::statusText(const QString& info)
{
    return info.isEmpty() ? QStringLiteral("Sidecar · 채도와 대비는 화면 합성 사용") : info;
}

void SideControls::reread()
{
    const double value = fx_ ? fx_->value.get() : 1.0;
    const bool standard = value == 1;
    valueLabel_->setText(QString::number(value, 'f', 2));
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, standard ? palette().color(QPalette::WindowText) : brand());
    valueLabel_->setPalette(colours);
    resetIcon_->setDefault(standard);
    slider_->refresh();

    info_->setText(statusText(fx_ ? fx_->info.get() : QString()));
    QPalette secondary = palette();
    QColor faded = secondary.color(QPalette::WindowText);
    faded.setAlphaF(0.6f);
    secondary.setColor(QPalette::WindowText, faded);
    info_->setPalette(secondary);

    const QString issue = fx_ ? fx_->issue.get() : QString();
    issue_->setText(issue);
    issue_->setVisible(!issue.isEmpty());
}
