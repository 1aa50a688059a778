/*
 * Builds the controls for one `Saturation` object and carries data both ways between them, the
 * object and `Control`. User actions run through `write`, `reset`, `endSharing`, `chooseSource`
 * and `recheck`, which do nothing unless `current()` finds this very object under the selected
 * display. The way back is `reread`, which works out the texts, colours and visibility afresh from
 * the object. The object is held through a weak pointer, so reads fall back to plain defaults once
 * it is gone.
 */
#include "SideControls.h"

#include "core/Control.h"
#include "panel/Brand.h"
#include "panel/DefaultSlider.h"
#include "panel/ResetIcon.h"
#include "saturation/Saturation.h"
#include "saturation/SaturationCaption.h"

#include "core/Tables.h"
#include "platform/Platform.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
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

// Text sizes of the option controls: the small control size and the regular one.
constexpr int smallPixels = 11;
constexpr int regularPixels = 13;

// `Button` cannot be deduced from the arguments, so each call names it. It needs a constructor
// taking a parent and the text and font setters of a Qt button.
template <typename Button> Button* button(const QString& text, int pixels, QWidget* parent)
{
    auto* b = new Button(parent);
    b->setText(text);
    QFont font = b->font();
    font.setPixelSize(pixels);
    b->setFont(font);
    return b;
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

    // The getter tests the weak pointer on each call, so the slider can still be drawn after the
    // object has gone; it then reads 1.0.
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

    endSharing_ = button<QPushButton>(QStringLiteral("화면 공유 종료"), smallPixels, this);
    connect(endSharing_, &QPushButton::clicked, this, &SideControls::endSharing);
    stack->addWidget(endSharing_, 0, Qt::AlignLeft);

    // A disclosure group, collapsed at first.
    optionsToggle_ = button<QToolButton>(QStringLiteral("고급 화면 캡처 옵션"), regularPixels, this);
    optionsToggle_->setCheckable(true);
    optionsToggle_->setChecked(false);
    optionsToggle_->setAutoRaise(true);
    optionsToggle_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    optionsToggle_->setArrowType(Qt::RightArrow);
    stack->addWidget(optionsToggle_, 0, Qt::AlignLeft);

    options_ = new QWidget(this);
    auto* optionStack = new QVBoxLayout(options_);
    optionStack->setContentsMargins(0, 0, 0, 0);
    optionStack->setSpacing(4);
    // The picker's button only where the desktop has a picker.
    if (hasPlatform() && platform().contentPicker()) {
        choose_ = button<QPushButton>(QStringLiteral("iPad 화면 직접 선택…"), regularPixels, options_);
        connect(choose_, &QPushButton::clicked, this, &SideControls::chooseSource);
        optionStack->addWidget(choose_, 0, Qt::AlignLeft);
    }
    auto* checks = new QHBoxLayout();
    checks->setContentsMargins(0, 0, 0, 0);
    recheck_ = button<QPushButton>(QStringLiteral("화면 연결 다시 확인"), smallPixels, options_);
    connect(recheck_, &QPushButton::clicked, this, &SideControls::recheck);
    checks->addWidget(recheck_);
    checks->addStretch(1);
    optionStack->addLayout(checks);
    options_->setVisible(false);
    stack->addWidget(options_);
    // Opening does not show `options_` directly: `reread` combines the checked state with the
    // capture state, so the two conditions are kept in one place.
    connect(optionsToggle_, &QToolButton::toggled, this, [this](bool open) {
        optionsToggle_->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        reread();
    });

    // The first `reread` is called by hand so that the labels and visibility are right before
    // either object reports a change.
    observe(&fx);
    observe(&c_);
    reread();
}

// The pointer is compared as well as the display's key, because the map may hold a newer object
// for the same display. A block left over from the earlier object must not act on it.
bool SideControls::current() const
{
    const auto found = c_.streamedFX.find(c_.selected);
    return fx_ && found != c_.streamedFX.end() && found->second.get() == fx_.data();
}

void SideControls::write(double v)
{
    if (!current()) return;
    // This precedes the assignment because the undo entry has to hold the state from before the
    // change.
    c_.rememberAdjustment(QStringLiteral("sat"), slider_->pointerHeld());
    fx_->value = v;
    // Without this, a slider moved during bypass would change the number while the correction
    // stayed off.
    c_.bypass = false;
    c_.apply();
}

void SideControls::reset()
{
    if (!current()) return;
    c_.rememberAdjustment();
    // Exactly 1.0 is what `reread` tests for, so the number returns to the normal text colour and
    // the icon to its default state.
    fx_->value = 1.0;
    c_.apply();
}

void SideControls::endSharing()
{
    if (!current()) return;
    fx_->stop();
    // This neutralises the tone vector through the controller; the saturation `value` is not
    // assigned here.
    c_.set(neutral);
}

void SideControls::chooseSource()
{
    if (!current()) return;
    const DisplayID id = c_.selected;
    c_.bypass = false;
    c_.paused.erase(id);
    // The tone is set before `choose`, so the object already holds the current adjustment when the
    // picker is asked for.
    fx_->tone = c_.p.get();
    fx_->choose(id);
}

void SideControls::recheck()
{
    if (!current()) return;
    fx_->request(c_.selected);
}

QString SideControls::statusText(const QString& info)
{
    return info.isEmpty() ? QStringLiteral("Sidecar · 채도와 대비는 화면 합성 사용") : info;
}

void SideControls::reread()
{
    const double value = fx_ ? fx_->value.get() : 1.0;
    // The comparison is exact, not by the rounded text: 1.004 is shown as 1.00 but still counts as
    // changed and gets the accent colour.
    const bool standard = value == 1;
    valueLabel_->setText(QString::number(value, 'f', 2));
    // Starting from the block's own palette each time brings the normal colour back without having
    // to remember it.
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

    // Three cases follow. A running picked capture shows only the end button; a ready object that
    // is not sharing shows neither button nor options; otherwise the toggle appears, with the
    // options below it if it is checked. The checked state survives hiding, so opened options come
    // back open.
    const bool sharing = fx_ && fx_->isSharing();
    const bool showing = fx_ && fx_->ready.get();
    endSharing_->setVisible(sharing);
    optionsToggle_->setVisible(!sharing && !showing);
    options_->setVisible(!sharing && !showing && optionsToggle_->isChecked());
}
