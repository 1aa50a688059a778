// The monitor rack (tile order, geometry, selection, the arrange button) and the identify
// badges it raises.

#include "DarkPage.h"
#include "SimFixture.h"
#include "core/Control.h"
#include "panel/IdentifyBadge.h"
#include "panel/MonitorRack.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <cmath>
#include <utility>
#include <vector>

namespace {

class MonitorRackTest : public SimTest {
protected:
    MonitorRackTest() { sim.loadDefaultScene(); }
    ~MonitorRackTest() override { Control::setChartProgramForTesting(QString()); }

    static QString suite()
    {
        return QStringLiteral("Quorvel.PanelTest.") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    }
    static void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The display tiles, in rack order.
    static std::vector<QAbstractButton*> tileButtons(const MonitorRack& rack)
    {
        std::vector<QAbstractButton*> result;
        for (QAbstractButton* b : rack.findChildren<QAbstractButton*>())
            if (b->objectName() != QStringLiteral("identify") && b->objectName() != QStringLiteral("arrange"))
                result.push_back(b);
        return result;
    }
    static std::vector<int> badgeNumbers(const Control& c)
    {
        std::vector<int> numbers;
        for (const QPointer<QWidget>& w : c.badges)
            if (auto* badge = qobject_cast<IdentifyBadge*>(w.data())) numbers.push_back(badge->number());
        return numbers;
    }

    Control c{Defaults::suite(suite())};
};

MonitorRack::Tile tileOf(double w, double h, double x = 0)
{
    return MonitorRack::Tile{Monitor(1, QStringLiteral("D"), QStringLiteral("1")), Rect(x, 0, w, h)};
}

TEST(MonitorRackGeometry, HeightWidthsAndOffsetsFollowTheRatios)
{
    struct Case {
        const char* name;
        std::vector<MonitorRack::Tile> tiles;
        double h, W, firstWidth;
    };
    const auto times = [](int n, double w, double h) {
        std::vector<MonitorRack::Tile> t;
        for (int i = 0; i < n; ++i) t.push_back(tileOf(w, h, i * w));
        return t;
    };
    const std::vector<Case> cases = {
        {"one laptop: upper bound", times(1, 1512, 982), 58, 58 * 1512.0 / 982, 58 * 1512.0 / 982},
        {"three 16:9", times(3, 1920, 1080), 49.125, 262, 87.333333},
        {"four 16:9", times(4, 1920, 1080), 35.859375, 255, 63.75},
        {"five 16:9: lower bound", times(5, 1920, 1080), 34, 302.222222, 60.444444},
        {"portrait", times(1, 1080, 1920), 58, 58 * 0.5625, 58 * 0.5625},
        {"too wide is 3.8:1", times(1, 10000, 1000), 58, 58 * 3.8, 58 * 3.8},
        {"too narrow is 0.45:1", times(1, 100, 1000), 58, 58 * 0.45, 58 * 0.45},
    };
    for (const Case& k : cases) {
        const MonitorRack::Geometry g = MonitorRack::geometry(k.tiles);
        EXPECT_NEAR(g.h, k.h, 1e-4) << k.name;
        EXPECT_NEAR(g.W, k.W, 1e-4) << k.name;
        ASSERT_EQ(g.widths.size(), k.tiles.size()) << k.name;
        EXPECT_NEAR(g.widths[0], k.firstWidth, 1e-4) << k.name;
        // Each offset is where the previous pictures end, so slices continue each other.
        for (std::size_t i = 1; i < g.offsets.size(); ++i)
            EXPECT_NEAR(g.offsets[i], g.offsets[i - 1] + g.widths[i - 1], 1e-9) << k.name;
    }
}

TEST_F(MonitorRackTest, TilesFollowTheDesktopAndClicksSelect)
{
    // Stack the tablet exactly above the laptop: equal centre x, so the upper one first.
    sim.displays[2].origin = Point{73, -1024};
    c.refresh();
    std::vector<QString> names;
    for (const MonitorRack::Tile& t : MonitorRack::tiles(c.screens)) names.push_back(t.monitor.name);
    EXPECT_EQ(names, (std::vector<QString>{"Sidecar Display (AirPlay)", "Built-in Retina Display", "LG ULTRAWIDE"}));

    sim.displays[2].origin = Point{-1366, 0};
    c.refresh();
    c.select(1);
    MonitorRack rack(c);
    darkPage(rack);
    rack.resize(324, 140);
    rack.show();
    settle();

    std::vector<QAbstractButton*> tiles = tileButtons(rack);
    ASSERT_EQ(tiles.size(), 3u);
    EXPECT_EQ(tiles[0]->accessibleName(), QStringLiteral("Sidecar Display (AirPlay)"));
    EXPECT_EQ(tiles[1]->toolTip(), QStringLiteral("Built-in Retina Display"));
    EXPECT_EQ(tiles[2]->accessibleName(), QStringLiteral("LG ULTRAWIDE"));
    EXPECT_TRUE(tiles[1]->isChecked());
    EXPECT_FALSE(tiles[0]->isChecked());

    c.showLooks = true;
    c.listOpen = true;
    QTest::mouseClick(tiles[2], Qt::LeftButton);
    settle();
    EXPECT_EQ(c.selected.get(), 2u);
    EXPECT_FALSE(c.showLooks.get());
    EXPECT_FALSE(c.listOpen.get());
    tiles = tileButtons(rack);
    ASSERT_EQ(tiles.size(), 3u);
    EXPECT_TRUE(tiles[2]->isChecked());
    EXPECT_FALSE(tiles[1]->isChecked());

    // The tile of the selected display still runs the selection again.
    c.showLooks = true;
    c.status = QStringLiteral("x");
    QTest::mouseClick(tiles[2], Qt::LeftButton);
    EXPECT_FALSE(c.showLooks.get());
    EXPECT_TRUE(c.status->isEmpty()) << "select ran again and cleared the status";
    rack.grab().save(QStringLiteral("/tmp/monitor-rack.png"));
}

TEST_F(MonitorRackTest, ArrangeButtonOpensTheEditorAndStopsTheChart)
{
    Control::setChartProgramForTesting(QStringLiteral("/bin/cat"));
    c.refresh();
    MonitorRack rack(c);
    c.showLooks = true;
    c.savedLook = QUuid::createUuid();
    c.deleting = QUuid::createUuid();
    c.chart = 1;
    const QUuid generation = c.placementGeneration;
    auto* arrange = rack.findChild<QAbstractButton*>(QStringLiteral("arrange"));
    ASSERT_TRUE(arrange);
    arrange->click();
    EXPECT_TRUE(c.arranging.get());
    EXPECT_EQ(c.chart.get(), 0);
    EXPECT_FALSE(c.showLooks.get());
    EXPECT_FALSE(c.savedLook->has_value());
    EXPECT_FALSE(c.deleting->has_value());
    EXPECT_NE(c.placementGeneration, generation);
}

// The seam's frames are bottom-left and anchored at the main screen; the badge lands centred
// on the screen in Qt's top-left coordinates, at its logical size, on the main screen, one
// above (y upward in the frames) and one to the left. Qt's one offscreen screen at the
// origin gives every point its ratio, so a root centre lies at its ratio's fraction of the
// numbers in logical pixels, to within the half pixel the placement rounds. (The
// window-system tests check screens of their own ratios.)
TEST_F(MonitorRackTest, IdentifyBadgeCentredOnItsScreen)
{
    ASSERT_EQ(QGuiApplication::screens().size(), 1);
    ASSERT_EQ(QGuiApplication::primaryScreen()->geometry().topLeft(), QPoint(0, 0));
    const double ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
    const double mainHeight = platform.screens().screens().front().frame.height();
    const std::vector<std::pair<Rect, QPointF>> screens{
        {Rect(0, 0, 1512, mainHeight), QPointF(756, mainHeight / 2)},
        {Rect(0, mainHeight, 1920, 1080), QPointF(960, -540)},
        {Rect(-1366, 0, 1366, 1024), QPointF(-683, mainHeight - 512)},
    };
    for (const auto& screen : screens) {
        const QRect badge = IdentifyBadge::placement(screen.first);
        EXPECT_EQ(badge.size(), QSize(290, 192));
        const QPointF centre = QRectF(badge).center();
        const QPointF expected = screen.second / ratio;
        EXPECT_LE(std::abs(centre.x() - expected.x()), 0.5) << centre.x() << " for " << screen.second.x();
        EXPECT_LE(std::abs(centre.y() - expected.y()), 0.5) << centre.y() << " for " << screen.second.y();
    }
}

TEST_F(MonitorRackTest, IdentifyShowsNumberedBadgesForThreeSeconds)
{
    c.refresh();
    std::vector<Monitor> ordered;
    for (const MonitorRack::Tile& t : MonitorRack::tiles(c.screens)) ordered.push_back(t.monitor);
    ASSERT_EQ(ordered.size(), 3u);

    c.identify(ordered);
    ASSERT_EQ(badgeNumbers(c), (std::vector<int>{1, 2, 3}));
    auto* first = qobject_cast<IdentifyBadge*>(c.badges[0].data());
    EXPECT_EQ(first->name(), ordered[0].name);
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(first->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(first->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    first->grab().save(QStringLiteral("/tmp/identify-badge.png"));
    QPointer<QWidget> old = c.badges[0];

    // A second press after 2 s replaces the badges; the first removal then finds a newer
    // request and leaves the new badges their full 3 s.
    clock.advance(2);
    c.identify(ordered);
    settle();
    EXPECT_FALSE(old) << "the earlier badges are gone at once";
    EXPECT_EQ(c.badges.size(), 3u);
    clock.advance(1.5);
    EXPECT_EQ(c.badges.size(), 3u);
    clock.advance(1.49);
    EXPECT_EQ(c.badges.size(), 3u);
    QPointer<QWidget> last = c.badges[2];
    clock.advance(0.02);
    settle();
    EXPECT_TRUE(c.badges.empty());
    EXPECT_FALSE(last);
}

TEST_F(MonitorRackTest, MonitorWithoutScreenKeepsItsNumber)
{
    c.refresh();
    std::vector<Monitor> ordered;
    for (const MonitorRack::Tile& t : MonitorRack::tiles(c.screens)) ordered.push_back(t.monitor);
    ASSERT_EQ(ordered.size(), 3u);
    // The middle display (the laptop) loses its screen after the list was built.
    ASSERT_EQ(ordered[1].id, 1u);
    sim.displays[0].hasScreen = false;
    c.identify(ordered);
    EXPECT_EQ(badgeNumbers(c), (std::vector<int>{1, 3}));
    clock.advance(3);
    EXPECT_TRUE(c.badges.empty());
}

} // namespace
