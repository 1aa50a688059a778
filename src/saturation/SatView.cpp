#include "SatView.h"

#include "core/Control.h"
#include "panel/Brand.h"
#include "panel/DefaultSlider.h"
#include "panel/ResetIcon.h"
#include "platform/Platform.h"
#include "saturation/Saturation.h"
#include "saturation/SaturationCaption.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int valueWidth = 40;
constexpr qreal captionPixels = 10;

const QString& caption = saturationCaption();

} // namespace

SatView::SatView(Saturation& sat, DisplayID id, Control& c, QWidget* parent)
    : ObservingView(parent), sat_(&sat), id_(id), c_(c)
{
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(3);

    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);

    row->addWidget(saturationLabel(this), 0, Qt::AlignVCenter);

    slider_ = new DefaultSlider({[this]() { return shown(); }, [this](double v) { write(v); }}, Limit{0, 2}, 1,
                                0.01, caption, this);
    row->addWidget(slider_, 1, Qt::AlignVCenter);

    valueLabel_ = new QLabel(this);
    // In the value font of the other rows; the system sans fonts draw their digits at one
    // width, so the text keeps still while the slider moves.
    valueLabel_->setFixedWidth(valueWidth);
    valueLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(valueLabel_, 0, Qt::AlignVCenter);

    resetIcon_ = new ResetIcon(caption, true, [this]() { turnOff(); }, this);
    row->addWidget(resetIcon_, 0, Qt::AlignVCenter);
    stack->addLayout(row);

    info_ = new QLabel(this);
    QFont captionFont = info_->font();
    captionFont.setPixelSize(qRound(captionPixels));
    info_->setFont(captionFont);
    info_->setWordWrap(true);
    stack->addWidget(info_);

    off_ = new QPushButton(QStringLiteral("채도 필터 끄기"), this);
    connect(off_, &QPushButton::clicked, this, &SatView::turnOff);
    stack->addWidget(off_, 0, Qt::AlignLeft);

    // The row shows its object's state alone; the controller's changes do not touch it.
    observe(&sat);
    reread();
}

bool SatView::corrects() const
{
    return sat_ && sat_->screen.get() == id_;
}

double SatView::shown() const
{
    return corrects() ? sat_->value.get() : 1.0;
}

bool SatView::changed() const
{
    return corrects() && sat_->value.get() != 1;
}

void SatView::write(double v)
{
    if (!sat_) return;
    // A display that cannot take the correction changes nothing: the object still tries,
    // so its message shows, but there is nothing to undo. Without this a refused drag left
    // an entry for its start and one more for its release.
    const bool refused = hasPlatform() && platform().capture().capturable(id_) == ScreenCapture::noOutputMatrix;
    if (!refused) c_.rememberAdjustment(QStringLiteral("sat"), slider_->pointerHeld());
    sat_->update(v, id_);
}

void SatView::turnOff()
{
    if (!sat_) return;
    c_.rememberAdjustment();
    sat_->stop();
}

QString SatView::valueText(double v)
{
    return QString::number(v, 'f', 2);
}

void SatView::reread()
{
    const bool isChanged = changed();
    valueLabel_->setText(valueText(shown()));
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, isChanged ? brand() : palette().color(QPalette::WindowText));
    valueLabel_->setPalette(colours);
    resetIcon_->setDefault(!isChanged);
    slider_->refresh();

    const QString text = sat_ ? sat_->info.get() : QString();
    info_->setText(text);
    QPalette secondary = palette();
    QColor faded = secondary.color(QPalette::WindowText);
    faded.setAlphaF(0.6f);
    secondary.setColor(QPalette::WindowText, faded);
    info_->setPalette(secondary);
    info_->setVisible(!text.isEmpty());

    // Buttons may carry a palette of their own class from the platform theme.
    off_->setPalette(palette());
    off_->setVisible(sat_ && sat_->screen->has_value());
}
