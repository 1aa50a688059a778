// The display-mode row: what the resolution and refresh-rate lists offer, which mode a pick
// switches to, and the HiDPI popover.

#include "SimFixture.h"
#include "core/Control.h"
#include "core/DisplayModeText.h"
#include "core/Tables.h"
#include "native/QV.h"
#include "panel/ModeChoice.h"
#include "panel/ModeList.h"
#include "panel/ModePopover.h"
#include "panel/ModeRow.h"
#include "panel/ModeSwitch.h"
#include "placement/ScaleOption.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QCoreApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <functional>

namespace {

// The display of the default scene that the tests rework. start() looks it up with sim.find and
// writes through the result, so loadDefaultScene() must have run first.
constexpr DisplayID wide = 2;

// Builds a mode from its size in points; the pixel size is that times `scale`, so 1440 × 900 at
// scale 2 has 2880 × 1800 pixels and reads as HiDPI, while scale 1 gives a plain mode.
DisplayMode mode(qint32 io, std::size_t w, std::size_t h, std::size_t scale, double rate)
{
    return DisplayMode{io, w, h, w * scale, h * scale, rate};
}

class ModeRowTest : public SimTest {
protected:
    ModeRowTest() { sim.loadDefaultScene(); }
    // The row was built on a reference to the controller, so it goes first. Both are reset here
    // rather than left to member destruction, so that the deferred deletions they post are
    // delivered before the test ends.
    ~ModeRowTest() override
    {
        row.reset();
        c.reset();
        QVRelease();
        // Countdown panels and replaced list contents go on a later turn.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The wide display offers these modes and runs `running`, then the row is built on it.
    void start(std::vector<DisplayMode> offered, const DisplayMode& running)
    {
        // The simulated display must carry the modes before refresh() runs, since the controller
        // and then the row are built up from that state.
        SimDisplay* d = sim.find(wide);
        d->modes = std::move(offered);
        d->mode = running;
        // A fresh UUID in the suite name keeps a setting stored by one run, such as the HiDPI
        // switch, from reaching the next.
        c = std::make_unique<Control>(Defaults::suite(QStringLiteral("Quorvel.ModeRowTest.")
                                                      + QUuid::createUuid().toString(QUuid::WithoutBraces)));
        c->refresh();
        c->select(wide);
        row = std::make_unique<ModeRow>(*c);
        row->show();
        settle();
    }
    // 1920 × 1080 at 60 and 50 Hz, 2560 × 1440 only at 60, and 1280 × 720 plain and HiDPI
    // (HiDPI at 60 listed before 50); it runs 1920 × 1080 at 50 Hz.
    void startMixed()
    {
        start({mode(1, 1920, 1080, 1, 60), mode(2, 1920, 1080, 1, 50), mode(3, 2560, 1440, 1, 60),
               mode(4, 1280, 720, 2, 60), mode(5, 1280, 720, 2, 50), mode(6, 1600, 900, 2, 60),
               mode(7, 1280, 720, 1, 60)},
              mode(2, 1920, 1080, 1, 50));
    }
    // Delivers queued updates to the row. Outside a running event loop processEvents leaves
    // deferred deletions pending, which is why the teardown sends those explicitly.
    static void settle() { QCoreApplication::processEvents(); }

    // Opens a list by a real click and returns it. The buttons toggle, so the list must be closed
    // beforehand: on an open one the click closes it and the result is null. Only Size and Rate
    // make sense here, as any value other than Size clicks the rate button.
    ModeList* open(ModeRow::Popover which)
    {
        QTest::mouseClick(which == ModeRow::Popover::Size ? row->sizeButton() : row->rateButton(), Qt::LeftButton);
        settle();
        return row->list(which);
    }
    static QStringList texts(const ModeList* list)
    {
        QStringList all;
        for (const QAbstractButton* r : list->rows()) all << r->text();
        return all;
    }
    // Picks the row showing `text` in the list opened from `which`.
    void pick(ModeRow::Popover which, const QString& text)
    {
        ModeList* list = open(which);
        ASSERT_NE(list, nullptr);
        for (QAbstractButton* r : list->rows())
            if (r->text() == text) {
                // The click closes the list being walked, so the loop is left at once.
                QTest::mouseClick(r, Qt::LeftButton);
                settle();
                return;
            }
        FAIL() << "no row " << text.toStdString();
    }
    // Reads the simulated display instead of the controller's `current`, so a test sees whether
    // the switch really reached the display.
    qint32 running() const { return sim.find(wide)->mode.ioModeID; }

    // Declared before the row, so that even by default destruction the controller outlives the row
    // that refers to it.
    std::unique_ptr<Control> c;
    std::unique_ptr<ModeRow> row;
};

TEST_F(ModeRowTest, ListsGroupBySizeAndFollowTheHiDPISwitch)
{
    startMixed();
    ModeList* sizes = open(ModeRow::Popover::Size);
    ASSERT_NE(sizes, nullptr);
    // Seven modes give five rows: 1 and 2 share a size, as do 4 and 5, while 7 stays apart from
    // them because it is plain and they are HiDPI.
    EXPECT_EQ(texts(sizes), (QStringList{"1280 × 720  HiDPI", "1280 × 720", "1600 × 900  HiDPI", "1920 × 1080",
                                         "2560 × 1440"}));
    EXPECT_EQ(sizes->entries()[0].ioModeID, 4) << "the first mode of a size stands for it";
    EXPECT_EQ(sizes->current(), QStringLiteral("1920 × 1080"));

    // The switch narrows the open list at once.
    c->hidpi = true;
    settle();
    // The list is fetched again, as its contents may have been replaced when the switch changed.
    sizes = row->list(ModeRow::Popover::Size);
    ASSERT_NE(sizes, nullptr);
    EXPECT_EQ(texts(sizes), (QStringList{"1280 × 720  HiDPI", "1600 × 900  HiDPI"}));
    row->setOpen(ModeRow::Popover::Size, false);

    // Rates: the current size's modes in list order, whatever the switch says.
    ModeList* rates = open(ModeRow::Popover::Rate);
    ASSERT_NE(rates, nullptr);
    // The running mode is plain and the HiDPI switch is on, yet both of its rates remain. They
    // were offered as 60 then 50 Hz and are expected as 50 then 60.
    EXPECT_EQ(texts(rates), (QStringList{"50 Hz", "60 Hz"}));
    EXPECT_EQ(rates->current(), QStringLiteral("50 Hz"));
    EXPECT_EQ(rates->scrollArea()->width(), 118);
    EXPECT_EQ(rates->scrollArea()->height(), 58);
}

TEST_F(ModeRowTest, PickSwitchesToTheRightMode)
{
    // Every case starts from mode 2, 1920 × 1080 at 50 Hz. 2560 × 1440 has no 50 Hz mode, so 3 is
    // taken; 1280 × 720 HiDPI has one, so 5 wins over 4, although 4 stands for that row in the
    // list.
    struct Case {
        const char* name;
        bool hidpiOnly;
        ModeRow::Popover list;
        const char* entry;
        qint32 expected; // 2: nothing changes
    } cases[] = {
        {"size without the running rate takes its first mode", false, ModeRow::Popover::Size, "2560 × 1440", 3},
        {"size keeps the running rate", true, ModeRow::Popover::Size, "1280 × 720  HiDPI", 5},
        {"rate", false, ModeRow::Popover::Rate, "60 Hz", 1},
        {"current size", false, ModeRow::Popover::Size, "1920 × 1080", 2},
        {"current rate", false, ModeRow::Popover::Rate, "50 Hz", 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        startMixed();
        c->hidpi = k.hidpiOnly;
        // Counted after the setup, so that only what the pick itself causes can make a difference.
        const std::size_t before = sim.transactions.size();
        pick(k.list, QString::fromUtf8(k.entry));
        EXPECT_FALSE(row->isOpen(k.list)) << "a pick closes its list";
        EXPECT_FALSE(row->list(k.list));
        EXPECT_EQ(running(), k.expected);
        if (k.expected == 2) {
            EXPECT_EQ(sim.transactions.size(), before);
            EXPECT_FALSE(c->previous);
        } else {
            // After a real switch `previous` holds the mode that ran before it, which is 2 in
            // every case.
            ASSERT_TRUE(c->previous);
            EXPECT_EQ(c->previous->second.ioModeID, 2);
            c->finish(true);
        }
        // The next startMixed() assigns a new controller, which would destroy the old one under a
        // row still using it; hence the row goes first.
        row.reset();
        c.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(ModeRowTest, ButtonsAndHiDPIPopoverShowTheCurrentMode)
{
    start({mode(1, 1440, 900, 2, 60), mode(2, 1920, 1200, 1, 0)}, mode(1, 1440, 900, 2, 60));
    // The button shows the bare size; the HiDPI mark appears only in the list's entry, checked
    // further down.
    EXPECT_EQ(row->sizeButton()->text(), QStringLiteral("1440 × 900"));
    EXPECT_EQ(row->rateButton()->text(), QStringLiteral("60 Hz"));
    EXPECT_TRUE(row->scaleButton()->active());
    QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(row->sizeButton());
    ASSERT_NE(spoken, nullptr);
    EXPECT_EQ(spoken->text(QAccessible::Name), QStringLiteral("해상도"));
    EXPECT_EQ(spoken->text(QAccessible::Value), QStringLiteral("1440 × 900"));
    ModeList* sizes = open(ModeRow::Popover::Size);
    ASSERT_NE(sizes, nullptr);
    EXPECT_EQ(sizes->current(), QStringLiteral("1440 × 900  HiDPI"));

    QTest::mouseClick(row->scaleButton(), Qt::LeftButton);
    settle();
    EXPECT_TRUE(row->isOpen(ModeRow::Popover::Scale));
    ASSERT_TRUE(row->scalePopover() && row->scalePopover()->isVisible());
    EXPECT_EQ(row->renderingLabel()->text(), QStringLiteral("렌더링  2880 × 1800"));
    ASSERT_NE(row->scalePopover()->findChild<ScaleOption*>(), nullptr);

    // The switch writes the setting and the popover stays open.
    QTest::mouseClick(row->hidpiSwitch(), Qt::LeftButton);
    settle();
    EXPECT_TRUE(*c->hidpi);
    EXPECT_TRUE(row->scalePopover()->isVisible());

    // A mode without a refresh rate reads "자동".
    c->current = mode(2, 1920, 1200, 1, 0);
    settle();
    EXPECT_EQ(row->rateButton()->text(), QStringLiteral("자동"));
    EXPECT_FALSE(row->scaleButton()->active());
    EXPECT_EQ(row->renderingLabel()->text(), QStringLiteral("렌더링  1920 × 1200"));
}

TEST_F(ModeRowTest, WithoutModesOrWhileVirtualNothingCanBePicked)
{
    startMixed();
    // The display still offers its seven modes, so the empty lists come from the virtual pair
    // alone.
    c->virtual_ = VirtualPair{wide, 99, *sim.find(wide)->modes.begin(), QStringLiteral("LG"), true, {}};
    settle();
    for (ModeRow::Popover which : {ModeRow::Popover::Size, ModeRow::Popover::Rate}) {
        ModeList* list = open(which);
        ASSERT_NE(list, nullptr);
        EXPECT_TRUE(list->rows().isEmpty());
        ASSERT_NE(list->message(), nullptr);
        EXPECT_EQ(list->message()->text(), QStringLiteral("HiDPI 메뉴에서 가상 HiDPI를 해제한 뒤 변경하세요."));
        // Closed again because the next open() clicks a toggle.
        row->setOpen(which, false);
    }
    c->virtual_ = std::nullopt;

    // Selecting 0 leaves no display selected, so the buttons fall back to their placeholder texts
    // and both lists give a different message.
    c->select(0);
    settle();
    EXPECT_EQ(row->sizeButton()->text(), QStringLiteral("선택"));
    EXPECT_EQ(row->rateButton()->text(), QStringLiteral("주사율"));
    EXPECT_FALSE(row->scaleButton()->active());
    for (ModeRow::Popover which : {ModeRow::Popover::Size, ModeRow::Popover::Rate}) {
        ModeList* list = open(which);
        ASSERT_NE(list, nullptr);
        ASSERT_NE(list->message(), nullptr);
        EXPECT_EQ(list->message()->text(), QStringLiteral("지원 모드 없음"));
        row->setOpen(which, false);
    }
    QTest::mouseClick(row->scaleButton(), Qt::LeftButton);
    settle();
    // isVisibleTo asks whether the label itself is hidden within the popover, whatever the state
    // of the popover's own window.
    EXPECT_FALSE(row->renderingLabel()->isVisibleTo(row->scalePopover()));
}

TEST_F(ModeRowTest, LongListScrollsTheCurrentEntryToTheMiddle)
{
    std::vector<DisplayMode> offered;
    for (int i = 0; i < 11; ++i) offered.push_back(mode(i + 1, std::size_t(800 + 100 * i), 600, 1, 60));
    // Widths run from 800 to 1800, and the current one, 1300, is the sixth of eleven rows, so
    // there is room to scroll on both sides.
    start(offered, offered[5]);
    ModeList* sizes = open(ModeRow::Popover::Size);
    ASSERT_NE(sizes, nullptr);
    ASSERT_EQ(sizes->rows().size(), 11);
    QScrollArea* scroll = sizes->scrollArea();
    // One row takes 28 and two take 58, so at 30 for each further row eleven would need 328; the
    // view stops at 300 and scrolls.
    EXPECT_EQ(scroll->size(), QSize(194, 300));
    const int viewTop = scroll->verticalScrollBar()->value();
    const QRect current = sizes->rows()[5]->geometry();
    EXPECT_GT(viewTop, 0);
    // Row geometry is relative to the scrolled contents; subtracting the scroll position gives the
    // place in the view, whose middle is 150.
    EXPECT_NEAR(current.center().y() - viewTop, 150, 2);

    row->setOpen(ModeRow::Popover::Size, false);
    ModeList* rates = open(ModeRow::Popover::Rate);
    ASSERT_NE(rates, nullptr);
    EXPECT_EQ(rates->scrollArea()->height(), 28);
}

TEST_F(ModeRowTest, ButtonTogglesItsPopover)
{
    startMixed();
    EXPECT_NE(open(ModeRow::Popover::Rate), nullptr);
    EXPECT_TRUE(row->isOpen(ModeRow::Popover::Rate));
    QTest::mouseClick(row->rateButton(), Qt::LeftButton);
    settle();
    EXPECT_FALSE(row->isOpen(ModeRow::Popover::Rate));
    EXPECT_EQ(row->list(ModeRow::Popover::Rate), nullptr);
}

// The row re-reads what it shows (the current mode, the modes, the HiDPI settings), not
// every change of the controller: a slider step or a status text leaves it alone. A text
// put on its button from outside shows which changes re-read it.
TEST_F(ModeRowTest, OnlyChangesOfWhatItShowsRereadIt)
{
    start({mode(1, 1440, 900, 2, 60), mode(2, 1920, 1200, 1, 0)}, mode(1, 1440, 900, 2, 60));
    // Plants the text and confirms that it stuck, so a later difference can only come from the row
    // writing its button again.
    const auto marked = [&]() {
        row->sizeButton()->setText(QStringLiteral("mark"));
        return row->sizeButton()->text() == QStringLiteral("mark");
    };
    ASSERT_TRUE(marked());
    std::vector<double> v = neutral;
    v[0] = 80;
    c->set(v);
    c->status = QStringLiteral("다른 상태");
    settle();
    EXPECT_EQ(row->sizeButton()->text(), QStringLiteral("mark")) << "re-read for a change it does not show";

    // Each function touches one property the row shows. The last assigns an empty virtual_
    // although this test put no pair there, and the row is still expected to read again.
    for (const std::function<void()>& change : std::vector<std::function<void()>>{
             [&]() { c->current = mode(2, 1920, 1200, 1, 0); },
             [&]() { c->modes = std::vector<DisplayMode>{*c->current.get()}; },
             [&]() { c->hidpi = !*c->hidpi; },
             [&]() { c->virtual_ = std::nullopt; },
         }) {
        // Marked anew each round: the previous change has already overwritten the text, and
        // without a new mark the next check would pass whatever the row did.
        ASSERT_TRUE(marked());
        change();
        settle();
        EXPECT_NE(row->sizeButton()->text(), QStringLiteral("mark"));
    }
}

} // namespace
