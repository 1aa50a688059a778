// The arrangement editor: canvas geometry, the tile gesture (click, drag and save), the
// inert display of a running split, and the display list.

#include "DarkPage.h"
#include "SimFixture.h"
#include "core/Control.h"
#include "placement/ArrangeView.h"
#include "placement/Layout.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <cmath>

namespace {

// Checks the mapping from desktop frames to canvas tiles, then drives a real view with synthetic
// mouse events against the simulated desktop. The view tests build a view on the fixture's
// Control, call show() to find the canvas, and aim gestures at tile centres computed with the same
// canvasGeometry. A drag past the click threshold runs through the model into a system
// transaction, so the tests compare the model, the control's selection and the recorded
// transactions. Confirmation is off in the fixture, so saves complete without a question.
TEST(ArrangeCanvasGeometry, ScalesAndCentresTheArrangement)
{
    // Two 1920 × 1080 displays side by side on a 300-point canvas.
    const Arrangement pair{{1, Rect(0, 0, 1920, 1080)}, {2, Rect(1920, 0, 1920, 1080)}};
    const ArrangeView::CanvasGeometry g = ArrangeView::canvasGeometry(pair, Size{300, 210});
    // The width binds: 300 less 28 points of margin leaves 272 for 3840 desktop points, a smaller
    // scale than 176 / 1080 for the height.
    EXPECT_NEAR(g.scale, 272.0 / 3840, 1e-12);
    ASSERT_EQ(g.tiles.size(), 2u);
    for (const auto& [id, tile] : g.tiles) {
        // A tile is 4 points smaller than its scaled frame: 1920 × 272 / 3840 is 136, less 4 gives
        // 132, and the height goes from 76.5 to 72.5.
        EXPECT_NEAR(tile.width(), 132, 1e-9) << id;
        EXPECT_NEAR(tile.height(), 72.5, 1e-9) << id;
    }
    EXPECT_NEAR(g.tiles.at(1).center().x(), 82, 1e-9);
    EXPECT_NEAR(g.tiles.at(2).center().x(), 218, 1e-9);
    EXPECT_NEAR(g.tiles.at(1).center().y(), 105, 1e-9);

    // A tall arrangement is bound by the height; a tiny display still gets 8 × 8.
    const Arrangement tall{{1, Rect(0, 0, 1000, 2000)}, {2, Rect(1000, 0, 2, 2)}};
    const ArrangeView::CanvasGeometry t = ArrangeView::canvasGeometry(tall, Size{300, 210});
    // The height leaves 210 - 34 = 176 points for 2000, while the width would allow 272 / 1002.
    EXPECT_NEAR(t.scale, 176.0 / 2000, 1e-12);
    EXPECT_EQ(t.tiles.at(2).size(), QSizeF(8, 8));

    // No frames: scale 1 and no tiles.
    const ArrangeView::CanvasGeometry none = ArrangeView::canvasGeometry({}, Size{300, 210});
    EXPECT_EQ(none.scale, 1);
    EXPECT_TRUE(none.tiles.empty());

    // No room inside the margins: no scale and no tiles.
    const struct {
        Arrangement frames;
        Size canvas;
    } degenerate[] = {
        {pair, Size{20, 20}},
        {pair, Size{28, 210}},
        {pair, Size{300, 30}},
    };
    // The margins take 28 points of width and 34 of height, so a width of 28 leaves exactly zero
    // and a height of 30 leaves less than zero.
    for (const auto& k : degenerate) {
        const ArrangeView::CanvasGeometry g = ArrangeView::canvasGeometry(k.frames, k.canvas);
        EXPECT_EQ(g.scale, 0) << k.canvas.width;
        EXPECT_TRUE(g.tiles.empty()) << k.canvas.width;
    }
}

// A view whose split hides a given display.
class SplitArrangeView : public ArrangeView {
public:
    SplitArrangeView(Control& c, DisplayID hidden) : ArrangeView(c), hidden_(hidden) {}

protected:
    std::optional<DisplayID> inactive() const override { return hidden_; }

private:
    DisplayID hidden_;
};

// Each test gets a fresh default scene. The canvas belongs to the view under test and is set by
// show(), so centreOf(), send() and drag() need that call first.
class ArrangeViewTest : public SimTest {
protected:
    ArrangeViewTest()
    {
        sim.loadDefaultScene();
        c.refresh();
        c.confirmChanges = false;
    }

    static void settle() { QCoreApplication::processEvents(); }

    void show(ArrangeView& view)
    {
        darkPage(view);
        view.resize(324, 520);
        view.show();
        settle();
        canvas = view.findChild<QWidget*>(QStringLiteral("ArrangeCanvas"));
        ASSERT_TRUE(canvas);
    }
    QPointF centreOf(const ArrangeView& view, DisplayID id) const
    {
        // Uses the current frames and canvas size, so a centre taken before a save may be stale
        // afterwards.
        return ArrangeView::canvasGeometry(view.model().frames, Size{double(canvas->width()), double(canvas->height())})
            .tiles.at(id)
            .center();
    }
    void send(QEvent::Type type, QPointF at, Qt::MouseButtons buttons)
    {
        // `buttons` is the state after the event, which is why a release passes NoButton while the
        // button that changed is still LeftButton.
        QMouseEvent e(type, at, canvas->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(canvas, &e);
    }
    // Presses at `from`, moves by `by` and releases there.
    void drag(QPointF from, QPointF by)
    {
        send(QEvent::MouseButtonPress, from, Qt::LeftButton);
        send(QEvent::MouseMove, from + by / 2, Qt::LeftButton);
        send(QEvent::MouseMove, from + by, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, from + by, Qt::NoButton);
        settle();
    }
    static QString labelText(const ArrangeView& view, DisplayID id, const char* which)
    {
        auto* row = view.findChild<QAbstractButton*>(QStringLiteral("row-") + QString::number(id));
        // A missing row fails the text comparison instead of dereferencing null.
        if (!row) return QStringLiteral("<no row>");
        return row->findChild<QLabel*>(QString::fromLatin1(which))->text();
    }

    // The random suite name keeps settings stored by one test from reaching another.
    Control c{Defaults::suite(QStringLiteral("Quorvel.PanelTest.") + QUuid::createUuid().toString(QUuid::WithoutBraces))};
    QWidget* canvas = nullptr;
};

TEST_F(ArrangeViewTest, ShortDragOnlyFocusesAndSelects)
{
    c.select(1);
    ArrangeView view(c);
    show(view);
    EXPECT_EQ(view.model().focus.get(), 1u) << "the selected display starts focused";
    const Arrangement before = view.model().frames;
    const std::size_t transactions = sim.transactions.size();

    drag(centreOf(view, 3).toPoint(), QPointF(0, 0));
    EXPECT_EQ(c.selected.get(), 3u);
    EXPECT_EQ(view.model().focus.get(), 3u);

    drag(centreOf(view, 2).toPoint(), QPointF(0, 2)); // exactly 2 points
    EXPECT_EQ(c.selected.get(), 2u);
    EXPECT_EQ(view.model().focus.get(), 2u);
    EXPECT_EQ(view.model().drag.get(), Size{});
    EXPECT_EQ(view.model().frames.get(), before);
    EXPECT_EQ(sim.transactions.size(), transactions) << "nothing was committed";
}

TEST_F(ArrangeViewTest, DragWithoutAScaleMovesNothing)
{
    ArrangeView view(c);
    show(view);
    const Arrangement before = view.model().frames;
    const std::size_t transactions = sim.transactions.size();
    // The 40-point travel is well past the click threshold, so the scale is what stops the move.
    // Zero is what canvasGeometry gives for a canvas without room, and NaN would slip past a plain
    // `scale <= 0` check because comparisons with it are false.
    for (double scale : {0.0, -0.5, std::nan("")}) view.dragEnded(2, Size{0, 40}, scale);
    settle();
    EXPECT_EQ(view.model().frames.get(), before);
    EXPECT_EQ(sim.transactions.size(), transactions);
}

TEST_F(ArrangeViewTest, LongDragMovesByTranslationOverScaleAndSaves)
{
    c.select(1);
    ArrangeView view(c);
    show(view);
    // Taken before the gesture, because the save changes the frames and the scale depends on them.
    const double scale =
        ArrangeView::canvasGeometry(view.model().frames, Size{double(canvas->width()), double(canvas->height())}).scale;

    // The wide display goes 30 canvas points down, still beside the laptop.
    const QPointF from = centreOf(view, 2);
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    send(QEvent::MouseMove, from + QPointF(0, 30), Qt::LeftButton);
    EXPECT_EQ(view.model().drag.get(), (Size{0, 30})) << "the tile follows the pointer";
    EXPECT_EQ(view.model().focus.get(), 2u);
    send(QEvent::MouseButtonRelease, from + QPointF(0, 30), Qt::NoButton);
    settle();

    // Canvas points become desktop points by dividing by the scale: at 0.1, for instance, 30 would
    // become 300. The frame still shares part of the laptop's right edge, so x stays at 1512.
    const double expectedY = std::round(30 / scale);
    EXPECT_EQ(c.selected.get(), 2u);
    EXPECT_EQ(view.model().drag.get(), Size{});
    EXPECT_EQ(sim.displays[1].origin, (Point{1512, expectedY})) << "committed to the system";
    EXPECT_EQ(sim.displays[0].origin, (Point{0, 0}));
    EXPECT_EQ(view.model().info.get(), QStringLiteral("배치를 저장했습니다."));
    EXPECT_EQ(labelText(view, 2, "origin"), QStringLiteral("1512, ") + QString::number(qint64(expectedY)));
    settle();
    view.grab().save(QStringLiteral("/tmp/arrange-view.png"));
}

TEST_F(ArrangeViewTest, ListRowsShowNumbersNamesAndOrigins)
{
    ArrangeView view(c);
    show(view);
    int number = 1;
    for (const Monitor& m : c.screens.get()) {
        EXPECT_EQ(labelText(view, m.id, "title"), QString::number(number++) + QStringLiteral("   ") + m.name);
    }
    EXPECT_EQ(labelText(view, 3, "origin"), QStringLiteral("-1366, 0"));
    EXPECT_EQ(labelText(view, 1, "origin"), QStringLiteral("0, 0"));

    auto* row = view.findChild<QAbstractButton*>(QStringLiteral("row-3"));
    row->click();
    EXPECT_EQ(view.model().focus.get(), 3u);
    EXPECT_EQ(c.selected.get(), 3u);

    auto* back = view.findChild<QAbstractButton*>(QStringLiteral("back"));
    // Set to true first, so the check below can pass only if the click clears it.
    c.arranging = true;
    back->click();
    EXPECT_FALSE(c.arranging.get());
}

TEST_F(ArrangeViewTest, InactiveDisplayIsInert)
{
    c.select(2);
    SplitArrangeView view(c, 2);
    show(view);
    EXPECT_EQ(view.model().focus.get(), sim.mainDisplayID()) << "focus never rests on the hidden display";

    const std::size_t transactions = sim.transactions.size();
    const Arrangement before = view.model().frames;
    // Selecting another display first means a press that wrongly reached tile 2 would show up as a
    // changed selection.
    c.select(1);
    send(QEvent::MouseButtonPress, centreOf(view, 2), Qt::LeftButton);
    send(QEvent::MouseMove, centreOf(view, 2) + QPointF(0, 40), Qt::LeftButton);
    EXPECT_EQ(view.model().drag.get(), Size{});
    send(QEvent::MouseButtonRelease, centreOf(view, 2) + QPointF(0, 40), Qt::NoButton);
    settle();
    EXPECT_EQ(c.selected.get(), 1u);
    EXPECT_EQ(view.model().focus.get(), sim.mainDisplayID());
    EXPECT_EQ(view.model().frames.get(), before);
    EXPECT_EQ(sim.transactions.size(), transactions);

    auto* row = view.findChild<QAbstractButton*>(QStringLiteral("row-2"));
    ASSERT_TRUE(row);
    EXPECT_FALSE(row->isEnabled());
    EXPECT_EQ(labelText(view, 2, "title"), QStringLiteral("0   LG ULTRAWIDE"));
    EXPECT_EQ(labelText(view, 2, "origin"), QStringLiteral("비활성화 중"));

    std::map<QString, QString> tiles; // accessibility label -> hint
    // Widgets without an accessible name share the empty key. The count() checks come before the
    // lookups because operator[] would insert a missing label with an empty hint.
    for (QWidget* w : canvas->findChildren<QWidget*>()) tiles[w->accessibleName()] = w->accessibleDescription();
    ASSERT_TRUE(tiles.count(QStringLiteral("0번 LG ULTRAWIDE, 비활성화 중")));
    EXPECT_EQ(tiles[QStringLiteral("0번 LG ULTRAWIDE, 비활성화 중")], QStringLiteral("분할을 해제하면 다시 사용할 수 있습니다."));
    ASSERT_TRUE(tiles.count(QStringLiteral("1번 Built-in Retina Display")));
    EXPECT_EQ(tiles[QStringLiteral("1번 Built-in Retina Display")], QString());
    settle();
    view.grab().save(QStringLiteral("/tmp/arrange-inactive.png"));
}

} // namespace
