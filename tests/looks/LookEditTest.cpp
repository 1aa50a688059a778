// Saving, renaming and overwriting looks through the controller, and the look editor card.

#include "core/Control.h"
#include "looks/LookEditor.h"
#include "looks/LookStyle.h"
#include "panel/Panel.h"
#include "saturation/Saturation.h"

#include "DefaultSceneIds.h"
#include "SimFixture.h"

#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

using namespace scene;

// This and the next vector differ from neutral in one entry each, so a test can tell which monitor
// a captured or stored set of values came from.
const std::vector<double> contrast10 = with(neutral, 1, 10);
const std::vector<double> gammaMinus5 = with(neutral, 2, -5);

class LookEdit : public SimTest {
protected:
    // The order matters: the scene must exist before refresh() finds its monitors, and the laptop
    // must be selected before c.p is set, because c.p holds the selected monitor's values. The
    // other monitors take theirs from settings or, for the sidecar, from streamedFX, whose entry
    // must exist by then. Afterwards the laptop has contrast10, the wide monitor gammaMinus5 and
    // the sidecar a saturation of 0.7.
    LookEdit()
    {
        sim.loadDefaultScene();
        c.refresh();
        c.select(laptop);
        c.p = contrast10;
        c.settings[wide] = gammaMinus5;
        c.streamedFX.at(sidecar)->value = 0.7;
    }

    // Saves a new look under `name` in the current scope; true when the editor closed.
    bool saveAs(const QString& name, bool multi = false)
    {
        // Has to come first: save() clears the draft and the multi flag, so anything set before it
        // would be lost.
        c.save();
        c.multiSave = multi;
        c.draft = name;
        c.finishEdit();
        // A refused name leaves pendingLook set, so its absence is the sign of success.
        return !c.pendingLook->has_value();
    }

    Control c{*Defaults::suite(QStringLiteral("QV.LookEdit"))};
};

} // namespace

TEST_F(LookEdit, SaveOpensTheEditorWithTheSelectedMonitorsState)
{
    // Leftovers from an earlier edit, set so that the checks below prove save() resets each of
    // them.
    c.draft = QStringLiteral("old");
    c.editorError = QStringLiteral("old");
    c.multiSave = true;
    c.deleting = QUuid::createUuid();
    c.save();

    ASSERT_TRUE(c.pendingLook->has_value());
    const Look& pending = **c.pendingLook;
    EXPECT_TRUE(pending.name.isEmpty());
    EXPECT_EQ(pending.values, contrast10);
    EXPECT_EQ(pending.sat, 1);
    EXPECT_FALSE(pending.parts.has_value());
    EXPECT_TRUE(c.draft->isEmpty());
    EXPECT_TRUE(c.editorError->isEmpty());
    EXPECT_FALSE(c.multiSave);
    EXPECT_FALSE(c.deleting->has_value());
    EXPECT_EQ(c.sourceToken, laptopToken);

    // All three connected monitors are captured even though the scope starts as single, so
    // switching to multi later needs no new capture.
    ASSERT_EQ(c.captured.size(), 3u);
    EXPECT_EQ(c.captured[0].values, contrast10);
    EXPECT_EQ(c.captured[1].token, wideToken);
    EXPECT_EQ(c.captured[1].values, gammaMinus5);
    EXPECT_EQ(c.captured[2].sat, 0.7);

    // Without a selected monitor nothing opens.
    c.pendingLook = std::nullopt;
    // No monitor has this id. As the earlier look was cleared just before, a pending look could
    // only come from the call below.
    c.selected = 99;
    c.save();
    EXPECT_FALSE(c.pendingLook->has_value());
}

TEST_F(LookEdit, FinishingStoresANewLookAtTheTopAndMarksItActive)
{
    ASSERT_TRUE(saveAs(QStringLiteral("먼저")));
    // The surrounding spaces are trimmed before storing, and the second save lands in front of the
    // first.
    ASSERT_TRUE(saveAs(QStringLiteral("  작업  ")));

    ASSERT_EQ(c.looks->size(), 2u);
    const Look& saved = c.looks->front();
    EXPECT_EQ(saved.name, QStringLiteral("작업"));
    EXPECT_EQ(saved.values, contrast10);
    EXPECT_FALSE(saved.parts.has_value());
    // The map holds one look per monitor token, so the second save replaced the laptop's entry
    // instead of adding one.
    EXPECT_EQ(c.activeLooks.get(), (std::map<QString, QUuid>{{laptopToken, saved.id}}));
    EXPECT_EQ(*c.savedLook, saved.id);
    EXPECT_TRUE(c.showLooks);
    EXPECT_EQ(*c.status, QStringLiteral("프리셋을 저장했습니다."));
    // Stored, not only published.
    EXPECT_EQ(c.book.items()->front(), saved);

    // A multi look holds one part per captured monitor, in screen order, all marked active.
    ASSERT_TRUE(saveAs(QStringLiteral("전부"), true));
    const Look& all = c.looks->front();
    ASSERT_TRUE(all.parts.has_value());
    ASSERT_EQ(all.parts->size(), 3u);
    EXPECT_EQ((*all.parts)[1].values, gammaMinus5);
    EXPECT_EQ((*all.parts)[2].sat, 0.7);
    // A multi save marks every captured monitor, replacing the laptop's entry from the single save
    // before it.
    for (const QString& token : {laptopToken, wideToken, sidecarToken}) EXPECT_EQ(c.activeLooks->at(token), all.id);
}

TEST_F(LookEdit, RefusedNamesAndConnectionsKeepTheEditorOpen)
{
    ASSERT_TRUE(saveAs(QStringLiteral("저녁")));
    const QString length = QStringLiteral("이름은 1~40자로 입력하세요.");
    // The length is judged after trimming, so spaces, tabs and a line separator alone count as
    // empty, and 41 syllables are one too many.
    const struct {
        QString name;
        QString error;
    } cases[] = {
        {QString(), length},
        {QStringLiteral(" \t\n\u2028 "), length},
        {QString(41, QChar(0xAC00)), length},
        {QStringLiteral("저녁"), QStringLiteral("이미 사용 중인 이름입니다.")},
        // The same name decomposed into jamo is the same text.
        {QStringLiteral("저녁").normalized(QString::NormalizationForm_D), QStringLiteral("이미 사용 중인 이름입니다.")},
    };
    for (const auto& row : cases) {
        // Opens a fresh edit with an empty error line, so the message checked belongs to this row
        // and not to the one before.
        c.save();
        c.draft = row.name;
        c.finishEdit();
        EXPECT_EQ(*c.editorError, row.error) << row.name.toStdString();
        EXPECT_TRUE(c.pendingLook->has_value());
        EXPECT_EQ(c.looks->size(), 1u);
    }

    // 40 syllables and an emoji with a modifier (one character) are accepted.
    EXPECT_TRUE(saveAs(QString(39, QChar(0xAC00)) + QStringLiteral("👍🏽")));

    // A multi look whose captured monitor went away meanwhile stores nothing.
    c.save();
    c.multiSave = true;
    c.draft = QStringLiteral("셋");
    // Must follow save(), which has already captured three monitors; the multi save then finds one
    // of them missing.
    sim.unplug(wide);
    c.refresh();
    c.finishEdit();
    EXPECT_EQ(*c.editorError, QStringLiteral("화면 연결을 확인하고 다시 저장하세요."));
    EXPECT_EQ(c.looks->size(), 2u);
    // The single scope still saves: its source monitor is connected.
    c.multiSave = false;
    // The refusal kept the pending look and its draft, so changing the scope is enough to finish
    // the same edit.
    c.finishEdit();
    EXPECT_FALSE(c.pendingLook->has_value());
    EXPECT_EQ(c.looks->size(), 3u);
}

TEST_F(LookEdit, RenameKeepsTheLookAndItsActiveEntries)
{
    ASSERT_TRUE(saveAs(QStringLiteral("낮")));
    ASSERT_TRUE(saveAs(QStringLiteral("밤")));
    // A copy, because the list is replaced by the renames below. New looks go to the front, so
    // index 1 is the older one.
    const Look day = c.looks->at(1);
    const auto active = c.activeLooks.get();
    // Counted after the two saves, so the checks below measure only what the renames add.
    const std::size_t entries = c.history->size();

    // Its own unchanged name is allowed and records no undo entry.
    c.beginEdit(day);
    EXPECT_EQ(*c.draft, QStringLiteral("낮"));
    c.finishEdit();
    EXPECT_EQ(*c.status, QStringLiteral("이름을 변경했습니다."));
    EXPECT_EQ(c.history->size(), entries);

    c.beginEdit(day);
    c.draft = QStringLiteral("한낮");
    c.finishEdit();
    EXPECT_FALSE(c.pendingLook->has_value());
    EXPECT_EQ(c.looks->at(1).name, QStringLiteral("한낮"));
    // Monitors refer to a look by its id, so keeping the id is what lets the active entries
    // survive a rename.
    EXPECT_EQ(c.looks->at(1).id, day.id);
    EXPECT_EQ(c.looks->at(1).values, day.values);
    // The earlier saves had set savedLook; a rename leaves it empty, so the look is not presented
    // as newly saved.
    EXPECT_FALSE(c.savedLook->has_value());
    EXPECT_EQ(c.activeLooks.get(), active);
    EXPECT_EQ(c.history->size(), entries + 1);

    // A look deleted while its editor was open.
    c.beginEdit(c.looks->at(1));
    // Commits a list without the look being edited. The editor still holds its copy, so finishing
    // must look for the id in the current list and not bring the look back.
    ASSERT_TRUE(c.commit({c.looks->front()}));
    c.draft = QStringLiteral("저녁");
    c.finishEdit();
    EXPECT_EQ(*c.editorError, QStringLiteral("프리셋이 없습니다."));
}

TEST_F(LookEdit, ReplacingRebuildsFromFreshParts)
{
    const ProfilePart a{QStringLiteral("a"), QStringLiteral("A"), contrast10, 0.9};
    const ProfilePart b{QStringLiteral("b"), QStringLiteral("B"), neutral, 1};
    // Shares its token with b, which is what replacing() matches on.
    const ProfilePart newB{QStringLiteral("b"), QStringLiteral("B"), gammaMinus5, 0.5};
    const ProfilePart other{QStringLiteral("c"), QStringLiteral("C"), neutral, 1};
    Look two{QUuid::createUuid(), QStringLiteral("둘"), neutral, 1, std::vector{a, b}, referenceSeconds(QDateTime::currentDateTimeUtc()),
             std::nullopt};

    // The token "b" is found, so newB takes its place. No part has the token "c", so other is
    // ignored instead of appended, and a stays as it was.
    const auto updated = two.replacing({newB, other});
    ASSERT_TRUE(updated);
    EXPECT_EQ(updated->id, two.id);
    EXPECT_EQ(updated->name, two.name);
    EXPECT_EQ(*updated->parts, (std::vector{a, newB}));
    // The look's own values and saturation follow its first part, here a, although they started as
    // neutral and 1.
    EXPECT_EQ(updated->values, contrast10);
    EXPECT_EQ(updated->sat, 0.9);
    EXPECT_FALSE(updated->calibration.has_value());

    // With no fresh parts there is nothing to replace, so no look comes back.
    EXPECT_FALSE(two.replacing({}));
    // The token matches, yet a part with no name and a saturation of 2.5 gives no look; the value
    // is not clamped to 2 as migration does.
    EXPECT_FALSE(two.replacing({ProfilePart{QStringLiteral("b"), QString(), neutral, 2.5}}));

    const Look single{QUuid::createUuid(), QStringLiteral("하나"), neutral, 1, std::nullopt, std::nullopt, std::nullopt};
    // A look without parts takes the values of the first fresh part, whatever its token, so the
    // order of the list decides: newB wins over a.
    const auto one = single.replacing({newB, a});
    ASSERT_TRUE(one);
    EXPECT_EQ(one->values, gammaMinus5);
    EXPECT_EQ(one->sat, 0.5);
    EXPECT_FALSE(one->parts.has_value());
}

TEST_F(LookEdit, OverwriteWritesTheConnectedMonitorsNow)
{
    ASSERT_TRUE(saveAs(QStringLiteral("전부"), true));
    Look look = c.looks->front();
    // A third part for a monitor that is not connected keeps its colour.
    const ProfilePart away{QStringLiteral("AWAY"), QStringLiteral("멀리"), gammaMinus5, 1};
    // The sidecar's part gives way to one for an absent monitor, so the look now covers the
    // laptop, the wide monitor and AWAY.
    look.parts = std::vector{(*look.parts)[0], (*look.parts)[1], away};
    // Stored first, because overwrite() refuses a look that differs from the one in the list.
    ASSERT_TRUE(c.commit({look}));

    c.p = neutral;
    c.settings[wide] = contrast10;
    c.replacing = look.id;
    c.activeLooks = {};
    // The sidecar is no longer part of the look, so unplugging it does not affect the count of
    // two.
    sim.unplug(sidecar);
    c.refresh();
    c.select(laptop);
    // Set again after select(), so the laptop's current values are certain to be neutral when
    // overwrite() reads them.
    c.p = neutral;
    c.overwrite(look);

    EXPECT_FALSE(c.replacing->has_value());
    // Two of the three parts belong to connected monitors, and only those are counted and
    // rewritten.
    EXPECT_EQ(*c.status, QStringLiteral("전부 · 2대 덮어쓰기 완료"));
    const Look& stored = c.looks->front();
    ASSERT_EQ(stored.parts->size(), 3u);
    EXPECT_EQ((*stored.parts)[0].values, neutral);
    EXPECT_EQ((*stored.parts)[1].values, contrast10);
    EXPECT_EQ((*stored.parts)[2], away);
    // Only the monitors that were written are marked active; AWAY gets no entry.
    EXPECT_EQ(c.activeLooks.get(), (std::map<QString, QUuid>{{laptopToken, look.id}, {wideToken, look.id}}));

    // The row's look is no longer the stored one: nothing is written.
    c.overwrite(look);
    EXPECT_EQ(*c.status, QStringLiteral("연결된 대상 화면을 확인하세요."));
    EXPECT_EQ(c.looks->front(), stored);
}

TEST_F(LookEdit, UndoOfASaveRemovesItAndRestoresActiveEntries)
{
    // No stored look has this id. Undo must put back the earlier map as it was, not rebuild it
    // from the looks that exist.
    const QUuid before = QUuid::createUuid();
    c.activeLooks = {{laptopToken, before}};
    ASSERT_TRUE(saveAs(QStringLiteral("작업")));
    ASSERT_EQ(c.looks->size(), 1u);

    c.undoStep();
    EXPECT_TRUE(c.looks->empty());
    // Undo has to reach the store as well as the published list, or the look would return on the
    // next read.
    EXPECT_TRUE(c.book.items()->empty());
    EXPECT_EQ(c.activeLooks.get(), (std::map<QString, QUuid>{{laptopToken, before}}));
    EXPECT_EQ(*c.status, QStringLiteral("실행 취소 완료"));
}

TEST_F(LookEdit, EditorBindsTheFieldsAndConfirms)
{
    ASSERT_TRUE(saveAs(QStringLiteral("저녁")));
    c.save();
    // The editor is built on the controller's pending look, so save() must have succeeded first.
    LookEditor editor(c, **c.pendingLook);
    editor.resize(356, 560);
    editor.show();
    QCoreApplication::processEvents();

    EXPECT_EQ(editor.title()->text(), QStringLiteral("새 프리셋 저장"));
    EXPECT_TRUE(editor.multiSegment()->isEnabled());
    EXPECT_TRUE(editor.hint()->isHidden());
    EXPECT_EQ(editor.summary()->text(), c.sourceName);
    EXPECT_EQ(editor.confirmButton()->text(), QStringLiteral("저장"));

    editor.multiSegment()->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(c.multiSave);
    EXPECT_FALSE(c.workspaceSave);
    // Three captured monitor names joined by the separator give two separators.
    EXPECT_EQ(editor.summary()->text().count(QStringLiteral(" · ")), 2);
    editor.grab().save(QStringLiteral("/tmp/lookeditor-new.png"));

    // A refused name shows the error line; one typed character removes it.
    // Hangul arrives through the input method as committed text.
    QInputMethodEvent typed;
    typed.setCommitString(QStringLiteral("저녁"));
    QCoreApplication::sendEvent(editor.nameField(), &typed);
    // Return in the name field confirms just as the button does, so the duplicate name is refused
    // here.
    QTest::keyClick(editor.nameField(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(editor.errorLine()->text(), QStringLiteral("이미 사용 중인 이름입니다."));
    EXPECT_FALSE(editor.errorLine()->isHidden());
    editor.grab().save(QStringLiteral("/tmp/lookeditor-error.png"));
    // The digit is added to the text already there, giving a free name, and the draft follows the
    // field with each key.
    QTest::keyClicks(editor.nameField(), QStringLiteral("2"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(editor.errorLine()->isHidden());
    EXPECT_EQ(*c.draft, QStringLiteral("저녁2"));

    editor.confirmButton()->click();
    EXPECT_FALSE(c.pendingLook->has_value());
    EXPECT_EQ(c.looks->front().name, QStringLiteral("저녁2"));
    EXPECT_EQ(c.looks->front().parts->size(), 3u);
}

TEST_F(LookEdit, EditorWithOneMonitorAndForRenaming)
{
    sim.unplug(wide);
    sim.unplug(sidecar);
    c.refresh();
    c.select(laptop);
    // Only the laptop is connected now, so a multi look would have a single part.
    c.save();
    {
        LookEditor editor(c, **c.pendingLook);
        editor.resize(356, 560);
        editor.show();
        QCoreApplication::processEvents();
        EXPECT_FALSE(editor.multiSegment()->isEnabled());
        // Choosing the second scope from code, past the disabled button, must not switch it
        // either; it shows the hint instead.
        editor.choose(1);
        EXPECT_FALSE(c.multiSave);
        EXPECT_FALSE(editor.hint()->isHidden());
        editor.grab().save(QStringLiteral("/tmp/lookeditor-one.png"));
        // A click on the backdrop changes nothing.
        QTest::mouseClick(&editor, Qt::LeftButton, {}, QPoint(4, 4));
        EXPECT_TRUE(c.pendingLook->has_value());
        // Cancelling drops the pending look without storing anything, so the list stays empty.
        editor.cancelButton()->click();
        EXPECT_FALSE(c.pendingLook->has_value());
        EXPECT_TRUE(c.looks->empty());
    }

    ASSERT_TRUE(saveAs(QStringLiteral("낮")));
    c.beginEdit(c.looks->front());
    LookEditor rename(c, **c.pendingLook);
    rename.resize(356, 560);
    rename.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(rename.title()->text(), QStringLiteral("프리셋 이름 변경"));
    // A rename changes only the name, so the scope buttons are not created and their accessor
    // returns null.
    EXPECT_EQ(rename.singleSegment(), nullptr);
    EXPECT_EQ(rename.nameField()->text(), QStringLiteral("낮"));
    EXPECT_EQ(rename.confirmButton()->text(), QStringLiteral("변경"));
    rename.grab().save(QStringLiteral("/tmp/lookeditor-rename.png"));
}

TEST_F(LookEdit, PanelSaveButtonOpensTheEditorOverThePage)
{
    Panel panel(c);
    panel.resize(356, 640);
    panel.show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(panel.saveButton()->isEnabled());
    EXPECT_EQ(panel.lookEditor(), nullptr);

    panel.saveButton()->click();
    QCoreApplication::processEvents();
    // The button only changes the controller; the panel reacts by creating the editor, which is
    // checked once pending events have run.
    ASSERT_NE(panel.lookEditor(), nullptr);
    // The page is disabled while the editor covers the whole panel, so the controls beneath cannot
    // change the state being saved.
    EXPECT_FALSE(panel.page()->isEnabled());
    EXPECT_EQ(panel.lookEditor()->geometry(), panel.rect());
    panel.grab().save(QStringLiteral("/tmp/lookeditor-panel.png"));

    panel.lookEditor()->cancelButton()->click();
    QCoreApplication::processEvents();
    // The pointer must be null again after cancelling, since callers use it to tell whether an
    // editor is open.
    EXPECT_EQ(panel.lookEditor(), nullptr);
    EXPECT_TRUE(panel.page()->isEnabled());
}
