/*
 * Shows the controller's chart number on a card and lets a popup list change it. A click on the
 * card goes through setOpen(), a click on a row through choose(), which writes the number to the
 * controller or starts the reference picker. The card and the check marks are redrawn in reread()
 * from the controller's value, so the view holds only the open state itself.
 */
#include "ChartCard.h"

#include "core/Control.h"
#include "panel/PopoverPlacement.h"
#include "panel/CardButton.h"
#include "panel/CardPopover.h"
#include "panel/CheckRow.h"
#include "panel/QuickCard.h"
#include "panel/RoundedShape.h"
#include "platform/Platform.h"

#include <QAbstractButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

const std::array<QString, 5> ChartCard::names = {
    QStringLiteral("끔"), QStringLiteral("그레이스케일"), QStringLiteral("컬러 패치"), QStringLiteral("컬러 바"),
    QStringLiteral("레퍼런스 이미지"),
};

namespace {

const std::array<QString, 5> tips = {
    QStringLiteral("끔"), QStringLiteral("21단계 그레이스케일"), QStringLiteral("컬러 패치"), QStringLiteral("컬러 바"),
    QStringLiteral("레퍼런스 이미지"),
};

constexpr int listWidth = 188;

} // namespace

ChartCard::ChartCard(Control& c, QWidget* parent) : ObservingView(parent), c_(c)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* button = new CardButton(QSize(156, 49), this);
    button_ = button;
    button_->setAccessibleName(QStringLiteral("테스트 차트"));
    card_ = new QuickCard(QStringLiteral("checkerboard.rectangle"), QStringLiteral("테스트 차트"), names[0], false,
                          button_);
    button->carry(card_);
    column->addWidget(button_);
    connect(button_, &QAbstractButton::clicked, this, [this]() { setOpen(!open_); });

    // Keeps open_ right when the popup closes by itself; otherwise the next card click would try
    // to close a hidden list.
    list_ = new CardPopover(button_, listWidth, [this]() { open_ = false; });
    RoundedShape::attach(list_, 10);
    auto* rows = new QVBoxLayout(list_);
    rows->setContentsMargins(9, 9, 9, 9);
    rows->setSpacing(4);
    for (int n = 0; n < 5; ++n) {
        // The rows fill the list inside its 9-wide side margins: 188 − 18 = 170.
        auto* row = new CheckRow(n, names[static_cast<size_t>(n)], listWidth - 18, list_);
        row->setToolTip(tips[static_cast<size_t>(n)]);
        rows_[static_cast<size_t>(n)] = row;
        rows->addWidget(row);
        connect(row, &QAbstractButton::clicked, this, [this, n]() { choose(n); });
    }
    // Gives the list its real height before it is first shown, since placeList() computes from it.
    list_->adjustSize();

    observe(&c_, c_.chart);
    reread();
}

ChartCard::~ChartCard()
{
    // As a child of the button, the list would otherwise outlive this object's members, which its
    // callbacks use.
    if (list_) delete list_.data();
}

QAbstractButton* ChartCard::row(int n) const { return n >= 0 && n < 5 ? rows_[static_cast<size_t>(n)] : nullptr; }

void ChartCard::setOpen(bool open)
{
    open_ = open;
    if (open && !list_->isVisible()) {
        placeList();
        list_->show();
    } else if (!open && list_->isVisible()) {
        list_->hide();
    }
}

void ChartCard::placeList()
{
    // Above the card, centred on it: the popover's arrow points down at the card.
    const QPoint top = button_->mapToGlobal(QPoint(button_->width() / 2 - list_->width() / 2, 0));
    // With a button 156 wide, the list starts at 78 − 94 = −16, overhanging 16 on both sides, and
    // ends 6 above the card.
    QPoint at(top.x(), top.y() - list_->height() - 6);
    // Below the card when the screen has no room above it.
    if (const QScreen* screen = button_->screen(); screen && at.y() < screen->availableGeometry().top())
        at.setY(button_->mapToGlobal(QPoint(0, button_->height())).y() + 6);
    list_->move(keptWithinPanel(button_, QRect(at, list_->size())));
}

void ChartCard::choose(int n)
{
    setOpen(false);
    if (n == 4) {
        // After the current event, once the list has gone.
        QPointer<Control> c(&c_);
        // The guarded pointer drops the request if the controller is destroyed before the task
        // runs. The chart number is not set here.
        platform().scheduler().async([c]() {
            if (c) c->pickReference();
        });
        return;
    }
    c_.chart = n;
}

void ChartCard::reread()
{
    const qint64 chart = c_.chart;
    // A number outside the list, say 7, leaves the detail empty and no row checked, yet the card
    // still shows as active.
    const bool known = chart >= 0 && chart < 5;
    card_->setDetail(known ? names[static_cast<size_t>(chart)] : QString());
    card_->setActive(chart != 0);
    for (int n = 0; n < 5; ++n) static_cast<CheckRow*>(rows_[static_cast<size_t>(n)])->setCurrent(n == chart);
}
