// The main page: which content it shows, when it is inert, the status line, the RGB
// section toggle and the reset-all prompt.

#include "SimFixture.h"
#include "core/Control.h"
#include "panel/Panel.h"
#include "panel/ResetPrompt.h"
#include "panel/StatusLine.h"
#include "saturation/Saturation.h"

#include <QCoreApplication>
#include <QImage>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// Drives a real Panel over a Control on the simulated default scene and checks both directions:
// values written to the controller reach the widgets, and clicks on widgets reach the controller.
// The constructor loads the scene and refreshes, so the displays are known before a test builds
// its panel. Widgets catch up when events are processed, so a test changes the controller, calls
// settle and then looks at the panel, while the controller's own values are read straight after a
// click. The Control belongs to the fixture and each panel is a local of its test, so the panel
// goes first.
class PanelTest : public SimTest {
protected:
    PanelTest()
    {
        // The member c is constructed before this body runs, so it cannot have seen this scene;
        // the refresh after loading makes it read the displays.
        sim.loadDefaultScene();
        c.refresh();
    }

    // The coalesced re-read and any deferred deletion.
    static void settle()
    {
        QCoreApplication::processEvents();
        // processEvents leaves DeferredDelete events queued when no event loop is running, so they
        // are sent by hand. It comes second because the updates above may themselves queue
        // deletions; without it a dropped widget would still be found.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    Monitor selectedMonitor() const
    {
        for (const Monitor& m : c.screens.get())
            if (m.id == c.selected) return m;
        // ASSERT macros return void and cannot be used in a function with a result, so the failure
        // is recorded here and a placeholder with id 0 is returned.
        ADD_FAILURE() << "no selected monitor";
        return Monitor(0, QString(), QString());
    }

    // The suite name carries a fresh UUID, so settings stored by one test or an earlier run do not
    // become the starting values of another.
    Control c{Defaults::suite(QStringLiteral("Quorvel.PanelTest.") + QUuid::createUuid().toString(QUuid::WithoutBraces))};
};

TEST_F(PanelTest, ShowsOneContentStateFromControl)
{
    Panel panel(c);
    panel.show();
    ASSERT_FALSE(c.screens->empty());
    ASSERT_NE(c.selected.get(), 0u);
    EXPECT_EQ(panel.content(), Panel::Content::Adjusting);
    EXPECT_FALSE(panel.statusLine()->isHidden());
    EXPECT_FALSE(panel.resetAllButton()->isHidden());
    EXPECT_EQ(panel.arrangeView(), nullptr);

    struct Case { bool arranging; bool screens; Panel::Content content; };
    // Arranging wins over missing screens: the second row empties the list and still expects the
    // editor, and only when arranging goes off in the third does the message appear. The last row
    // goes back to the ordinary page.
    for (const Case& k : {Case{true, true, Panel::Content::Arranging}, Case{true, false, Panel::Content::Arranging},
                          Case{false, false, Panel::Content::NoScreens}, Case{false, true, Panel::Content::Adjusting}}) {
        SCOPED_TRACE(testing::Message() << "arranging " << k.arranging << ", screens " << k.screens);
        // The list is emptied behind the simulator's back; the scene still holds its displays, so
        // refresh is enough to fill it again for the last row.
        if (!k.screens) c.screens = {};
        else c.refresh();
        c.arranging = k.arranging;
        settle();
        EXPECT_EQ(panel.content(), k.content);
        const bool adjusting = k.content == Panel::Content::Adjusting;
        // isVisibleTo also counts hidden ancestors up to the panel, so it holds whether the widget
        // itself or a container around it was hidden.
        EXPECT_EQ(panel.statusLine()->isVisibleTo(&panel), adjusting) << "status line only while adjusting";
        EXPECT_EQ(panel.resetAllButton()->isVisibleTo(&panel), adjusting) << "footer only while adjusting";
        EXPECT_EQ(panel.arrangeView() != nullptr, k.content == Panel::Content::Arranging);
        auto* message = panel.findChild<QLabel*>(QStringLiteral("NoScreens"));
        // The message label has to exist in each state, hidden when not needed; a row that built
        // it on demand would stop here.
        ASSERT_TRUE(message);
        EXPECT_EQ(message->isVisibleTo(&panel), k.content == Panel::Content::NoScreens);
        EXPECT_EQ(message->text(), QStringLiteral("연결된 화면이 없습니다."));
    }
}

TEST_F(PanelTest, ArrangementEditorIsBuiltAfreshOnEachEntry)
{
    Panel panel(c);
    panel.show();
    c.arranging = true;
    settle();
    // A QPointer turns null when its widget is destroyed, so the check after leaving proves the
    // editor is gone and not merely hidden or detached from the panel.
    QPointer<QWidget> first = panel.arrangeView();
    ASSERT_TRUE(first);
    c.arranging = false;
    settle();
    EXPECT_FALSE(first) << "leaving arranging drops the editor";
    c.arranging = true;
    settle();
    EXPECT_TRUE(panel.arrangeView());
}

TEST_F(PanelTest, WholePageIsInertWhileCountdownRuns)
{
    Panel panel(c);
    panel.show();
    c.seconds = 12;
    settle();
    EXPECT_FALSE(panel.page()->isEnabled());
    // isEnabled is also false when an ancestor is disabled, so switching off the page is enough to
    // make these pass; the buttons need no switching of their own.
    for (QWidget* w : std::initializer_list<QWidget*>{panel.quitButton(), panel.bypassButton(), panel.rgbButton(),
                                                       panel.resetAllButton(), panel.looksButton()})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    // The event is sent to the button directly, but a disabled QWidget ignores mouse input, so no
    // reset target may appear.
    QTest::mouseClick(panel.resetAllButton(), Qt::LeftButton);
    EXPECT_FALSE(c.resetTarget->has_value()) << "a disabled footer takes no clicks";

    c.seconds = 0;
    settle();
    EXPECT_TRUE(panel.page()->isEnabled());
    EXPECT_TRUE(panel.resetAllButton()->isEnabled());
}

// The page during a countdown, as drawn: every control darker than when it is usable,
// those with colours of their own (sliders, icons, buttons) as much as the theme's texts.
// Run at device pixel ratio 1 and, as PanelInertLookAtRatio2, at 2.
class PanelInertLook : public PanelTest {
protected:
    // The brightest pixel's lightness in the widget's place on the panel's grab.
    static int brightest(const QImage& grab, const Panel& panel, const QWidget* w)
    {
        // Widget geometry is in logical pixels and the grab in device pixels. At ratio 2 a widget
        // at (10, 20) sized 30 by 16 covers the grab from (20, 40) on, 60 by 32 pixels.
        const qreal k = grab.devicePixelRatio();
        const QRect area(w->mapTo(&panel, QPoint(0, 0)) * k, w->size() * k);
        int most = 0;
        // QRect's bottom and right are the last pixels inside, hence the inclusive bounds: left 20
        // and width 60 give right 79.
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) most = std::max(most, grab.pixelColor(x, y).lightness());
        return most;
    }
};

TEST_F(PanelInertLook, EveryControlFadesWhileCountdownRuns)
{
    Panel panel(c);
    panel.resize(356, 943);
    panel.show();
    settle();
    std::vector<const QWidget*> controls{panel.quitButton(), panel.bypassButton(), panel.rgbButton(),
                                         panel.resetAllButton(), panel.looksButton()};
    // These kinds are matched by class name, subclasses included, and the first one found stands
    // for the rest of its kind.
    for (const char* kind : {"Rail", "ResetIcon", "OptionsButton", "QuickCard"}) {
        const auto all = panel.findChildren<QWidget*>();
        const auto first = std::find_if(all.begin(), all.end(), [kind](const QWidget* w) { return w->inherits(kind); });
        ASSERT_NE(first, all.end()) << kind;
        controls.push_back(*first);
    }
    const QImage usable = panel.grab().toImage();
    c.seconds = 12;
    settle();
    const QImage inert = panel.grab().toImage();
    for (const QWidget* w : controls) {
        SCOPED_TRACE(w->metaObject()->className() + (" " + w->objectName().toStdString()));
        const int before = brightest(usable, panel, w), after = brightest(inert, panel, w);
        // The lower bound keeps the next check meaningful, since a control that drew nothing
        // bright could not be seen to fade. With 200 before, the brightest pixel during the
        // countdown must stay below 140.
        EXPECT_GT(before, 100);
        EXPECT_LT(after, before * 0.7);
    }
    c.seconds = 0;
    settle();
    EXPECT_EQ(panel.grab().toImage(), usable) << "the page comes back as it was";
}

TEST_F(PanelTest, StatusLineShowsStatusWithItsTooltip)
{
    Panel panel(c);
    panel.show();
    const QString text = QStringLiteral("배치를 유지할 수 없어 전환하지 않았습니다.");
    c.status = text;
    settle();
    EXPECT_EQ(panel.statusLine()->text(), text);
    EXPECT_EQ(panel.statusLine()->toolTip(), text);

    // A text far wider than the line is cut, never wrapped; the tooltip keeps all of it.
    const QString longText = QString(text + QLatin1Char(' ')).repeated(4);
    c.status = longText;
    settle();
    // U+2026 is the ellipsis. shownText is what fits on the line, so only it is cut, while the
    // tooltip is compared with the whole text.
    EXPECT_TRUE(panel.statusLine()->shownText().endsWith(QChar(0x2026)));
    EXPECT_EQ(panel.statusLine()->toolTip(), longText);

    c.status = QString();
    settle();
    EXPECT_TRUE(panel.statusLine()->text().isEmpty());
    EXPECT_EQ(panel.statusLine()->height(), StatusLine::lineHeight + StatusLine::bottomInset)
        << "an empty status keeps its line";
}

// The line tells the controller when it is on screen: a store problem found before the
// panel opened gets its delay from the opening, and waits again while the panel is hidden.
TEST_F(PanelTest, StoreProblemClearsOnlyAfterThePanelHasShownIt)
{
    // The controller's store is found damaged at a refresh while the panel is closed.
    Panel panel(c);
    const QString file = c.book.db.filePath();
    // Domains already loaded are dropped so that the refresh below meets the damaged file and not
    // values read earlier.
    Defaults::forgetLoadedDomainsForTesting();
    QDir().mkpath(QFileInfo(file).absolutePath());
    {
        // The inner scope closes the file, and so flushes it, before the refresh reads it.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a property list");
    }
    c.refresh();
    clock.runPending();
    const QString told = c.status;
    ASSERT_FALSE(told.isEmpty());
    // On the test clock the message must outlast 10 closed, 3 shown and 10 hidden again, and may
    // go only after the 5.1 that follow the second opening.
    clock.advance(10);
    EXPECT_EQ(*c.status, told);

    panel.show();
    clock.advance(3);
    panel.hide();
    clock.advance(10);
    EXPECT_EQ(*c.status, told);
    panel.show();
    settle();
    EXPECT_EQ(panel.statusLine()->text(), told);
    clock.advance(5.1);
    EXPECT_TRUE(c.status->isEmpty());
}

TEST_F(PanelTest, BypassAndRGBButtonsWriteControl)
{
    Panel panel(c);
    panel.show();
    EXPECT_EQ(panel.bypassButton()->text(), QStringLiteral("원본 보기"));
    QTest::mouseClick(panel.bypassButton(), Qt::LeftButton);
    EXPECT_TRUE(c.bypass);
    settle();
    EXPECT_EQ(panel.bypassButton()->text(), QStringLiteral("보정 보기"));

    // The starting state is read, not assumed, because the choice is stored and may be either; the
    // checks below are all relative to it.
    const bool before = c.expandedRGB;
    EXPECT_EQ(panel.rgbSection()->isVisibleTo(&panel), before);
    QTest::mouseClick(panel.rgbButton(), Qt::LeftButton);
    EXPECT_EQ(c.expandedRGB.get(), !before);
    settle();
    EXPECT_EQ(panel.rgbSection()->isVisibleTo(&panel), !before);
    EXPECT_EQ(panel.rgbButton()->accessibleDescription(),
              before ? QStringLiteral("접힘") : QStringLiteral("펼침"));
    // This looks in the standard defaults and not in the fixture's own suite, so the unique suite
    // name does not isolate this setting.
    EXPECT_EQ(Defaults::standard().boolForKey(QStringLiteral("expandedRGB")), !before) << "the choice is stored";
}

TEST_F(PanelTest, ResetPromptConfirmResetsToNeutralWithOneUndoStep)
{
    Panel panel(c);
    panel.show();
    std::vector<double> tuned = neutral;
    tuned[0] = 70;
    tuned[6] = -20;
    c.set(tuned);
    // Counted after set, so the entry for the tuning is already included and the difference later
    // is the reset's alone.
    const std::size_t entries = c.history->size();
    // A running saturation and an active look on the display both go with the reset.
    // The selected display is an ordinary one: its saturation object is a native one.
    ASSERT_FALSE(c.streamedFX.count(c.selected));
    const auto native = c.nativeFX.find(c.selected);
    ASSERT_NE(native, c.nativeFX.end());
    // The pointer is read again after the reset, so the test relies on the reset stopping this
    // object and leaving it in the map; erasing it would leave the pointer dangling.
    Saturation* sat = native->second.get();
    ASSERT_TRUE(sat);
    sat->value = 0.4;
    // Active looks are keyed by the display's token, not by the id that selects it.
    c.activeLooks = {{selectedMonitor().token, QUuid::createUuid()}};

    QTest::mouseClick(panel.resetAllButton(), Qt::LeftButton);
    ASSERT_TRUE(c.resetTarget->has_value());
    EXPECT_EQ((*c.resetTarget)->id, c.selected.get());
    settle();
    ResetPrompt* prompt = panel.resetPrompt();
    ASSERT_TRUE(prompt);
    // A disabled widget disables its children, so the page can be off with the prompt usable only
    // if the prompt lies outside the page.
    EXPECT_FALSE(panel.page()->isEnabled());
    EXPECT_TRUE(prompt->isEnabled());
    EXPECT_EQ(prompt->findChild<QLabel*>(QStringLiteral("ResetTitle"))->text(),
              QStringLiteral("이미지 조정을 초기화할까요?"));
    EXPECT_EQ(prompt->findChild<QLabel*>(QStringLiteral("ResetMessage"))->text(),
              selectedMonitor().name + QStringLiteral("의 모든 조정값이 기본값으로 돌아갑니다. 저장된 프리셋은 유지됩니다."));
    EXPECT_EQ(prompt->cancelButton()->text(), QStringLiteral("취소"));
    EXPECT_EQ(prompt->resetButton()->text(), QStringLiteral("초기화"));

    // The dimmed area takes the click and changes nothing.
    QTest::mouseClick(prompt, Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_TRUE(c.resetTarget->has_value());

    QTest::mouseClick(prompt->resetButton(), Qt::LeftButton);
    EXPECT_FALSE(c.resetTarget->has_value());
    EXPECT_EQ(c.p.get(), neutral);
    // The reset touches two colour values, the saturation and the active look, yet must add a
    // single entry, or one undo step could not restore the tuning.
    EXPECT_EQ(c.history->size(), entries + 1) << "one undo entry";
    EXPECT_EQ(sat->value.get(), 1.0) << "the saturation object was stopped";
    EXPECT_TRUE(c.activeLooks->empty()) << "the display carries no active look";
    settle();
    EXPECT_EQ(panel.resetPrompt(), nullptr);
    EXPECT_TRUE(panel.page()->isEnabled());

    c.undoStep();
    EXPECT_EQ(c.p.get(), tuned) << "a single undo step brings the earlier colour back";
}

TEST_F(PanelTest, ResetPromptCancelAndStaleTargetChangeNothing)
{
    Panel panel(c);
    panel.show();
    std::vector<double> tuned = neutral;
    tuned[1] = 15;
    c.set(tuned);
    const std::size_t entries = c.history->size();

    QTest::mouseClick(panel.resetAllButton(), Qt::LeftButton);
    settle();
    ASSERT_TRUE(panel.resetPrompt());
    QTest::mouseClick(panel.resetPrompt()->cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(c.resetTarget->has_value());
    settle();
    EXPECT_EQ(panel.resetPrompt(), nullptr);
    EXPECT_EQ(c.p.get(), tuned);

    // Esc is the cancel shortcut.
    QTest::mouseClick(panel.resetAllButton(), Qt::LeftButton);
    settle();
    ASSERT_TRUE(panel.resetPrompt());
    // Qt fires a window's shortcuts only while that window is active, so the key press has to wait
    // for activation.
    panel.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
    QTest::keyClick(panel.resetPrompt(), Qt::Key_Escape);
    // A shortcut clicks its button with a short animation.
    EXPECT_TRUE(QTest::qWaitFor([this]() { return !c.resetTarget->has_value(); }, 2000));
    settle();
    EXPECT_EQ(c.p.get(), tuned);

    // A target whose token no longer matches the connected display is not reset.
    Monitor stale = selectedMonitor();
    // The id stays that of the connected display and only the token differs, so a check by id
    // alone would let this reset through.
    stale.token = QStringLiteral("00000000-0000-0000-0000-000000000000");
    c.resetTarget = stale;
    settle();
    ASSERT_TRUE(panel.resetPrompt());
    panel.resetPrompt()->confirm();
    EXPECT_FALSE(c.resetTarget->has_value());
    EXPECT_EQ(c.status.get(), QStringLiteral("선택한 모니터를 다시 확인하세요."));
    EXPECT_EQ(c.p.get(), tuned);
    EXPECT_EQ(c.history->size(), entries) << "no undo entry";
}

TEST_F(PanelTest, ResetAllWithoutSelectedDisplayOpensNoPrompt)
{
    Panel panel(c);
    panel.show();
    // Id 0 means no selection. The click follows without settling, so the outcome must not depend
    // on the panel having caught up first.
    c.selected = 0;
    QTest::mouseClick(panel.resetAllButton(), Qt::LeftButton);
    EXPECT_FALSE(c.resetTarget->has_value());
}

} // namespace
