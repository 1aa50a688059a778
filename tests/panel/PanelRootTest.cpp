// The panel root: the main page lives on under the preferences, and the preferences page
// is built afresh on every opening, so it keeps nothing of an earlier visit.

#include "SimFixture.h"
#include "core/Control.h"
#include "panel/PanelRoot.h"

#include <QCoreApplication>
#include <QPointer>

namespace {

class PanelRootTest : public SimTest {
protected:
    // The coalesced re-read and any deferred deletion.
    static void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST_F(PanelRootTest, PreferencesExistOnlyWhileShownAndStartAfreshEachTime)
{
    sim.loadDefaultScene();
    Control c(Defaults::suite(QStringLiteral("Quorvel.Root.") + QUuid::createUuid().toString(QUuid::WithoutBraces)));
    PanelRoot root(c);
    QPointer<QWidget> mainPage = root.mainLayer();
    EXPECT_EQ(root.preferencesLayer(), nullptr);

    c.showPreferences();
    settle();
    QPointer<QWidget> first = root.preferencesLayer();
    ASSERT_TRUE(first);
    EXPECT_TRUE(mainPage->isHidden());

    c.closePreferences();
    settle();
    EXPECT_FALSE(first) << "the closed page is dropped";
    EXPECT_EQ(root.preferencesLayer(), nullptr);
    EXPECT_FALSE(mainPage->isHidden());

    c.showPreferences();
    settle();
    ASSERT_TRUE(root.preferencesLayer());
    EXPECT_EQ(root.mainLayer(), mainPage.data()) << "the main page lived on";
}

} // namespace
