// What a slider step draws again in the panel shown on the fixture's server (the same
// program runs at ratio 1, 2 and with screens of different ratios): only the rail and the
// value of the changed row; and the panel moved between screens of different ratios makes
// its kept drawings again at the new ratio.

#include "PanelRatioCheck.h"
#include "SliderDrag.h"
#include "X11PlatformTest.h"

#include "core/Control.h"
#include "panel/AdjustmentRow.h"
#include "panel/DefaultSlider.h"
#include "panel/PanelRoot.h"

#include <QApplication>
#include <QScreen>
#include <QTest>

namespace {

class X11PanelPaintTest : public X11PlatformTest {
protected:
    void TearDown() override
    {
        if (c) c->restoreAll();
        c.reset();
        X11PlatformTest::TearDown();
    }
    // Shows the window on the screen (its top left corner 40 points in) and waits until Qt
    // has it there at the screen's ratio.
    void place(QWidget& w, QScreen* screen)
    {
        w.move(screen->geometry().topLeft() + QPoint(40, 40));
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        ASSERT_TRUE(waitUntil([&] {
            QCoreApplication::processEvents();
            return w.screen() == screen && w.devicePixelRatioF() == screen->devicePixelRatio();
        })) << "the window did not reach " << screen->name().toStdString();
        settle();
    }
    std::unique_ptr<Control> c;
};

TEST_F(X11PanelPaintTest, AStepPaintsOnlyTheRailAndTheValue)
{
    c = makeControl();
    PanelRoot root(*c);
    root.resize(356, 900);
    place(root, QGuiApplication::primaryScreen());
    if (HasFatalFailure()) return;
    AdjustmentRow* row = nullptr;
    for (AdjustmentRow* r : root.findChildren<AdjustmentRow*>())
        if (r->index() == 0) row = r;
    ASSERT_NE(row, nullptr);
    DefaultSlider* slider = row->slider();
    const int middle = slider->width() / 2;
    sendMouse(slider, QEvent::MouseButtonPress, middle, Qt::LeftButton);
    settle();

    PaintCounter counter;
    qApp->installEventFilter(&counter);
    int steps = 0;
    double last = c->p->at(0);
    for (int x = middle - 1; x > middle - 40 && steps < 4; --x) {
        sendMouse(slider, QEvent::MouseMove, x, Qt::LeftButton);
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        if (c->p->at(0) != last) ++steps;
        last = c->p->at(0);
    }
    qApp->removeEventFilter(&counter);
    sendMouse(slider, QEvent::MouseButtonRelease, middle - 40, Qt::NoButton);
    settle();

    ASSERT_EQ(steps, 4);
    const std::map<std::string, int> expected{{"Rail/", steps}, {"QPushButton/", steps}};
    EXPECT_EQ(counter.byKind(), expected) << "at ratio " << root.devicePixelRatioF();
}

TEST_F(X11PanelPaintTest, KeptDrawingsFollowTheScreensRatio)
{
    if (!screensOfDifferentRatios()) GTEST_SKIP() << "needs screens of different device pixel ratios";
    c = makeControl();
    checkKeptDrawingsFollowTheRatio(*c, [this](QWidget& w, QScreen* s) { place(w, s); }, [this] { settle(); });
}

} // namespace
