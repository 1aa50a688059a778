/*
 * Shows the split state on a card and offers the choices in a popover that the card opens. Clicks
 * go out to `Zones`, mostly after the popover has closed, and `reread` brings the resulting state
 * back into the card, the target row, the check marks and the toggles. `open_` is the menu's own
 * record of whether the popover is up; `setOpen` and the popover's callback both write it. Rows
 * are stored as `options_`, with Off first and preset `i` at place `i + 1`, and `reread` relies on
 * that offset.
 */
#include "ZoneMenu.h"

#include "Zones.h"
#include "core/Control.h"
#include "panel/PopoverPlacement.h"
#include "panel/Brand.h"
#include "panel/CardButton.h"
#include "panel/CardPopover.h"
#include "panel/CheckRow.h"
#include "panel/PixelFont.h"
#include "panel/QuickCard.h"
#include "platform/Platform.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int popoverWidth = 225;

// The target's symbol, drawn: a laptop (screen over a wider base) or a display on a stand.
class TargetGlyph : public QWidget {
public:
    explicit TargetGlyph(QWidget* parent) : QWidget(parent) { setFixedSize(18, 14); }
    void setLaptop(bool laptop)
    {
        laptop_ = laptop;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(brand(), 1.4));
        p.setBrush(Qt::NoBrush);
        if (laptop_) {
            p.drawRoundedRect(QRectF(3, 1.5, 12, 8.5), 1.5, 1.5);
            p.drawLine(QPointF(1, 12.5), QPointF(17, 12.5));
        } else {
            p.drawRoundedRect(QRectF(1.5, 1, 15, 9.5), 1.5, 1.5);
            p.drawLine(QPointF(9, 10.5), QPointF(9, 12.5));
            p.drawLine(QPointF(6, 13), QPointF(12, 13));
        }
    }

private:
    bool laptop_ = false;
};

// A row of the popover, in the popover's 13-point text.
CheckRow* optionRow(int number, const QString& label, QWidget* parent)
{
    // The 20 is the popover layout's left and right margin of 10 each, which leaves rows of 205.
    auto* row = new CheckRow(number, label, popoverWidth - 20, parent);
    row->setFont(sized(row->font(), 13, QFont::Normal));
    return row;
}

QWidget* rule(QWidget* parent)
{
    // The line sits in a holder so that its margins can inset it: 6 at each side, and 3 + 1 + 3 =
    // 7 in height.
    auto* holder = new QWidget(parent);
    auto* l = new QHBoxLayout(holder);
    l->setContentsMargins(6, 3, 6, 3);
    auto* line = new QFrame(holder);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: rgba(255,255,255,0.14);"));
    l->addWidget(line);
    return holder;
}

QCheckBox* toggle(const QString& label, QWidget* parent)
{
    auto* box = new QCheckBox(label, parent);
    box->setFont(sized(box->font(), 13, QFont::Normal));
    box->setStyleSheet(QStringLiteral("QCheckBox { color: white; margin-left: 8px; margin-right: 8px; }"
                                      "QCheckBox::indicator:checked { background: rgb(237,81,32); border-radius: 3px; }"));
    return box;
}

} // namespace

QString ZoneMenu::presetLabel(int p)
{
    // Only a percent sign followed by a digit is a placeholder, so the others stay in the text: 70
    // gives 70% and 30%.
    return QStringLiteral("왼쪽 %1%  /  오른쪽 %2%").arg(p).arg(100 - p);
}

ZoneMenu::ZoneMenu(Control& c, Zones& z, QWidget* parent) : ObservingView(parent), c_(c), z_(z)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // The local pointer keeps the concrete type, since `carry` is called on a `CardButton` while
    // `button_` is only a `QAbstractButton`.
    auto* button = new CardButton(QSize(155, 49), this);
    button_ = button;
    button_->setAccessibleName(QStringLiteral("독립 화면 분할"));
    button_->setToolTip(QStringLiteral("독립 화면 분할"));
    card_ = new QuickCard(QStringLiteral("rectangle.split.2x1"), QStringLiteral("화면 분할"), QStringLiteral("끔"),
                          false, button_);
    button->carry(card_);
    column->addWidget(button_);
    connect(button_, &QAbstractButton::clicked, this, [this]() { setOpen(!open_); });

    // The callback only clears the flag. If it stayed true after the popover had closed, the next
    // click on the card would ask to close it again instead of opening it.
    popover_ = new CardPopover(button_, popoverWidth, [this]() { open_ = false; });
    auto* items = new QVBoxLayout(popover_);
    items->setContentsMargins(10, 10, 10, 10);
    items->setSpacing(4);

    header_ = new QLabel(popover_);
    header_->setFont(sized(header_->font(), 11, QFont::Medium));
    header_->setStyleSheet(QStringLiteral("color: rgba(255,255,255,0.6); padding-left: 8px; padding-right: 8px;"));
    items->addWidget(header_);

    targetRow_ = new QWidget(popover_);
    auto* target = new QHBoxLayout(targetRow_);
    target->setContentsMargins(8, 4, 8, 4);
    target->setSpacing(6);
    targetIcon_ = new TargetGlyph(targetRow_);
    auto* marker = new QLabel(QStringLiteral("대상"), targetRow_);
    marker->setFont(sized(marker->font(), 11, QFont::Medium));
    marker->setStyleSheet(QStringLiteral("color: rgba(255,255,255,0.6);"));
    targetName_ = new QLabel(targetRow_);
    targetName_->setFont(sized(targetName_->font(), 13, QFont::DemiBold));
    targetName_->setStyleSheet(QStringLiteral("color: rgb(237,81,32);"));
    target->addWidget(targetIcon_);
    target->addWidget(marker);
    target->addWidget(targetName_, 1);
    items->addWidget(targetRow_);
    items->addWidget(rule(popover_));

    options_[0] = optionRow(0, QStringLiteral("끔"), popover_);
    // A split that is still being set up can be ended here too. With none running or starting, the
    // click only closes the popover and leaves the status text alone.
    connect(options_[0], &QAbstractButton::clicked, this, [this]() {
        setOpen(false);
        if (z_.active || z_.switching) {
            z_.end();
            c_.status = QString();
        }
    });
    items->addWidget(options_[0]);
    // `options_` has six places, one for Off and five for presets, so a longer preset list needs a
    // larger array.
    for (std::size_t i = 0; i < Zones::splitPresets.size(); ++i) {
        const int p = Zones::splitPresets[i];
        auto* row = optionRow(int(i) + 1, presetLabel(p), popover_);
        options_[i + 1] = row;
        // `p` is captured by value because it ends with the loop pass. An empty `activePercent`
        // equals no number, so without a split every preset reaches `choose`; clicking the running
        // ratio only closes the popover.
        connect(row, &QAbstractButton::clicked, this, [this, p]() {
            setOpen(false);
            if (z_.activePercent.get() == p) return;
            z_.choose(c_, p, false);
        });
        items->addWidget(row);
    }
    items->addWidget(rule(popover_));

    dividerToggle_ = toggle(QStringLiteral("경계선 표시"), popover_);
    // `clicked` is used rather than `toggled` because `reread` calls `setChecked`, which emits
    // only the latter. A refresh therefore does not write the preference back. The same holds for
    // the toggle below.
    connect(dividerToggle_, &QCheckBox::clicked, this, [this](bool on) { z_.divider = on; });
    items->addWidget(dividerToggle_);
    roomyToggle_ = toggle(QStringLiteral("메뉴 막대 공간 확대"), popover_);
    roomyToggle_->setToolTip(QStringLiteral("켜면 글자와 아이콘이 작아지는 대신 좁은 화면의 메뉴 막대 공간이 늘어납니다."));
    connect(roomyToggle_, &QCheckBox::clicked, this, [this](bool on) {
        setOpen(false);
        z_.setLaptopRoomy(on, c_);
    });
    items->addWidget(roomyToggle_);

    // Of the controller it shows only which display the split concerns and its name.
    observe(&c_, c_.selected, c_.screens);
    observe(&z_);
    reread();
}

ZoneMenu::~ZoneMenu()
{
    // The popover's callback captures this menu, so the popover must not outlive it. The weak
    // pointer covers the case that it has already been deleted.
    if (popover_) delete popover_.data();
}

QAbstractButton* ZoneMenu::option(int number) const
{
    if (number < 0 || number >= int(options_.size())) return nullptr;
    return options_[std::size_t(number)];
}

bool ZoneMenu::isSelected(int number) const
{
    // The cast holds because each entry comes from `optionRow`. An out-of-range number gives null,
    // which stays null through the cast and reads as not selected.
    const auto* row = static_cast<const CheckRow*>(option(number));
    return row && row->isCurrent();
}

void ZoneMenu::setOpen(bool open)
{
    if (open == open_) return;
    // The flag changes before the popover is hidden, so a callback during `hide` finds it already
    // false and changes nothing.
    open_ = open;
    if (!popover_) return;
    if (open_) {
        // The order matters: fresh texts and row visibility decide the size, and `place` needs
        // that size to centre the popover before it is shown.
        reread();
        popover_->adjustSize();
        place();
        popover_->show();
    } else {
        popover_->hide();
    }
}

void ZoneMenu::place()
{
    // Below the card, centred on it as far as the panel's sides and the screen allow.
    const QPoint below = button_->mapToGlobal(QPoint(button_->width() / 2, button_->height()));
    // With a 155 × 49 card at (100, 200), `below` is (177, 249), and a popover 225 wide is wanted
    // at x 177 - 112 = 65 and y 253.
    const QRect wanted(below.x() - popover_->width() / 2, below.y() + 4, popover_->width(), popover_->height());
    popover_->move(keptWithinPanel(button_, wanted));
}

void ZoneMenu::reread()
{
    const bool switching = z_.switching;
    const std::optional<int> percent = z_.activePercent;
    card_->setActive(z_.active);
    // Switching comes first, so a ratio that is already set is not reported as in use during the
    // change. At rest, 70 is shown as 70:30.
    if (switching) card_->setDetail(QStringLiteral("전환 중…"));
    else if (percent) card_->setDetail(QStringLiteral("%1:%2 · 사용 중").arg(*percent).arg(100 - *percent));
    else card_->setDetail(QStringLiteral("끔"));

    header_->setText(switching ? QStringLiteral("분할 비율 전환 중…") : QStringLiteral("독립 화면 분할"));
    const DisplayID target = z_.target(c_);
    const std::vector<Monitor>& screens = c_.screens;
    // Stays -1 when the target is not among the connected screens; the row is then hidden and its
    // old name left unread.
    int index = -1;
    for (std::size_t i = 0; i < screens.size(); ++i)
        if (screens[i].id == target) {
            index = int(i);
            break;
        }
    const bool builtin = index >= 0 && platform().displays().isBuiltin(target);
    targetRow_->setVisible(index >= 0);
    if (index >= 0) {
        const QString name = c_.displayTitle(index);
        static_cast<TargetGlyph*>(targetIcon_)->setLaptop(builtin);
        // Names wider than 150 pixels lose their middle, so the tooltip carries the full one.
        targetName_->setText(targetName_->fontMetrics().elidedText(name, Qt::ElideMiddle, 150));
        targetRow_->setToolTip(name);
    }

    // Off is marked only when nothing runs or is starting. Unlike the presets it stays enabled
    // while switching, so a change under way can still be ended.
    static_cast<CheckRow*>(options_[0])->setCurrent(!z_.active && !switching);
    for (std::size_t i = 0; i < Zones::splitPresets.size(); ++i) {
        auto* row = static_cast<CheckRow*>(options_[i + 1]);
        row->setCurrent(percent && *percent == Zones::splitPresets[i]);
        row->setEnabled(!switching);
    }
    dividerToggle_->setChecked(z_.divider);
    roomyToggle_->setVisible(platform().displays().isBuiltin(target));
    roomyToggle_->setChecked(z_.laptopRoomy);
    roomyToggle_->setEnabled(!switching);
    // Texts and visible rows may have changed, so an open popover is fitted again; its position is
    // not worked out anew.
    if (open_ && popover_) popover_->adjustSize();
}
