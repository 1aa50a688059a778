#include "looks/ActiveLabel.h"

#include "core/Control.h"
#include "looks/LookStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

ActiveLabel::ActiveLabel(Control& c, QWidget* parent) : ObservingView(parent), c_(c)
{
    setObjectName(QStringLiteral("ActiveLabel"));
    setFixedHeight(22);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // A plain button: no chrome, the whole row takes clicks.
    button_ = new LookStyle::PlainButton(this);
    outer->addWidget(button_);

    auto* row = new QHBoxLayout(button_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto* mark = LookStyle::glyph(GlyphShape::Bookmark, 11, 1.3, LookStyle::secondary(), button_);
    mark->setFixedSize(14, 22);
    row->addWidget(mark);
    kind_ = new QLabel(button_);
    kind_->setFont(LookStyle::font(font(), 12));
    LookStyle::paintText(kind_, LookStyle::secondary());
    row->addWidget(kind_);
    state_ = new LookStyle::ElidedLabel(Qt::ElideMiddle, button_);
    state_->setObjectName(QStringLiteral("ActiveLabelState"));
    state_->setFont(LookStyle::font(font(), 12, QFont::Medium));
    LookStyle::paintText(state_, Qt::white);
    row->addWidget(state_, 1);
    auto* chevron = LookStyle::glyph(GlyphShape::ChevronRight, 7, 1.4, LookStyle::secondary(), button_);
    chevron->setFixedSize(10, 22);
    row->addWidget(chevron);
    for (QWidget* child : {static_cast<QWidget*>(kind_), static_cast<QWidget*>(state_)})
        child->setAttribute(Qt::WA_TransparentForMouseEvents);

    connect(button_, &QPushButton::clicked, this, &ActiveLabel::toggle);
    observe(&c_);
    reread();
}

QString ActiveLabel::kindText() const { return kind_->text(); }
QString ActiveLabel::stateText() const { return state_->fullText(); }

void ActiveLabel::toggle()
{
    c_.listOpen = false;
    c_.deleting = std::nullopt;
    c_.savedLook = std::nullopt;
    c_.showLooks = !c_.showLooks;
}

void ActiveLabel::reread()
{
    // The state depends on the monitor's current colour, so every slider step lands here;
    // the labels and the tooltip are set only when their texts change.
    const Look* look = c_.activeLook();
    const QString text = c_.activeText();
    const QString kind = look ? look->kind() : QStringLiteral("프리셋");
    if (kind_->text() != kind) kind_->setText(kind);
    state_->setFullText(text); // unchanged, it does nothing
    // Compared in its two parts, so that a step that keeps it builds no text.
    const QString prefix = QStringLiteral("현재 프리셋 · ");
    const QString shown = button_->toolTip();
    if (shown.size() != prefix.size() + text.size() || !shown.startsWith(prefix) || !shown.endsWith(text))
        button_->setToolTip(prefix + text);
}
