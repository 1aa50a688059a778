// The stepped slider, its drawn rail and the reset arrow: what a drag or an assistive
// step writes, where the rail draws its parts, and when the reset arrow can be clicked.

#include "panel/DefaultSlider.h"
#include "panel/Rail.h"
#include "panel/ResetIcon.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

// A value the slider reads and writes, with every write kept.
struct Held {
    double value = 0;
    std::vector<double> writes;

    DefaultSlider::Value binding()
    {
        return {[this]() { return value; },
                [this](double v) {
                    writes.push_back(v);
                    value = v;
                }};
    }
};

TEST(DefaultSliderTest, ProposedValuesAreSteppedClampedAndWrittenOnlyWhenTheyChange)
{
    struct Case {
        double step;
        Limit bounds;
        double current;
        double proposed;
        std::optional<double> written;
    };
    const Case cases[] = {
        {1, {-80, 80}, 0, 2.5, 3},
        {1, {-80, 80}, 0, -2.5, -3},
        {1, {-80, 80}, 0, 2.49, 2},
        {0.01, {0, 2}, 1, 1.234, 1.23},
        {1, {0, 100.5}, 0, 100.5, 100.5}, // rounds to 101, written as the upper bound
        {1, {-80, 80}, 0, -95, -80},
        {1, {-80, 80}, 3, 3.4, std::nullopt}, // same step: no write at all
        {1, {-80, 80}, 3, 2.6, std::nullopt},
        {0.01, {0, 2}, 1, 1.004, std::nullopt},
        {1, {0, 100}, 100, 140, std::nullopt}, // already at the bound it clamps to
    };
    for (const Case& k : cases) {
        Held held{k.current, {}};
        DefaultSlider slider(held.binding(), k.bounds, 0, k.step, QStringLiteral("대비"));
        slider.propose(k.proposed);
        SCOPED_TRACE(testing::Message() << "step " << k.step << " from " << k.current << " propose " << k.proposed);
        if (k.written) {
            ASSERT_EQ(held.writes.size(), 1u);
            EXPECT_DOUBLE_EQ(held.writes[0], *k.written);
        } else {
            EXPECT_TRUE(held.writes.empty());
        }
    }
}

TEST(DefaultSliderTest, AssistiveStepsMoveByOneStepClampedAndAlwaysWrite)
{
    Held held{80, {}};
    DefaultSlider slider(held.binding(), {-80, 80}, 0, 1, QStringLiteral("감마"));
    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(&slider);
    ASSERT_NE(access, nullptr);
    EXPECT_EQ(access->role(), QAccessible::Slider);
    EXPECT_EQ(access->text(QAccessible::Name), QStringLiteral("감마"));
    QAccessibleActionInterface* actions = access->actionInterface();
    ASSERT_NE(actions, nullptr);

    actions->doAction(QAccessibleActionInterface::increaseAction());
    EXPECT_EQ(held.writes, std::vector<double>{80}) << "the upper limit is written again";

    held = {-80, {}};
    actions->doAction(QAccessibleActionInterface::decreaseAction());
    EXPECT_EQ(held.writes, std::vector<double>{-80});

    held = {2.5, {}};
    actions->doAction(QAccessibleActionInterface::increaseAction());
    EXPECT_EQ(held.writes, std::vector<double>{3.5}) << "a step is not rounded";
}

TEST(DefaultSliderTest, DraggingWritesOncePerStepAndReachesBothEnds)
{
    Held held{0, {}};
    DefaultSlider slider(held.binding(), {-80, 80}, 0, 1, QStringLiteral("감마"));
    slider.resize(174, DefaultSlider::sliderHeight); // 160 points of travel: one per step
    const int y = DefaultSlider::sliderHeight / 2;

    // Taking the thumb where it is writes nothing; moving by less than a step neither.
    QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(87, y));
    QTest::mouseMove(&slider, QPoint(87, y));
    EXPECT_TRUE(held.writes.empty());

    QTest::mouseMove(&slider, QPoint(117, y));
    QTest::mouseMove(&slider, QPoint(117, y));
    EXPECT_EQ(held.writes, std::vector<double>{30});
    EXPECT_DOUBLE_EQ(slider.rail()->fraction(), 110.0 / 160);

    QTest::mouseMove(&slider, QPoint(400, y));
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(400, y));
    EXPECT_EQ(held.writes, (std::vector<double>{30, 80}));

    // A press on the track away from the thumb moves the value there at once.
    QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(0, y));
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(0, y));
    EXPECT_EQ(held.writes.back(), -80);
}

TEST(RailTest, PaletteAndTrackHeightFollowTheName)
{
    const QColor red(255, 69, 58), green(48, 209, 88), blue(10, 132, 255);
    auto faded = [](QColor c) {
        c.setAlphaF(0.55f);
        return c;
    };
    const QColor grey = QColor::fromRgbF(0.46f, 0.46f, 0.46f);
    struct Case {
        QString name;
        QList<QColor> palette;
        qreal height;
    };
    const Case cases[] = {
        {QStringLiteral("감마 · R"), {red, faded(red)}, 4},
        {QStringLiteral("게인 · G"), {green, faded(green)}, 4},
        {QStringLiteral("리프트 · B"), {blue, faded(blue)}, 4},
        {QStringLiteral("감마 · X"), {blue, faded(blue)}, 4},
        {QStringLiteral("감마R"), {grey, grey}, 4}, // no " · ": not a channel row
        {QStringLiteral("채도"), {grey, grey}, 4},
        {QStringLiteral("대비"), {grey, grey}, 4},
        {QStringLiteral("밝기"), {grey, grey}, 4},
        {QStringLiteral("색온도"), {blue, Qt::white, QColor(255, 159, 10)}, 6},
        {QStringLiteral("틴트"), {green, Qt::white, QColor::fromRgbF(1.0f, 0.1f, 0.78f)}, 6},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name.toStdString());
        EXPECT_EQ(Rail::palette(k.name), k.palette);
        EXPECT_EQ(Rail::trackHeight(k.name), k.height);
    }
}

TEST(RailTest, ThumbAndFillArePinnedToTheEndsButTheTickIsNot)
{
    const QSizeF size(174, 21); // travel 160
    const Rail::Geometry inside = Rail::geometry(QStringLiteral("밝기"), 0.25, 1, size);
    EXPECT_DOUBLE_EQ(inside.thumb.center().x(), 7 + 40);
    EXPECT_DOUBLE_EQ(inside.fill.right(), 7 + 40) << "the fill ends under the thumb's centre";
    EXPECT_DOUBLE_EQ(inside.tick.left(), 6 + 160);
    EXPECT_GT(inside.tick.top(), inside.track.bottom()) << "the tick sits below the track";

    const Rail::Geometry over = Rail::geometry(QStringLiteral("밝기"), 1.4, 1.4, size);
    EXPECT_DOUBLE_EQ(over.thumb.right(), 174);
    EXPECT_DOUBLE_EQ(over.fill.width(), 167);
    EXPECT_DOUBLE_EQ(over.tick.left(), 6 + 160 * 1.4);

    const Rail::Geometry under = Rail::geometry(QStringLiteral("밝기"), -0.5, -0.5, size);
    EXPECT_DOUBLE_EQ(under.thumb.left(), 0);
    EXPECT_DOUBLE_EQ(under.fill.width(), 7);
    EXPECT_DOUBLE_EQ(under.tick.left(), 6 - 80);

    EXPECT_TRUE(Rail::geometry(QStringLiteral("대비"), 0.5, 0.5, size).fill.isEmpty()) << "only brightness fills";
    EXPECT_EQ(Rail::travel(15), 1);
    EXPECT_EQ(Rail::travel(10), 1);
    EXPECT_EQ(Rail::travel(16), 2);
}

// A rail draws its track once and the stretch around its thumb once per place, and copies
// them at later steps. Whatever the kind of track, the width, the place, and whether the
// place is drawn for the first time, copied, or drawn again after it was let go, the
// shown rail is the whole rail drawn anew, pixel for pixel. The suite runs this at device
// pixel ratio 2 as well.
TEST(RailTest, EveryThumbPlaceLooksAsTheWholeRailDrawnAnew)
{
    const QColor page = QColor::fromRgbF(0.12f, 0.12f, 0.12f);
    QWidget holder;
    QPalette colours = holder.palette();
    colours.setColor(QPalette::Window, page);
    holder.setPalette(colours);
    holder.resize(300, 40);
    struct Case {
        QString name;
        int steps; // the values of the row's range
    };
    const Case cases[] = {{QStringLiteral("밝기"), 85}, {QStringLiteral("색온도"), 200}, {QStringLiteral("틴트"), 60},
                          {QStringLiteral("감마 · R"), 160}, {QStringLiteral("대비"), 160}};
    int compared = 0;
    for (const Case& k : cases) {
        for (int width : {150, 211}) {
            Rail rail(k.name, 0.5, 0.5, &holder);
            rail.setGeometry(37, 5, width, DefaultSlider::sliderHeight); // away from the window's origin
            const qreal ratio = holder.devicePixelRatioF();
            std::vector<int> places;
            for (int v = 0; v <= k.steps; ++v) places.push_back(v);
            for (int v = k.steps; v >= 0; v -= 7) places.push_back(v); // kept places, and some let go
            int differing = 0;
            for (int v : places) {
                const double fraction = double(v) / k.steps;
                rail.setFraction(fraction);
                const QImage shown = holder.grab(QRect(rail.pos(), rail.size())).toImage().convertToFormat(QImage::Format_RGB32);
                QImage drawn(rail.size() * ratio, QImage::Format_RGB32);
                drawn.setDevicePixelRatio(ratio);
                QPainter p(&drawn);
                Rail::paintWhole(p, k.name, fraction, 0.5, QSizeF(rail.size()), page);
                p.end();
                ASSERT_EQ(shown.size(), drawn.size());
                differing += shown != drawn;
                ++compared;
            }
            EXPECT_EQ(differing, 0) << k.name.toStdString() << ", " << width << " wide: places that look otherwise";
        }
    }
    EXPECT_GT(compared, 1000);
}

TEST(ResetIconTest, ClickableOnlyAwayFromTheDefaultAndRunsResetOncePerClick)
{
    int resets = 0;
    ResetIcon icon(QStringLiteral("대비"), true, [&]() { ++resets; });
    EXPECT_EQ(icon.toolTip(), QStringLiteral("대비 초기화"));
    EXPECT_EQ(icon.accessibleName(), QStringLiteral("대비 초기화"));
    EXPECT_EQ(icon.size(), QSize(20, 20));

    QTest::mouseClick(&icon, Qt::LeftButton);
    EXPECT_FALSE(icon.isEnabled());
    EXPECT_EQ(resets, 0);

    icon.setDefault(false);
    QTest::mouseClick(&icon, Qt::LeftButton);
    QTest::mouseClick(&icon, Qt::LeftButton, {}, QPoint(1, 1)); // the corner is part of the hit area
    EXPECT_EQ(resets, 2);
}

} // namespace
