// The panel moved between offscreen screens of different device pixel ratios (the screen
// list tests/CMakeLists.txt gives the platform for this test); skips without them.

#include "PanelRatioCheck.h"
#include "SimFixture.h"

#include <QCoreApplication>
#include <QScreen>
#include <QWindow>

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

    Control c{Defaults::suite(QStringLiteral("Quorvel.RatioChange.") + QUuid::createUuid().toString(QUuid::WithoutBraces))};
};

TEST_F(RatioChangeTest, KeptDrawingsFollowTheScreensRatio)
{
    if (!screensOfDifferentRatios()) GTEST_SKIP() << "needs screens of different device pixel ratios";
    checkKeptDrawingsFollowTheRatio(c, place, settle);
}

} // namespace
