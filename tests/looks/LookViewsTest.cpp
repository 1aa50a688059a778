// The looks views on the simulated desktop: the current-look button, the looks list with its
// sections and counts, and a look row's apply, rename, overwrite and delete, each undone
// again. Set QUORVEL_GRAB_DIR to keep pictures of the views.

#include "core/AttachedPanel.h"
#include "core/Control.h"
#include "looks/ActiveLabel.h"
#include "looks/LookEditor.h"
#include "looks/LookEntry.h"
#include "looks/LookStyle.h"
#include "looks/LookPanel.h"
#include "panel/Glyph.h"
#include "panel/Panel.h"
#include "saturation/Saturation.h"

#include "DefaultSceneIds.h"
#include "SimFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace {

using namespace scene;

// processEvents does not carry out deleteLater when called outside a running event loop, so those
// deletions are sent explicitly; otherwise replaced lists and rows would linger. Several passes
// are made because handling one event can post further ones.
void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Types the text into the field as the user does: Hangul arrives as committed input-method
// text, replacing what is selected.
void type(QLineEdit* field, const QString& text)
{
    field->selectAll();
    QInputMethodEvent typed;
    typed.setCommitString(text);
    // Sent rather than posted: the field handles the event before this returns, so it may live on
    // the stack.
    QCoreApplication::sendEvent(field, &typed);
}

// Does nothing unless the directory is set, so ordinary runs write no files. The name is the whole
// file name, so a second picture with the same name replaces the first.
void grab(QWidget& w, const char* name)
{
    const QByteArray dir = qgetenv("QUORVEL_GRAB_DIR");
    if (dir.isEmpty()) return;
    w.grab().save(QString::fromUtf8(dir) + u'/' + QString::fromLatin1(name) + QStringLiteral(".png"));
}

// Gives each test a fresh scene of three monitors with the laptop selected, and a control that
// reads and writes its own settings. Tests change the simulated desktop or the control, let events
// settle, and then compare what the widgets show with the control's state.
class LookViews : public SimTest {
protected:
    // The order matters: refresh makes the control take over the monitors the scene has just
    // loaded, and the laptop can be selected only after that.
    LookViews()
    {
        sim.loadDefaultScene();
        c.refresh();
        c.select(laptop);
    }

    // Saves the selected monitor's state, or every monitor's, through the panel's editor.
    void saveThroughEditor(Panel& panel, const QString& name, bool multi)
    {
        panel.saveButton()->click();
        settle();
        // A failed ASSERT here leaves this helper but not the calling test, so callers check on
        // their own whatever they dereference next.
        ASSERT_NE(panel.lookEditor(), nullptr);
        if (multi) panel.lookEditor()->choose(1);
        type(panel.lookEditor()->nameField(), name);
        panel.lookEditor()->confirmButton()->click();
        settle();
        // A look still pending means the save was refused and the editor is still asking; its
        // error text is printed as the reason.
        ASSERT_FALSE(c.pendingLook->has_value()) << c.editorError->toStdString();
    }

    // Returns null when the list is closed or when that row has not been built. A row belongs to
    // its list, and the list may be rebuilt, so tests ask for the row again after a change instead
    // of keeping the pointer.
    LookEntry* row(Panel& panel, int section, std::size_t index)
    {
        LookPanel* list = panel.lookPanel();
        if (!list) return nullptr;
        const auto rows = list->rows(section);
        return index < rows.size() ? rows[index] : nullptr;
    }

    // The random suffix gives every test its own settings store, so looks saved by one test cannot
    // appear in another.
    Control c{*Defaults::suite(QStringLiteral("QV.LookViews.") + QUuid::createUuid().toString(QUuid::WithoutBraces))};
};

} // namespace

TEST_F(LookViews, ActiveLabelFollowsTheSelectedMonitor)
{
    ActiveLabel label(c);
    settle();
    EXPECT_EQ(label.kindText(), QStringLiteral("프리셋"));
    EXPECT_EQ(label.stateText(), QStringLiteral("기본값"));
    // Changes a monitor that is not selected. The label goes by the selected one, so the text
    // becomes custom after the switch to the sidecar.
    c.streamedFX.at(sidecar)->value = 0.95;
    c.select(sidecar);
    settle();
    EXPECT_EQ(label.stateText(), QStringLiteral("사용자 설정"));

    c.select(laptop);
    const Look evening{QUuid::createUuid(), QStringLiteral("저녁 · 수정됨"), with(neutral, 6, 30), 1,
                       std::vector<ProfilePart>{{laptopToken, "맥북", with(neutral, 6, 30), 1}}, std::nullopt, std::nullopt};
    // commit stores the look in the list and load then applies it. Both are needed, because an
    // active id that names no stored look counts as none.
    ASSERT_TRUE(c.commit({evening}));
    c.load(evening);
    settle();
    // A name that itself ends in the modified suffix is still shown as the look it is.
    EXPECT_EQ(label.kindText(), QStringLiteral("다중 모니터"));
    EXPECT_EQ(c.activeText(), QStringLiteral("저녁 · 수정됨"));
    EXPECT_TRUE(c.matches(evening, c.screens->front()));
    EXPECT_EQ(label.button()->toolTip(), QStringLiteral("현재 프리셋 · 저녁 · 수정됨"));
    // A row made on its own against the same control; its mark has to follow the same changes as
    // the label.
    LookEntry entry(c, evening);
    settle();
    ASSERT_TRUE(entry.activeMark()->isVisibleTo(&entry));
    EXPECT_EQ(entry.activeMark()->shape(), GlyphShape::CheckCircle);

    // One step away from the stored 30 makes the look modified: the label adds its suffix to a
    // name that already ends in the same words, and the mark turns dotted.
    c.set(with(neutral, 6, 31));
    settle();
    EXPECT_EQ(label.stateText(), QStringLiteral("저녁 · 수정됨 · 수정됨"));
    EXPECT_EQ(entry.activeMark()->shape(), GlyphShape::DottedCircle);
    // Back to the stored value first, so the label's change comes from bypass alone.
    c.set(with(neutral, 6, 30));
    c.bypass = true;
    settle();
    EXPECT_EQ(label.stateText(), QStringLiteral("저녁 · 수정됨 · 원본 보기"));
    c.bypass = false;

    // An entry naming a look that no longer exists counts as none.
    c.activeLooks = std::map<QString, QUuid>{{laptopToken, QUuid::createUuid()}};
    settle();
    EXPECT_EQ(label.kindText(), QStringLiteral("프리셋"));
    // The values loaded from the look are still in place and differ from the defaults, so without
    // a look the state reads custom rather than default.
    EXPECT_EQ(label.stateText(), QStringLiteral("사용자 설정"));

    // A delete question and a just-saved mark are set by hand to show that opening the list
    // through the button clears both.
    c.deleting = evening.id;
    c.savedLook = evening.id;
    label.button()->click();
    EXPECT_TRUE(c.showLooks);
    EXPECT_FALSE(c.deleting->has_value());
    EXPECT_FALSE(c.savedLook->has_value());
    label.button()->click();
    EXPECT_FALSE(c.showLooks);

    // With 999 selected the state text is empty, and the tooltip keeps just its fixed beginning.
    c.selected = 999;
    settle();
    EXPECT_EQ(label.stateText(), QString());
    EXPECT_EQ(label.button()->toolTip(), QStringLiteral("현재 프리셋 · "));
}

TEST_F(LookViews, EmptyListOffersImportOnly)
{
    Panel panel(c);
    panel.resize(356, 700);
    // isVisible holds only when every ancestor is shown too, so the panel has to be on screen
    // before the checks below.
    panel.show();
    panel.looksButton()->click();
    settle();
    ASSERT_NE(panel.lookPanel(), nullptr);
    EXPECT_TRUE(panel.lookPanel()->isVisible());
    EXPECT_TRUE(panel.lookPanel()->emptyState()->isVisible());
    EXPECT_TRUE(panel.lookPanel()->importButton()->isEnabled());
    // There is nothing to export while no look is stored; importing has no such condition.
    EXPECT_FALSE(panel.lookPanel()->exportButton()->isEnabled());
    grab(panel, "looks-empty");
}

TEST_F(LookViews, SaveListApplyRenameOverwriteAndDeleteWithUndo)
{
    Panel panel(c);
    panel.resize(356, 760);
    panel.show();
    settle();

    // Save a single look and a multi look: the list opens on the new look.
    c.set(with(neutral, 0, 80));
    saveThroughEditor(panel, QStringLiteral("밝게"), false);
    // Starts from neutral again, so index 0 goes back to 100 and the laptop no longer shows the
    // first look.
    c.set(with(neutral, 6, 45));
    saveThroughEditor(panel, QStringLiteral("따뜻하게"), true);
    ASSERT_TRUE(c.showLooks);
    ASSERT_NE(panel.lookPanel(), nullptr);
    // Section 0 holds single looks, section 1 multi-monitor looks and section 2 workspaces.
    EXPECT_EQ(panel.lookPanel()->count(0), QStringLiteral("1"));
    EXPECT_EQ(panel.lookPanel()->count(1), QStringLiteral("1"));
    EXPECT_EQ(panel.lookPanel()->count(2), QStringLiteral("0"));
    EXPECT_TRUE(panel.lookPanel()->exportButton()->isEnabled());
    LookEntry* warmRow = row(panel, 1, 0);
    ASSERT_NE(warmRow, nullptr);
    // Compared through the tooltip because it carries the whole summary, whereas the label's own
    // text may be cut to fit the row.
    EXPECT_EQ(warmRow->summaryLabel()->toolTip(),
              QStringLiteral("3/3대 연결 · Built-in Retina Display, LG ULTRAWIDE, Sidecar Display (AirPlay)"));
    EXPECT_TRUE(warmRow->activeMark()->isVisible());
    EXPECT_EQ(warmRow->activeMark()->shape(), GlyphShape::CheckCircle);
    // Saving for every monitor made the multi look the active one on the laptop as well, so the
    // single look loses its mark.
    EXPECT_FALSE(row(panel, 0, 0)->activeMark()->isVisible());
    grab(panel, "looks-list");

    // Apply the single look by clicking its row: the list closes.
    const std::size_t beforeApply = c.history->size();
    row(panel, 0, 0)->lookButton()->click();
    settle();
    EXPECT_EQ(*c.status, QStringLiteral("밝게 · 화면 1대 적용"));
    EXPECT_EQ(*c.p, with(neutral, 0, 80));
    EXPECT_FALSE(c.showLooks);
    // Applying adds exactly one history step, which is why the single undo below is enough to
    // bring back the 45 at index 6.
    EXPECT_EQ(c.history->size(), beforeApply + 1);
    EXPECT_EQ(panel.activeLabel()->stateText(), QStringLiteral("밝게"));
    c.undoStep();
    EXPECT_EQ(*c.p, with(neutral, 6, 45));
    grab(panel, "panel-after-undo-apply");

    // Rename through the pencil.
    panel.activeLabel()->button()->click();
    settle();
    row(panel, 0, 0)->renameButton()->click();
    settle();
    ASSERT_NE(panel.lookEditor(), nullptr);
    type(panel.lookEditor()->nameField(), QStringLiteral("아주 밝게"));
    panel.lookEditor()->confirmButton()->click();
    settle();
    EXPECT_EQ(*c.status, QStringLiteral("이름을 변경했습니다."));
    // New looks go to the front: the multi look saved second is at index 0 and the single one at
    // index 1.
    EXPECT_EQ(c.looks->at(1).name, QStringLiteral("아주 밝게"));
    c.undoStep();
    EXPECT_EQ(c.looks->at(1).name, QStringLiteral("밝게"));

    // Overwrite the multi look with what the monitors show now, after a confirmation.
    c.select(laptop);
    c.set(with(neutral, 6, 50));
    settle();
    // The look stores 45 at index 6 and the laptop now shows 50, so the look is active but
    // modified.
    EXPECT_EQ(row(panel, 1, 0)->activeMark()->shape(), GlyphShape::DottedCircle);
    row(panel, 1, 0)->overwriteButton()->click();
    settle();
    // The first click only opens the question; nothing is stored until the row's confirm button is
    // pressed.
    ASSERT_EQ(row(panel, 1, 0)->state(), LookEntry::State::Overwrite);
    EXPECT_EQ(row(panel, 1, 0)->confirmNote()->text(), QStringLiteral("연결된 대상만 갱신하고 나머지 값은 유지합니다."));
    grab(panel, "looks-overwrite-confirmation");
    // A full copy, not a reference, because the stored look is about to change and the undo has to
    // restore every field of it.
    const Look beforeOverwrite = c.looks->at(0);
    row(panel, 1, 0)->confirmButton()->click();
    settle();
    EXPECT_EQ(*c.status, QStringLiteral("따뜻하게 · 3대 덮어쓰기 완료"));
    EXPECT_EQ(c.looks->at(0).values, with(neutral, 6, 50));
    EXPECT_EQ(row(panel, 1, 0)->state(), LookEntry::State::Normal);
    EXPECT_EQ(row(panel, 1, 0)->activeMark()->shape(), GlyphShape::CheckCircle);
    c.undoStep();
    EXPECT_EQ(c.looks->at(0), beforeOverwrite);

    // Delete the multi look, active on three monitors, after a confirmation; undo brings it
    // back in its place with its marks.
    settle();
    // Taken after the overwrite has been undone, so it holds the marks that undoing the deletion
    // must bring back.
    const auto active = *c.activeLooks;
    row(panel, 1, 0)->trashButton()->click();
    settle();
    ASSERT_EQ(row(panel, 1, 0)->state(), LookEntry::State::Delete);
    grab(panel, "looks-delete-confirmation");
    row(panel, 1, 0)->confirmButton()->click();
    settle();
    EXPECT_EQ(*c.status, QStringLiteral("삭제했습니다."));
    ASSERT_EQ(c.looks->size(), 1u);
    EXPECT_EQ(panel.lookPanel()->count(1), QStringLiteral("0"));
    // Deleting a look must also release the monitors it was active on; an entry left behind would
    // name a look that no longer exists.
    for (const auto& [token, id] : *c.activeLooks) EXPECT_NE(id, beforeOverwrite.id) << token.toStdString();
    c.undoStep();
    settle();
    EXPECT_EQ(c.looks->size(), 2u);
    EXPECT_EQ(c.looks->at(0).id, beforeOverwrite.id);
    EXPECT_EQ(*c.activeLooks, active);
    EXPECT_EQ(panel.lookPanel()->count(1), QStringLiteral("1"));

    // Closing the list drops an open overwrite confirmation.
    row(panel, 1, 0)->overwriteButton()->click();
    // The button toggles: the list is open at this point, so this click closes it, and lookPanel
    // gives null afterwards.
    panel.looksButton()->click();
    settle();
    EXPECT_FALSE(c.replacing->has_value());
    EXPECT_EQ(panel.lookPanel(), nullptr);
}

TEST_F(LookViews, NewSaveRebuildsTheListWithoutAnOpenOverwrite)
{
    Panel panel(c);
    panel.resize(356, 760);
    panel.show();
    settle();
    saveThroughEditor(panel, QStringLiteral("하나"), false);
    // Kept for comparing addresses only. The second save replaces this list, so the pointer must
    // not be dereferenced after that.
    LookPanel* before = panel.lookPanel();
    ASSERT_NE(before, nullptr);
    row(panel, 0, 0)->overwriteButton()->click();
    settle();
    ASSERT_EQ(row(panel, 0, 0)->state(), LookEntry::State::Overwrite);

    // The new look renews the list: the old row's question goes with the old list.
    saveThroughEditor(panel, QStringLiteral("둘"), false);
    ASSERT_NE(panel.lookPanel(), nullptr);
    EXPECT_NE(panel.lookPanel(), before);
    EXPECT_FALSE(c.replacing->has_value());
    // The new look takes index 0 and moves the older one to index 1, where it has to come back
    // without its question.
    ASSERT_NE(row(panel, 0, 1), nullptr);
    EXPECT_EQ(row(panel, 0, 1)->item().name, QStringLiteral("하나"));
    EXPECT_EQ(row(panel, 0, 1)->state(), LookEntry::State::Normal);
}

TEST_F(LookViews, EditorKeepsTheKeyboardInTheNameField)
{
    // In its window, which takes the keyboard on a click that lands on no control.
    AttachedPanel window;
    window.resize(356, 760);
    // The window is the panel's Qt parent and deletes it. The window is local to the test, so both
    // are gone before the control in the fixture.
    auto* panel = new Panel(c, &window);
    panel->setGeometry(window.rect());
    window.show();
    window.activateWindow();
    // Without an active window there is no focus widget, and every focus check below would fail
    // for a reason unrelated to the editor.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    panel->saveButton()->click();
    settle();
    LookEditor* editor = panel->lookEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(QApplication::focusWidget(), editor->nameField());

    // Clicks anywhere in the card, on its controls included, leave the typing where it was.
    QWidget* card = editor->findChild<QWidget*>(QStringLiteral("LookEditorCard"));
    ASSERT_NE(card, nullptr);
    // The order matters, since each click really operates its control. The check box is clicked
    // once in the workspace scope and ends unchecked, the multi segment is the last scope chosen,
    // and confirming comes at the end so that its error is still there for the checks after the
    // loop.
    const std::vector<std::pair<const char*, QWidget*>> clicked{
        {"title", editor->title()},
        {"workspace segment", editor->workspaceSegment()},
        {"check box", editor->splitBox()},
        {"single segment", editor->singleSegment()},
        {"multi segment", editor->multiSegment()},
        {"card", card},
        {"backdrop", editor},
        {"confirm with an empty name", editor->confirmButton()},
    };
    for (const auto& [what, target] : clicked) {
        // The backdrop is the editor itself, so a corner point keeps the click outside the card.
        // The check box is clicked near its left edge, on the box, because its centre may lie
        // beyond the part that reacts.
        const QPoint at = target == editor ? QPoint(4, 4)
            : target == editor->splitBox() ? QPoint(8, target->height() / 2)
                                           : target->rect().center();
        QTest::mouseClick(target, Qt::LeftButton, {}, at);
        settle();
        EXPECT_EQ(QApplication::focusWidget(), editor->nameField()) << what;
    }
    EXPECT_TRUE(c.multiSave);
    EXPECT_FALSE(c.includeSplit);
    EXPECT_EQ(*c.editorError, QStringLiteral("이름은 1~40자로 입력하세요."));
    grab(window, "editor-multi");

    // The typing and Return reach the field and save.
    for (char key : std::string("desk")) QTest::keyClick(window.windowHandle(), key);
    // The keys went to the window rather than straight to the field, so the draft holds them only
    // if the focus really stayed there.
    EXPECT_EQ(*c.draft, QStringLiteral("desk"));
    QTest::keyClick(window.windowHandle(), Qt::Key_Return);
    settle();
    EXPECT_FALSE(c.pendingLook->has_value());
    ASSERT_FALSE(c.looks->empty());
    EXPECT_EQ(c.looks->front().name, QStringLiteral("desk"));
    EXPECT_TRUE(c.looks->front().parts.has_value());
}

TEST_F(LookViews, FourDisplayLookWithOneConnectedWaitsForTheOthers)
{
    // Two tokens with no monitor in the scene, so their parts stay waiting throughout the test.
    const QString goneA = QStringLiteral("AAAA"), goneB = QStringLiteral("BBBB");
    sim.unplug(wide);
    c.refresh();
    c.select(laptop);
    const Look four{QUuid::createUuid(), QStringLiteral("넷"), neutral, 1,
                    std::vector<ProfilePart>{{laptopToken, "맥북", with(neutral, 0, 70), 1},
                                             {wideToken, "와이드", with(neutral, 0, 60), 1},
                                             {goneA, "A", neutral, 1},
                                             {goneB, "B", neutral, 1}},
                    std::nullopt, std::nullopt};
    // Together with the wide monitor unplugged above, this leaves the laptop as the one connected
    // part out of four.
    sim.unplug(sidecar);
    c.refresh();
    c.select(laptop);
    ASSERT_TRUE(c.commit({four}));
    EXPECT_EQ(LookEntry::summary(c, four), QStringLiteral("1/4대 연결 · Built-in Retina Display"));

    c.load(four);
    EXPECT_EQ(*c.status, QStringLiteral("넷 · 1/4대 적용 · 나머지는 연결 시 적용"));
    // The wide monitor and the two unknown tokens wait; the laptop's part was applied at once.
    EXPECT_EQ(c.pendingDisplays.size(), 3u);
    const std::size_t history = c.history->size();

    sim.plug(wide);
    c.refresh();
    // The refresh that finds the monitor again applies its waiting part by itself: 60 at index 0,
    // without a second load.
    EXPECT_EQ(c.settings[wide], with(neutral, 0, 60));
    EXPECT_EQ(c.activeLooks->at(wideToken), four.id);
    EXPECT_FALSE(c.pendingDisplays.count(wideToken));
    // The late part adds no history step, so the count stays where the load left it.
    EXPECT_EQ(c.history->size(), history);
    EXPECT_EQ(LookEntry::summary(c, four), QStringLiteral("2/4대 연결 · Built-in Retina Display, LG ULTRAWIDE"));
}

TEST_F(LookViews, LongListBuildsItsRowsAsItScrolls)
{
    std::vector<Look> looks;
    // Brightness runs from 50 to 99 and repeats, for example 99 for i = 149, which stays inside
    // the accepted range of 15 to 100.
    for (int i = 0; i < 150; ++i)
        looks.push_back(Look{QUuid::createUuid(), QStringLiteral("L%1").arg(i), with(neutral, 0, 50 + i % 50), 1,
                             std::nullopt, std::nullopt, std::nullopt});
    looks.push_back(Look{QUuid::createUuid(), QStringLiteral("M"), neutral, 1,
                         std::vector<ProfilePart>{{laptopToken, "맥북", neutral, 1}}, std::nullopt, std::nullopt});
    ASSERT_TRUE(c.commit(looks));
    LookPanel page(c);
    page.resize(324, 560);
    page.show();
    settle();
    EXPECT_EQ(page.count(0), QStringLiteral("150"));
    EXPECT_EQ(page.count(1), QStringLiteral("1"));
    // A fresh page must have built some rows but not all of them, while the count above already
    // states the full number.
    const std::size_t first = page.rows(0).size();
    EXPECT_GT(first, 0u);
    EXPECT_LT(first, 150u);
    // The section below shows all along, its rows come once every row above it is there.
    EXPECT_FALSE(page.section(1)->isHidden());
    EXPECT_TRUE(page.rows(1).empty());
    auto* scroll = page.findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    // Each jump to the end gets further rows built, which moves the end down again, so the maximum
    // is read afresh every time. The limit of 100 rounds makes a stalled build fail instead of
    // hanging the test.
    for (int i = 0; i < 100 && page.rows(1).empty(); ++i) {
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        settle();
    }
    EXPECT_EQ(page.rows(0).size(), 150u);
    EXPECT_EQ(page.rows(1).size(), 1u);
    EXPECT_FALSE(page.section(1)->isHidden());
    EXPECT_EQ(page.rows(0)[149]->item().name, QStringLiteral("L149"));

    // A change of the list keeps every row that was there.
    c.deleteLook(looks[149]);
    settle();
    // The last single look is gone, and all the others, including the row in the section below,
    // are there without scrolling again.
    EXPECT_EQ(page.rows(0).size(), 149u);
    EXPECT_EQ(page.rows(1).size(), 1u);
}

TEST_F(LookViews, EditorSavesAWholeWorkspace)
{
    Panel panel(c);
    panel.resize(356, 760);
    panel.show();
    panel.saveButton()->click();
    settle();
    LookEditor* editor = panel.lookEditor();
    ASSERT_NE(editor, nullptr);
    // isHidden asks about the note's own state, so the answer does not depend on whether its
    // parents are on screen.
    EXPECT_TRUE(editor->deskNote()->isHidden());
    editor->workspaceSegment()->click();
    settle();
    // The scopes exclude each other: choosing the workspace sets its flag and leaves the multi
    // flag off.
    EXPECT_TRUE(c.workspaceSave);
    EXPECT_FALSE(c.multiSave);
    EXPECT_FALSE(editor->deskNote()->isHidden());
    EXPECT_TRUE(editor->summary()->isHidden());
    EXPECT_TRUE(editor->modesBox()->isChecked());
    // The box starts checked, so one click turns the option off; the stored workspace has to show
    // this in its split flag further down.
    editor->splitBox()->click();
    EXPECT_FALSE(c.includeSplit);
    grab(panel, "editor-workspace");
    type(editor->nameField(), QStringLiteral("책상"));
    editor->confirmButton()->click();
    settle();
    ASSERT_FALSE(c.pendingLook->has_value()) << c.editorError->toStdString();
    ASSERT_TRUE(c.looks->front().workspace);
    EXPECT_FALSE(c.looks->front().workspace->split);
    EXPECT_EQ(panel.lookPanel()->count(2), QStringLiteral("1"));
    grab(panel, "looks-workspace");

    // Back on the single scope both flags are off.
    panel.saveButton()->click();
    settle();
    // Chooses the workspace first so that there is a flag for the single segment to clear.
    panel.lookEditor()->workspaceSegment()->click();
    panel.lookEditor()->singleSegment()->click();
    EXPECT_FALSE(c.workspaceSave);
    EXPECT_FALSE(c.multiSave);
}
