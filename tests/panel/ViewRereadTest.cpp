// Which controller writes re-read which view: every view follows each property it shows,
// and a slider step, which writes the colour vector, the bypass flag and the status line,
// re-reads none of the views that show none of those changes.

#include "ChartCompanion.h"
#include "core/Control.h"
#include "looks/ActiveLabel.h"
#include "looks/DefaultSceneIds.h"
#include "looks/LookEditor.h"
#include "looks/LookEntry.h"
#include "looks/LookStyle.h"
#include "looks/LookPanel.h"
#include "panel/ChartCard.h"
#include "panel/MonitorRack.h"
#include "panel/Panel.h"
#include "panel/PanelRoot.h"
#include "panel/PreferencesView.h"
#include "panel/QuickCard.h"
#include "panel/StatusLine.h"
#include "saturation/Saturation.h"
#include "saturation/SideControls.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace {

using namespace scene;

// Counts the tooltip changes of the widgets it watches.
struct TipChanges : QObject {
    int count = 0;
    // Returning false lets the event go on to the watched widget, so counting doesn't disturb the
    // tooltip change itself.
    bool eventFilter(QObject*, QEvent* e) override
    {
        count += e->type() == QEvent::ToolTipChange;
        return false;
    }
};

// A view that counts its re-reads.
template <typename V>
class Counted : public V {
public:
    // Forwards whatever the view's own constructor takes, so the same wrapper serves views built
    // from a controller alone and the editor, which also needs a look.
    template <typename... A>
    explicit Counted(A&&... a) : V(std::forward<A>(a)...)
    {
    }
    // Public because some writes below take back a re-read that their own preparation caused. A
    // re-read made inside V's constructor is not counted, since virtual calls there don't reach
    // this class yet.
    int rereads = 0;

protected:
    void reread() override
    {
        ++rereads;
        V::reread();
    }
};

// One write of a shown property: makes it and gives the check that the view shows it.
template <typename V>
struct Shown {
    const char* property;
    // Works in two halves: the outer call makes the write, and the function it returns is run
    // after the event loop has turned, because the view catches up in a later turn and not during
    // the write. The returned function may hold references to the view and the controller, so it
    // must be run while both live.
    std::function<std::function<bool()>(V&, Control&)> write;
};

// The views are tested against real controllers on the fixture's store. Writes made within one
// turn of the event loop are merged into one re-read, so the tests call settle() wherever two
// writes must count separately.
class ViewRereadTest : public ChartCompanionTest {
protected:
    // The companion script reads its input to the end and prints nothing, so a chart choice has a
    // process to talk to without any effect on the test.
    ViewRereadTest() : ChartCompanionTest(QStringLiteral("Quorvel.ViewReread.")) { companion(QStringLiteral("cat > /dev/null")); }

    // processEvents() does not deliver deferred deletions when called outside a running event
    // loop, so they are sent by hand; without that, replaced child views would still be found. The
    // second round handles what the first one posted.
    static void settle()
    {
        for (int i = 0; i < 2; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // What one step of a dragged brightness slider writes.
    static void step(Control& c)
    {
        std::vector<double> v = c.p;
        // Each call goes one lower than the last, for example 0, -1, -2 from a neutral 0, so
        // repeated steps are real colour changes and not rewrites of the same value.
        v[0] -= 1;
        c.rememberAdjustment(QStringLiteral("0"), true);
        c.set(v);
    }

    // For each write, on a fresh controller and view: slider steps leave the view alone,
    // the write re-reads it once and the view shows what was written.
    template <typename V>
    void check(const std::function<std::unique_ptr<Counted<V>>(Control&)>& make, const std::vector<Shown<V>>& writes)
    {
        // A new controller and view per write keep one case's state out of the next. The view is
        // declared after the controller and so is destroyed before it.
        for (const Shown<V>& shown : writes) {
            Control c(store);
            c.refresh();
            c.select(laptop);
            step(c); // the first step of a run also changes the status text
            settle();
            const std::unique_ptr<Counted<V>> view = make(c);
            view->resize(356, 900);
            view->show();
            settle();
            // Taken after the view has been shown and settled, so re-reads due to building and
            // showing it don't count. The panel does follow the status line and the bypass flag,
            // so the steps below leave it alone only because the step above already brought both
            // to the values that later steps keep.
            const int before = view->rereads;
            // Settling inside the loop gives every step a turn of its own; three steps in one turn
            // would be merged and could hide repeated re-reads.
            for (int i = 0; i < 3; ++i) {
                step(c);
                settle();
            }
            EXPECT_EQ(view->rereads, before) << "slider steps re-read the view (" << shown.property << " case)";
            const std::function<bool()> shows = shown.write(*view, c);
            settle();
            // Exactly one more: none would mean the view does not observe the property, and two
            // would mean that a single change is handled twice. A write that touches several
            // properties still counts once, as they share a turn.
            EXPECT_EQ(view->rereads, before + 1) << shown.property;
            EXPECT_TRUE(shows()) << shown.property << " is not shown";
            // Puts the chart choice back while the controller still lives; this matters after the
            // case that sets it to 2 and changes nothing in the others.
            c.chart = 0;
            settle();
        }
    }

    // The maker for views whose constructor takes just the controller.
    template <typename V>
    static std::function<std::unique_ptr<Counted<V>>(Control&)> plain()
    {
        return [](Control& c) { return std::make_unique<Counted<V>>(c); };
    }

    // Searches all descendants, not just direct children, and gives null when no widget of that
    // type has the name, so callers must test the result.
    template <typename T>
    static T* named(const QWidget& view, const QString& name)
    {
        for (T* w : view.findChildren<T*>())
            if (w->accessibleName() == name) return w;
        return nullptr;
    }
};

// Gives a copy of the selected monitor, or a placeholder with id 0 and empty names when the
// selection matches no screen.
Monitor selectedMonitor(const Control& c)
{
    for (const Monitor& m : *c.screens)
        if (m.id == c.selected) return m;
    return Monitor(0, QString(), QString());
}

TEST_F(ViewRereadTest, ThePanelFollowsWhatItShowsAndNotTheSliderSteps)
{
    check<Panel>(plain<Panel>(), {
        {"pendingLook", [](Panel& v, Control& c) { c.save(); return [&v] { return v.lookEditor() != nullptr; }; }},
        {"resetTarget", [](Panel& v, Control& c) {
             c.resetTarget = selectedMonitor(c);
             return [&v] { return v.resetPrompt() != nullptr && !v.page()->isEnabled(); };
         }},
        {"seconds", [](Panel& v, Control& c) { c.seconds = 5; return [&v] { return !v.page()->isEnabled(); }; }},
        {"arranging", [](Panel& v, Control& c) { c.arranging = true; return [&v] { return v.arrangeView() != nullptr; }; }},
        {"screens", [](Panel& v, Control& c) {
             c.screens = std::vector<Monitor>{};
             return [&v] { return v.content() == Panel::Content::NoScreens; };
         }},
        {"selected", [](Panel& v, Control& c) {
             // check() has selected the laptop before the view is built, so this is a real change,
             // and it must swap the kind of saturation control and not just its value.
             c.select(sidecar);
             return [&v] { return qobject_cast<SideControls*>(v.saturationControl()) != nullptr; };
         }},
        {"status", [](Panel& v, Control& c) {
             c.status = QStringLiteral("다른 상태");
             return [&v] { return v.statusLine()->text() == QStringLiteral("다른 상태"); };
         }},
        {"showLooks", [](Panel& v, Control& c) { c.showLooks = true; return [&v] { return v.lookPanel() != nullptr; }; }},
        {"savedLook", [](Panel& v, Control& c) {
             // The list is renewed for a new saved look.
             c.showLooks = true;
             settle();
             // Opening the list is preparation and costs a re-read of its own in the settle above.
             // Taking it back lets the caller's "one more" stand for the saved look alone. The
             // cast holds because check() builds its views as Counted.
             --static_cast<Counted<Panel>&>(v).rereads;
             // The guarded pointer turns null once the old list is destroyed, so the check proves
             // that a new list took its place and not that the old one stayed.
             QPointer<LookPanel> old = v.lookPanel();
             c.savedLook = QUuid::createUuid();
             return [&v, old] { return !old && v.lookPanel() != nullptr; };
         }},
        {"bypass", [](Panel& v, Control& c) {
             c.bypass = true;
             return [&v] { return v.bypassButton()->text() == QStringLiteral("보정 보기"); };
         }},
        {"expandedRGB", [](Panel& v, Control& c) {
             // Flips whatever value the controller starts with, so the write is a change in either
             // case; writing a fixed value could match the current one and announce nothing.
             const bool expanded = !c.expandedRGB;
             c.expandedRGB = expanded;
             return [&v, expanded] { return v.rgbSection()->isHidden() == !expanded; };
         }},
    });
}

TEST_F(ViewRereadTest, TheRootRackChartCardAndPreferencesFollowWhatTheyShow)
{
    check<PanelRoot>(plain<PanelRoot>(), {
        {"showingPreferences", [](PanelRoot& v, Control& c) {
             c.showPreferences();
             return [&v] { return v.preferencesLayer() != nullptr; };
         }},
    });
    check<ChartCard>(plain<ChartCard>(), {
        {"chart", [](ChartCard& v, Control& c) {
             c.chart = 2;
             return [&v] { return v.card()->detail() == ChartCard::names[2]; };
         }},
    });
    // The rack's monitor tiles are found by exclusion: every button except the two named actions
    // counts as a tile. A new button in the rack that is not a tile must be excluded here too, or
    // the counts below go wrong.
    const auto tiles = [](const MonitorRack& rack) {
        std::vector<QAbstractButton*> result;
        for (QAbstractButton* b : rack.findChildren<QAbstractButton*>())
            if (b->objectName() != QStringLiteral("identify") && b->objectName() != QStringLiteral("arrange"))
                result.push_back(b);
        return result;
    };
    check<MonitorRack>(plain<MonitorRack>(), {
        {"screens", [tiles](MonitorRack& v, Control& c) {
             std::vector<Monitor> one{c.screens->front()};
             c.screens = one;
             return [&v, tiles] { return tiles(v).size() == 1; };
         }},
        {"selected", [tiles](MonitorRack& v, Control& c) {
             c.select(sidecar);
             return [&v, tiles, &c] {
                 int checked = 0;
                 for (QAbstractButton* b : tiles(v)) checked += b->isChecked();
                 return checked == 1 && c.selected == sidecar;
             };
         }},
    });
    // Builds the write for one check box from its accessible name and the setting it shows. The
    // button is looked up before the re-read and held by pointer, so the view has to update it in
    // place, not rebuild it. A missing button fails the check instead of crashing.
    const auto toggle = [](const char* title, Published<bool> Control::*setting) {
        return [title, setting](PreferencesView& v, Control& c) {
            const bool on = !(c.*setting).get();
            c.*setting = on;
            QAbstractButton* button = named<QAbstractButton>(v, QString::fromUtf8(title));
            return std::function<bool()>([button, on] { return button && button->isChecked() == on; });
        };
    };
    check<PreferencesView>(plain<PreferencesView>(), {
        {"resumeLast", toggle("앱을 열 때 마지막 색상 설정 불러오기", &Control::resumeLast)},
        {"restoreOriginal", toggle("앱을 종료할 때 원래 색상으로 되돌리기", &Control::restoreOriginal)},
        {"confirmChanges", toggle("화면 설정을 바꿀 때 확인", &Control::confirmChanges)},
        {"selectedChartOnly", [](PreferencesView& v, Control& c) {
             const bool only = !c.selectedChartOnly;
             c.selectedChartOnly = only;
             // The box lists the choice for all charts at index 0 and the one for the selected
             // chart at index 1.
             QComboBox* box = v.findChild<QComboBox*>();
             return [box, only] { return box && box->currentIndex() == (only ? 1 : 0); };
         }},
    });
}

TEST_F(ViewRereadTest, TheLooksListAndEditorFollowWhatTheyShow)
{
    check<LookPanel>(plain<LookPanel>(), {
        {"looks", [](LookPanel& v, Control& c) {
             const Look look{QUuid::createUuid(), QStringLiteral("저녁"), neutral, 1, std::nullopt, std::nullopt, std::nullopt};
             c.commit({look});
             return [&v] { return v.emptyState()->isHidden() && v.exportButton()->isEnabled(); };
         }},
    });
    // The editor needs a pending look, which save() provides, so it must run before the
    // dereference. It happens before the view exists and so adds nothing to the view's count.
    const auto editor = [](Control& c) {
        c.save();
        return std::make_unique<Counted<LookEditor>>(c, *c.pendingLook.get());
    };
    const auto box = [](QCheckBox* (LookEditor::*which)() const, Published<bool> Control::*setting) {
        return [which, setting](LookEditor& v, Control& c) {
            // The switch to a workspace save gets a turn of its own, and its re-read is taken
            // back. In one turn with the flag below, its re-read would show the new flag as well,
            // and an editor that does not observe the flag would still pass.
            c.workspaceSave = true;
            settle();
            --static_cast<Counted<LookEditor>&>(v).rereads;
            const bool on = !(c.*setting).get();
            c.*setting = on;
            return std::function<bool()>([&v, which, on] { return (v.*which)()->isChecked() == on; });
        };
    };
    check<LookEditor>(editor, {
        {"draft", [](LookEditor& v, Control& c) {
             c.draft = QStringLiteral("아침");
             return [&v] { return v.nameField()->text() == QStringLiteral("아침"); };
         }},
        {"editorError", [](LookEditor& v, Control& c) {
             c.editorError = QStringLiteral("이름이 필요합니다.");
             return [&v] { return v.errorLine()->text() == QStringLiteral("이름이 필요합니다."); };
         }},
        {"workspaceSave", [](LookEditor& v, Control& c) {
             c.workspaceSave = true;
             return [&v] { return v.workspaceSegment()->isChecked(); };
         }},
        {"multiSave", [](LookEditor& v, Control& c) {
             c.multiSave = true;
             return [&v] { return v.multiSegment()->isChecked(); };
         }},
        {"includeModes", box(&LookEditor::modesBox, &Control::includeModes)},
        {"includeLayout", box(&LookEditor::layoutBox, &Control::includeLayout)},
        {"includeSplit", box(&LookEditor::splitBox, &Control::includeSplit)},
    });
}

// All views of a model hang on one connection, and only the first announcement of a turn
// schedules them: a view built after it, in the same turn, still follows the writes that
// come after it in that turn, whether it observes the whole model or a property.
TEST_F(ViewRereadTest, AViewBuiltLateInATurnFollowsTheWritesThatComeAfterIt)
{
    Control c(store);
    c.refresh();
    c.select(laptop);
    // This view exists before the announcement, so it is the one that gets the turn's re-read
    // scheduled; the views built below have to join that pending round.
    ActiveLabel early(c);
    settle();
    c.status = QStringLiteral("먼저"); // the turn's first announcement
    ActiveLabel label(c);
    ChartCard card(c);
    // No turn has passed since the label was built, so it must have read its state while being
    // constructed.
    ASSERT_EQ(label.stateText(), QStringLiteral("기본값"));
    std::vector<double> v = neutral;
    v[0] = 80;
    c.set(v);
    c.chart = 2;
    // A single settle serves both writes and all three views.
    settle();
    EXPECT_EQ(label.stateText(), QStringLiteral("사용자 설정"));
    EXPECT_EQ(early.stateText(), QStringLiteral("사용자 설정"));
    EXPECT_EQ(card.card()->detail(), ChartCard::names[2]);
}

// The active label follows the colour of the selected monitor, so it re-reads at every
// step; it sets its texts and its tooltip only when they change.
TEST_F(ViewRereadTest, TheActiveLabelSetsItsTooltipOnlyWhenItChanges)
{
    Control c(store);
    c.refresh();
    c.select(laptop);
    // The look holds neutral colours for the laptop, so loading it leaves the label unmodified,
    // one brightness step makes it modified, and setting neutral again brings it back.
    const Look evening{QUuid::createUuid(), QStringLiteral("저녁"), neutral, 1,
                       std::vector<ProfilePart>{{laptopToken, "맥북", neutral, 1}}, std::nullopt, std::nullopt};
    ASSERT_TRUE(c.commit({evening}));
    c.load(evening);
    ActiveLabel label(c);
    label.show();
    settle();
    ASSERT_EQ(label.button()->toolTip(), QStringLiteral("현재 프리셋 · 저녁"));
    TipChanges tips;
    // Installed after the first text has settled, so the count starts from zero changes.
    label.button()->installEventFilter(&tips);
    step(c);
    settle();
    EXPECT_EQ(label.button()->toolTip(), QStringLiteral("현재 프리셋 · 저녁 · 수정됨"));
    EXPECT_EQ(tips.count, 1);
    for (int i = 0; i < 3; ++i) {
        step(c);
        settle();
    }
    EXPECT_EQ(tips.count, 1) << "steps that keep the text set the tooltip again";
    EXPECT_EQ(label.stateText(), QStringLiteral("저녁 · 수정됨"));
    c.set(neutral);
    settle();
    EXPECT_EQ(label.button()->toolTip(), QStringLiteral("현재 프리셋 · 저녁"));
    // One change to the modified text and one back; the three steps between them added none.
    EXPECT_EQ(tips.count, 2);
}

// A row of the looks list re-reads at every step too (its mark follows the monitor's
// colour); its summary follows the connected monitors and their names, and its tooltips
// are set only when they change.
TEST_F(ViewRereadTest, ALooksRowFollowsItsMonitorsAndSetsItsTooltipsOnlyWhenTheyChange)
{
    Control c(store);
    c.refresh();
    c.select(laptop);
    // The names stored in the parts differ on purpose from those of the connected monitors: the
    // expected summary lists the connected ones, so the stored names must not appear in it.
    const Look both{QUuid::createUuid(), QStringLiteral("둘"), neutral, 1,
                    std::vector<ProfilePart>{{laptopToken, "맥북", neutral, 1}, {wideToken, "와이드", neutral, 1}},
                    std::nullopt, std::nullopt};
    ASSERT_TRUE(c.commit({both}));
    c.load(both);
    LookEntry row(c, both);
    row.resize(300, 60);
    row.show();
    settle();
    // The fraction is connected monitors over monitors in the look, followed by the names of those
    // connected; unplugging one of the two gives 1/2 and a single name.
    const QString connected = QStringLiteral("2/2대 연결 · Built-in Retina Display, LG ULTRAWIDE");
    ASSERT_EQ(row.summaryLabel()->toolTip(), connected);
    ASSERT_EQ(row.activeMark()->toolTip(), QStringLiteral("둘"));
    TipChanges summaryTips, markTips;
    row.summaryLabel()->installEventFilter(&summaryTips);
    row.activeMark()->installEventFilter(&markTips);
    for (int i = 0; i < 3; ++i) {
        step(c);
        settle();
    }
    EXPECT_EQ(row.activeMark()->toolTip(), QStringLiteral("둘 · 수정됨"));
    // The first of the three steps adds the modified mark to the text, and the other two leave it
    // as it is.
    EXPECT_EQ(markTips.count, 1) << "steps that keep the text set the tooltip again";
    EXPECT_EQ(summaryTips.count, 0) << "steps set the unchanged summary's tooltip again";

    sim.unplug(wide);
    // The simulated unplugging reaches the controller's screen list through this refresh, and the
    // row follows that list.
    c.refresh();
    settle();
    const QString one = QStringLiteral("1/2대 연결 · Built-in Retina Display");
    EXPECT_EQ(row.summaryLabel()->toolTip(), one);
    EXPECT_EQ(LookEntry::summary(c, both), one);
    EXPECT_EQ(summaryTips.count, 1);
    sim.plug(wide);
    c.refresh();
    settle();
    EXPECT_EQ(row.summaryLabel()->toolTip(), connected);
    // A monitor that takes another name, with the same monitors connected.
    std::vector<Monitor> renamed = c.screens;
    // The id stays the same and just the name changes, so a row that compared ids alone would keep
    // the old summary.
    for (Monitor& m : renamed)
        if (m.id == laptop) m.name = QStringLiteral("내장 디스플레이");
    c.screens = renamed;
    settle();
    EXPECT_EQ(row.summaryLabel()->toolTip(), QStringLiteral("2/2대 연결 · 내장 디스플레이, LG ULTRAWIDE"));
}

} // namespace

// Views that go while their re-read waits, before the turn or during another view's
// re-read in it, are left out, and every other waiting view still re-reads.
TEST_F(ViewRereadTest, AViewThatGoesWhileItsRereadWaitsIsLeftOut)
{
    // The smallest observing view: it counts its re-reads and can run an action in the middle of
    // one, which lets a test destroy another view while a round is under way.
    struct Probe : ObservingView {
        explicit Probe(Control& c, std::function<void()> onReread = {}) : onReread_(std::move(onReread)) { observe(&c); }
        int rereads = 0;
        std::function<void()> onReread_;

    protected:
        void reread() override
        {
            ++rereads;
            if (onReread_) onReread_();
        }
    };
    Control c(store);
    c.refresh();
    c.select(laptop);
    // Declared before the probe whose callback refers to it, so it outlives that probe. It is
    // filled in afterwards, which places it behind that probe among the observers.
    std::unique_ptr<Probe> victim;
    Probe first(c, [&victim]() { victim.reset(); });
    victim = std::make_unique<Probe>(c);
    auto before = std::make_unique<Probe>(c);
    Probe last(c);
    settle();
    c.status = QStringLiteral("바뀜");
    // Destroyed after the announcement but before the turn, so its re-read is already waiting when
    // it goes; the victim goes later, during the first probe's re-read in the turn itself.
    before.reset();
    settle();
    EXPECT_EQ(first.rereads, 1);
    EXPECT_FALSE(victim);
    EXPECT_EQ(last.rereads, 1);
    // The next turn's re-read goes by the views that went.
    c.status = QStringLiteral("다시");
    settle();
    // The first probe's callback runs again here and resets a pointer that is already empty, which
    // does nothing.
    EXPECT_EQ(first.rereads, 2);
    EXPECT_EQ(last.rereads, 2);
}
