/*
 * Builds the card that asks before a display's adjustment is reset, and carries out the answer.
 * Both buttons clear `c_.resetTarget`; confirming also compares the monitor copied at construction
 * with the controller's present selection and screen list, and goes on only if they still agree.
 * The reset then runs in a fixed order: the undo entry, the native effect's stop, `clearActive`,
 * the streamed effect's stop and last the neutral values.
 */
#include "ResetPrompt.h"

#include "core/Control.h"
#include "panel/Brand.h"
#include "saturation/Saturation.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The card: grey 0.18 on a rounded rectangle of radius 14.
class PromptCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // Nothing is painted outside the rounded path, so the dim layer shows through at the four
    // corners.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 14, 14);
        painter.fillPath(path, QColor::fromRgbF(0.18f, 0.18f, 0.18f));
    }
};

QString prominentStyle()
{
    // `darker(125)` divides the colour's HSV value by 1.25, so a value of 200 becomes 160.
    const QColor pressed = brand().darker(125);
    return QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                          " border-radius: 5px; padding: 4px 12px; }"
                          " QPushButton:pressed { background: %2; }")
        .arg(brand().name(), pressed.name());
}

} // namespace

ResetPrompt::ResetPrompt(Control& c, Monitor target, QWidget* parent)
    : DimBackdrop(0.65f, parent), c_(c), target_(std::move(target))
{
    setObjectName(QStringLiteral("ResetPrompt"));
    auto* centre = new QVBoxLayout(this);
    centre->setContentsMargins(0, 0, 0, 0);
    centre->setAlignment(Qt::AlignCenter);

    auto* card = new PromptCard(this);
    card->setObjectName(QStringLiteral("ResetCard"));
    // Less the 20-pixel margins this leaves 298 - 40 = 258 for the text; a longer monitor name
    // wraps the message onto more lines and the card grows in height only.
    card->setFixedWidth(298);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);

    auto* title = new QLabel(QStringLiteral("이미지 조정을 초기화할까요?"), card);
    title->setObjectName(QStringLiteral("ResetTitle"));
    QFont headline = title->font();
    headline.setPixelSize(13);
    headline.setWeight(QFont::DemiBold);
    title->setFont(headline);
    column->addWidget(title);

    auto* message = new QLabel(
        target_.name + QStringLiteral("의 모든 조정값이 기본값으로 돌아갑니다. 저장된 프리셋은 유지됩니다."), card);
    message->setObjectName(QStringLiteral("ResetMessage"));
    message->setWordWrap(true);
    QPalette secondary = message->palette();
    QColor grey = secondary.color(QPalette::WindowText);
    grey.setAlphaF(0.6f);
    secondary.setColor(QPalette::WindowText, grey);
    message->setPalette(secondary);
    column->addWidget(message);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    cancel_ = new QPushButton(QStringLiteral("취소"), card);
    // Escape clicks the button, so the key and the mouse both end in `cancel`.
    cancel_->setShortcut(QKeySequence(Qt::Key_Escape));
    reset_ = new QPushButton(QStringLiteral("초기화"), card);
    reset_->setStyleSheet(prominentStyle());
    buttons->addWidget(cancel_);
    buttons->addWidget(reset_);
    column->addLayout(buttons);
    centre->addWidget(card, 0, Qt::AlignCenter);

    connect(cancel_, &QPushButton::clicked, this, &ResetPrompt::cancel);
    connect(reset_, &QPushButton::clicked, this, &ResetPrompt::confirm);
}

void ResetPrompt::cancel()
{
    c_.resetTarget = std::nullopt;
}

// Compares the copy in `target_` with the controller's state at the moment of the call. A changed
// selection gives false without a search, and so does an empty screen list, as `any_of` finds
// nothing in it.
bool ResetPrompt::targetStillSelected() const
{
    if (target_.id != c_.selected.get()) return false;
    const std::vector<Monitor>& screens = c_.screens;
    // Both the ID and the token must match: a display that came back under another ID, or
    // another display that took over the ID, is not the one the prompt named.
    return std::any_of(screens.begin(), screens.end(), [this](const Monitor& m) {
        return m.id == target_.id && m.token == target_.token;
    });
}

void ResetPrompt::confirm()
{
    // Cleared before the check, so the request is gone whether the reset is refused or carried
    // out.
    c_.resetTarget = std::nullopt;
    if (!targetStillSelected()) {
        c_.status = QStringLiteral("선택한 모니터를 다시 확인하세요.");
        return;
    }
    const DisplayID id = c_.selected;
    // The undo entry holds the colour from before anything below changes it.
    c_.rememberAdjustment(QString());
    // An entry may be absent or hold a null pointer, and either means there is nothing to stop.
    // `find` is used because `operator[]` would insert an empty entry.
    if (auto it = c_.nativeFX.find(id); it != c_.nativeFX.end() && it->second)
        it->second->stop();
    c_.clearActive(id);
    if (auto it = c_.streamedFX.find(id); it != c_.streamedFX.end() && it->second)
        it->second->stop();
    c_.set(neutral);
}
