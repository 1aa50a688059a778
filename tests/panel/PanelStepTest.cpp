// One slider step in the shown panel: the drag's undo entry comes from the slider's own
// events, and only the rail and the value text of the row that changed are drawn again.

#include "ShownImage.h"
#include "SimFixture.h"
#include "SliderDrag.h"
#include "core/Control.h"
#include "panel/AdjustmentRow.h"
#include "panel/DefaultSlider.h"
#include "panel/MonitorRack.h"
#include "panel/PanelRoot.h"
#include "panel/Rail.h"
#include "panel/ResetIcon.h"
#include "panel/ValueButton.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QScreen>
#include <QPushButton>
#include <QTest>

#include <cmath>
#include <functional>
#include <map>

namespace {

class PanelStepTest : public SimTest {
protected:
    PanelStepTest()
    {
        sim.loadDefaultScene();
        c.refresh();
    }
    Control c{Defaults::suite(QStringLiteral("Quorvel.PanelStepTest.") + QUuid::createUuid().toString(QUuid::WithoutBraces))};
};

// Moves a held brightness thumb left from the slider's middle, one pixel at a time with the
// event loop run after each move, until `wanted` steps changed the value; counts the paints
// meanwhile. Returns the steps made.
int dragLeftward(const Control& c, DefaultSlider* slider, int wanted, PaintCounter& counter)
{
    qApp->installEventFilter(&counter);
    double last = c.p->at(0);
    int steps = 0;
    for (int x = slider->width() / 2 - 1; x > 10 && steps < wanted; --x) {
        sendMouse(slider, QEvent::MouseMove, x, Qt::LeftButton);
        QCoreApplication::processEvents();
        if (c.p->at(0) != last) ++steps;
        last = c.p->at(0);
    }
    qApp->removeEventFilter(&counter);
    return steps;
}

TEST_F(PanelStepTest, DragStepsAskNothingOfTheWindowSystemAndRedrawOnlyTheirRow)
{
    PanelRoot root(c);
    root.resize(340, 900);
    root.show();
    QCoreApplication::processEvents();
    std::map<int, AdjustmentRow*> rows;
    for (AdjustmentRow* r : root.findChildren<AdjustmentRow*>()) rows[r->index()] = r;
    ASSERT_EQ(rows.size(), 17u);
    DefaultSlider* slider = rows[0]->slider();
    ASSERT_GT(slider->width(), 40);

    const std::size_t entries = c.history->size();
    sim.mouseButtons = 0; // the window system would say no button is down, had it been asked
    sim.buttonQueries = 0;
    sendMouse(slider, QEvent::MouseButtonPress, slider->width() / 2, Qt::LeftButton);
    QCoreApplication::processEvents();

    PaintCounter counter;
    const int steps = dragLeftward(c, slider, 5, counter);
    sendMouse(slider, QEvent::MouseButtonRelease, 11, Qt::NoButton);
    QCoreApplication::processEvents();

    ASSERT_EQ(steps, 5);
    EXPECT_EQ(c.history->size(), entries + 1) << "one drag, one undo entry";
    EXPECT_EQ(sim.buttonQueries, 0);
    EXPECT_GT(counter.paints[slider->rail()], 0) << "the dragged row shows its value";
    for (const auto& [index, row] : rows) {
        if (index == 0) continue;
        EXPECT_EQ(counter.paints[row->resetIcon()] + counter.paints[row->valueButton()] + counter.paints[row->slider()->rail()], 0)
            << "row " << index << " was drawn again";
    }
    const QList<MonitorRack*> racks = root.findChildren<MonitorRack*>();
    ASSERT_EQ(racks.size(), 1);
    int rackPaints = counter.paints[racks.front()];
    for (QAbstractButton* tile : racks.front()->findChildren<QAbstractButton*>()) rackPaints += counter.paints[tile];
    EXPECT_EQ(rackPaints, 0) << "the display tiles were drawn again";
}

// Paints per step, by widget: a step of a row that stays off its standard changes the
// thumb's place and the value text, so the rail and the value button are drawn, once each,
// and no other widget: not the row, the slider, nor any of the widgets the row sits in.
TEST_F(PanelStepTest, AStepPaintsOnlyTheRailAndTheValue)
{
    PanelRoot root(c);
    root.resize(356, 900);
    root.show();
    QCoreApplication::processEvents();
    AdjustmentRow* row = nullptr;
    for (AdjustmentRow* r : root.findChildren<AdjustmentRow*>())
        if (r->index() == 0) row = r;
    ASSERT_NE(row, nullptr);
    DefaultSlider* slider = row->slider();
    ASSERT_GT(slider->width(), 40);
    sendMouse(slider, QEvent::MouseButtonPress, slider->width() / 2, Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_FALSE(row->atStandard());

    PaintCounter counter;
    const int steps = dragLeftward(c, slider, 4, counter);
    const Rail* rail = slider->rail();
    const QRectF thumb = Rail::geometry(rail->name(), rail->fraction(), rail->center(), QSizeF(rail->size())).thumb;
    sendMouse(slider, QEvent::MouseButtonRelease, 11, Qt::NoButton);
    QCoreApplication::processEvents();

    ASSERT_EQ(steps, 4);
    const std::map<std::string, int> expected{{"Rail/", steps}, {"QPushButton/", steps}};
    EXPECT_EQ(counter.byKind(), expected);
    EXPECT_EQ(counter.paints[slider->rail()], steps);
    EXPECT_EQ(counter.paints[row->valueButton()], steps);
    // Of the rail, only the stretch around the thumb's old and new places.
    EXPECT_LT(counter.widest[rail].width(), rail->width() / 3);
    EXPECT_TRUE(QRectF(counter.last[rail]).contains(thumb)) << "the thumb's new place is drawn";
}

// What the rails show after steps that repainted parts of them is what a whole new drawing
// shows, on every kind of track (the gradients of tint and the channel rows included).
TEST_F(PanelStepTest, StepsThatRepaintPartsOfTheRailsLeaveTheWholePanelAsDrawnAnew)
{
    PanelRoot root(c);
    root.resize(356, 1100);
    root.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&root));
    QCoreApplication::processEvents();
    std::map<int, AdjustmentRow*> rows;
    for (AdjustmentRow* r : root.findChildren<AdjustmentRow*>()) rows[r->index()] = r;
    for (int index : {0, 13, 6, 9}) {
        DefaultSlider* slider = rows[index]->slider();
        const int from = slider->width() / 2 + 3;
        sendMouse(slider, QEvent::MouseButtonPress, from, Qt::LeftButton);
        for (int x = from; x > slider->width() / 3; --x) {
            sendMouse(slider, QEvent::MouseMove, x, Qt::LeftButton);
            QCoreApplication::processEvents();
        }
        sendMouse(slider, QEvent::MouseButtonRelease, slider->width() / 3, Qt::NoButton);
        QCoreApplication::processEvents();
        ASSERT_FALSE(rows[index]->atStandard());
    }
    // What the backing store holds after the steps against the whole panel drawn anew, both
    // in device pixels.
    const QImage shown = shownImage(root);
    const QImage drawn = root.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), drawn.size());
    const PixelDifference difference = pixelDifference(shown, drawn);
    EXPECT_EQ(difference.count, 0) << difference.text() << " at ratio " << root.devicePixelRatioF();
}

// The value button copies the look it drew for its text and state, and takes the state of
// its last paint again while no event came: a press, a check or a default mark the program
// gives it comes with no event, and must still show at the next paint.
TEST_F(PanelStepTest, TheValueButtonShowsStatesGivenWithoutAnEvent)
{
    QWidget window; // the window gets the update requests, the button its paints only
    window.resize(60, 40);
    ValueButton button(&window);
    button.setCheckable(true);
    button.setStyleSheet(QStringLiteral("QPushButton { border: none; background: #202020; }"
                                        "QPushButton:pressed { background: #ff0000; }"
                                        "QPushButton:checked { background: #00ff00; }"
                                        "QPushButton:default { background: #0000ff; }"));
    button.setText(QStringLiteral("+3"));
    button.setGeometry(10, 10, 40, 20);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const auto shown = [&] {
        QCoreApplication::processEvents();
        const QImage image = window.screen()->grabWindow(window.winId()).toImage();
        const int at = int(12 * image.devicePixelRatio()); // inside the button
        return QColor(image.pixel(at, at));
    };
    ASSERT_EQ(shown(), QColor(0x20, 0x20, 0x20));
    const std::vector<std::pair<std::function<void(bool)>, QColor>> states{
        {[&](bool on) { button.setDown(on); }, QColor(0xff, 0, 0)},
        {[&](bool on) { button.setChecked(on); }, QColor(0, 0xff, 0)},
        {[&](bool on) { button.setDefault(on); }, QColor(0, 0, 0xff)},
    };
    for (const auto& state : states) {
        const QColor& colour = state.second;
        state.first(true);
        button.setText(QStringLiteral("+4")); // a step's new text, drawn in the new state
        EXPECT_EQ(shown(), colour) << colour.name().toStdString();
        state.first(false);
        button.setText(QStringLiteral("+3"));
        EXPECT_EQ(shown(), QColor(0x20, 0x20, 0x20)) << colour.name().toStdString();
    }
}

} // namespace
