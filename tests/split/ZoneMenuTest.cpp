// The split card and its popover: the card's detail, the rows and their marks, what is
// enabled while a ratio change is pending, the target row and the roomy toggle.

#include "SplitScene.h"

#include "panel/Brand.h"
#include "panel/QuickCard.h"
#include "split/ZoneMenu.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

class ZoneMenuTest : public SplitTest {
protected:
    void settle()
    {
        run(0.01);
        QCoreApplication::processEvents();
    }
    ZoneMenu menu{*c, Zones::shared()};
};

TEST_F(ZoneMenuTest, RowsInMenuOrder)
{
    EXPECT_EQ(menu.option(0)->text(), QStringLiteral("끔"));
    const QStringList expected{QStringLiteral("왼쪽 70%  /  오른쪽 30%"), QStringLiteral("왼쪽 75%  /  오른쪽 25%"),
                               QStringLiteral("왼쪽 25%  /  오른쪽 75%"), QStringLiteral("왼쪽 30%  /  오른쪽 70%"),
                               QStringLiteral("왼쪽 50%  /  오른쪽 50%")};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(menu.option(i + 1)->text(), expected[i]);
    EXPECT_EQ(menu.button()->accessibleName(), QStringLiteral("독립 화면 분할"));
    EXPECT_EQ(menu.card()->title(), QStringLiteral("화면 분할"));
}

TEST_F(ZoneMenuTest, OffRunningAndSwitchingStates)
{
    settle();
    EXPECT_EQ(menu.card()->detail(), QStringLiteral("끔"));
    EXPECT_EQ(menu.header()->text(), QStringLiteral("독립 화면 분할"));
    EXPECT_TRUE(menu.isSelected(0));
    for (int i = 1; i <= 5; ++i) EXPECT_FALSE(menu.isSelected(i));
    EXPECT_FALSE(menu.targetRow()->isHidden());
    EXPECT_TRUE(menu.roomyToggle()->isHidden()); // the external display is not built in

    // Pressing Off with nothing running only closes the popover.
    c->status = QStringLiteral("남은 글");
    menu.setOpen(true);
    menu.option(0)->click();
    EXPECT_FALSE(menu.isOpen());
    EXPECT_EQ(c->status.get(), QStringLiteral("남은 글"));

    menu.setOpen(true);
    menu.option(1)->click(); // 70
    EXPECT_FALSE(menu.isOpen());
    run(8);
    settle();
    EXPECT_EQ(menu.card()->detail(), QStringLiteral("70:30 · 사용 중"));
    EXPECT_TRUE(menu.card()->active());
    EXPECT_TRUE(menu.isSelected(1));
    EXPECT_FALSE(menu.isSelected(0));
    EXPECT_EQ(menu.card()->detailColour(), brand());

    // The running percentage only closes the popover.
    const std::size_t made = sim.virtualCreated.size();
    menu.setOpen(true);
    menu.option(1)->click();
    EXPECT_EQ(sim.virtualCreated.size(), made);
    EXPECT_TRUE(z().active);

    // Another ratio: switching, presets and the roomy toggle disabled, Off still usable.
    c->selected = laptop;
    menu.option(5)->click();
    settle();
    EXPECT_EQ(menu.card()->detail(), QStringLiteral("전환 중…"));
    EXPECT_EQ(menu.header()->text(), QStringLiteral("분할 비율 전환 중…"));
    for (int i = 1; i <= 5; ++i) EXPECT_FALSE(menu.option(i)->isEnabled());
    EXPECT_TRUE(menu.option(0)->isEnabled());
    EXPECT_FALSE(menu.isSelected(0));
    for (int i = 1; i <= 5; ++i) EXPECT_FALSE(menu.isSelected(i)); // no ratio runs meanwhile
    EXPECT_EQ(menu.targetRow()->toolTip(), QStringLiteral("Studio 27")); // still the split display
    menu.option(0)->click();
    settle();
    EXPECT_FALSE(z().switching);
    EXPECT_EQ(c->status.get(), QString());
    run(5);
    EXPECT_FALSE(z().active);
    EXPECT_EQ(menu.card()->detail(), QStringLiteral("끔"));
}

TEST_F(ZoneMenuTest, TargetRowAndRoomyToggleFollowTheTarget)
{
    c->selected = laptop;
    settle();
    EXPECT_FALSE(menu.roomyToggle()->isHidden());
    c->selected = 0;
    settle();
    EXPECT_TRUE(menu.targetRow()->isHidden());
    // The roomy toggle closes the popover and stores the setting.
    c->selected = laptop;
    settle();
    menu.setOpen(true);
    menu.roomyToggle()->click();
    EXPECT_FALSE(menu.isOpen());
    EXPECT_TRUE(z().laptopRoomy);
    EXPECT_TRUE(Defaults::standard().boolForKey(QStringLiteral("laptopRoomySplitMenu")));
    // The divider toggle leaves it open.
    menu.setOpen(true);
    menu.dividerToggle()->click();
    EXPECT_TRUE(menu.isOpen());
    EXPECT_FALSE(z().divider);
}

// A menu that counts its re-reads from the controller's and the split's announcements.
class CountingMenu : public ZoneMenu {
public:
    using ZoneMenu::ZoneMenu;
    int rereads = 0;

protected:
    void reread() override
    {
        ++rereads;
        ZoneMenu::reread();
    }
};

TEST_F(ZoneMenuTest, ReReadsOnlyForTheStateItShows)
{
    CountingMenu counted{*c, Zones::shared()};
    settle();
    counted.rereads = 0;
    // A slider step writes the adjustment vector and the status, which the card does not show.
    std::vector<double> values = c->p;
    values[0] -= 1;
    c->set(values);
    settle();
    EXPECT_EQ(counted.rereads, 0);
    // Another selected display is another split target; a changed split is shown as well.
    c->selected = 0;
    settle();
    EXPECT_EQ(counted.rereads, 1);
    EXPECT_TRUE(counted.targetRow()->isHidden());
    c->selected = laptop;
    z().divider = !z().divider;
    settle();
    EXPECT_EQ(counted.rereads, 2) << "one re-read for the two changes";
    EXPECT_FALSE(counted.targetRow()->isHidden());
    EXPECT_EQ(counted.dividerToggle()->isChecked(), z().divider.get());
}

} // namespace
