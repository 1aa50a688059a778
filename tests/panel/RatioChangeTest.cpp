// The panel moved between screens of different device pixel ratios: the drawings its
// widgets keep (the rails' tracks and thumb stretches, the value buttons' looks, the
// product icon) are made again at the new ratio, so after slider steps on every screen
// the panel looks exactly as a panel built on that screen. It needs screens of different
// ratios (the offscreen platform's screen list, see tests/CMakeLists.txt) and skips
// without them.

#include "SimFixture.h"
#include "core/Control.h"
#include "panel/AdjustmentRow.h"
#include "panel/DefaultSlider.h"
#include "panel/PanelRoot.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QWindow>

#include <map>
#include <set>

namespace {

class RatioChangeTest : public SimTest {
protected:
    RatioChangeTest()
    {
        sim.loadDefaultScene();
        c.refresh();
    }

    static void settle()
    {
        for (int i = 0; i < 2; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    static void place(QWidget& root, QScreen* screen)
    {
        root.winId();
        root.windowHandle()->setScreen(screen);
        root.show();
        settle();
    }

    static std::map<int, AdjustmentRow*> rows(const PanelRoot& root)
    {
        std::map<int, AdjustmentRow*> found;
        for (AdjustmentRow* r : root.findChildren<AdjustmentRow*>()) found[r->index()] = r;
        return found;
    }

    static void send(DefaultSlider* slider, QEvent::Type type, int x, Qt::MouseButtons buttons)
    {
        const QPointF at(x, slider->height() / 2.0);
        QMouseEvent e(type, at, slider->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(slider, &e);
    }

    // A drag of the row's thumb from `from` to `to` and back to `back`, one pixel a step.
    static void drag(AdjustmentRow* row, int from, int to, int back)
    {
        DefaultSlider* slider = row->slider();
        send(slider, QEvent::MouseButtonPress, from, Qt::LeftButton);
        settle();
        for (int x = from; x != to; x += to > from ? 1 : -1) {
            send(slider, QEvent::MouseMove, x, Qt::LeftButton);
            settle();
        }
        for (int x = to; x != back; x += back > to ? 1 : -1) {
            send(slider, QEvent::MouseMove, x, Qt::LeftButton);
            settle();
        }
        send(slider, QEvent::MouseButtonRelease, back, Qt::NoButton);
        settle();
    }

    Control c{Defaults::suite(QStringLiteral("Quorvel.RatioChange.") + QUuid::createUuid().toString(QUuid::WithoutBraces))};
};

TEST_F(RatioChangeTest, KeptDrawingsFollowTheScreensRatio)
{
    std::vector<QScreen*> order;
    std::set<qreal> ratios;
    for (QScreen* s : QGuiApplication::screens()) {
        order.push_back(s);
        ratios.insert(s->devicePixelRatio());
    }
    if (ratios.size() < 2) GTEST_SKIP() << "needs screens of different device pixel ratios";
    // Back to the first screen as well: what was kept there before must not come back stale.
    order.push_back(order.front());
    order.push_back(order[1]);

    PanelRoot root(c);
    root.resize(356, 1100);
    place(root, order.front());
    for (std::size_t i = 0; i < order.size(); ++i) {
        QScreen* screen = order[i];
        if (i > 0) place(root, screen);
        ASSERT_EQ(root.devicePixelRatioF(), screen->devicePixelRatio()) << screen->name().toStdString();
        // Steps on the brightness row and a channel row: both ends of each drag were drawn
        // (and kept) at the screen before as well.
        std::map<int, AdjustmentRow*> moved = rows(root);
        for (int index : {0, 9}) {
            const int middle = moved[index]->slider()->width() / 2;
            drag(moved[index], middle, middle - 6 - int(i), middle - 3);
        }
        root.setFocus();
        settle();

        // Built inside a window already on the screen, so it starts at the screen's ratio.
        QWidget host;
        host.resize(root.size());
        place(host, screen);
        PanelRoot fresh(c, &host);
        fresh.resize(root.size());
        fresh.show();
        settle();
        ASSERT_EQ(fresh.devicePixelRatioF(), screen->devicePixelRatio());
        fresh.setFocus();
        settle();
        const QImage shown = root.grab().toImage();
        const QImage expected = fresh.grab().toImage();
        ASSERT_EQ(shown.size(), expected.size()) << screen->name().toStdString();
        int differing = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) differing += shown.pixel(x, y) != expected.pixel(x, y);
        EXPECT_EQ(differing, 0) << "on " << screen->name().toStdString() << " at ratio " << screen->devicePixelRatio()
                                << " after " << i << " moves";
    }
}

} // namespace
