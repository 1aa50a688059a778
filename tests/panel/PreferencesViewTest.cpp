// The preferences page: its switches write the controller's stored settings, the login
// switch shows what the autostart folder holds after each change, the permission row
// follows the capture permission, and the gear button opens the page.

#include "SimFixture.h"
#include "core/Control.h"
#include "panel/LoginItem.h"
#include "panel/OptionsButton.h"
#include "panel/PanelRoot.h"
#include "panel/PreferencesView.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTest>

namespace {

// Runs the preferences page against a controller and the simulated system, and after a click
// compares what the widget shows with what the controller, the settings store or the autostart
// folder holds. The constructor loads the scene and makes a store of its own for each test; the
// test then builds a Control on that store and the page on the Control, so the page is destroyed
// before the controller it reads. Switches are found by accessible name and messages by label
// text, so the exact wording is part of what is checked.
class PreferencesViewTest : public SimTest {
protected:
    PreferencesViewTest()
    {
        sim.loadDefaultScene();
        store = Defaults::suite(QStringLiteral("Quorvel.Prefs.") + QUuid::createUuid().toString(QUuid::WithoutBraces));
    }

    // Returns the first descendant of type T with exactly this accessible name, or null, which
    // callers have to check before using it where the name might be missing.
    template <typename T> static T* find(const QWidget& view, const QString& name)
    {
        for (T* w : view.findChildren<T*>())
            if (w->accessibleName() == name) return w;
        return nullptr;
    }
    // The views here are never shown, so isVisible would be false throughout; isVisibleTo asks
    // whether the label would appear if the view did, which rules out hidden messages.
    static bool shows(const QWidget& view, const QString& text)
    {
        for (QLabel* label : view.findChildren<QLabel*>())
            if (label->text() == text && label->isVisibleTo(&view)) return true;
        return false;
    }

    // Empty until the constructor body fills it. The tests keep using it beside the Control to
    // read what was really stored.
    std::optional<Defaults> store;
};

TEST_F(PreferencesViewTest, SwitchesWriteTheirStoredSettings)
{
    // Each row ties a switch's title to the controller member it writes and the key it is stored
    // under; the member pointer lets one loop serve all rows.
    const struct {
        const char* title;
        Published<bool> Control::*setting;
        const char* key;
    } cases[] = {
        {"앱을 열 때 마지막 색상 설정 불러오기", &Control::resumeLast, "resumeLast"},
        {"앱을 종료할 때 원래 색상으로 되돌리기", &Control::restoreOriginal, "restoreOriginal"},
        {"화면 설정을 바꿀 때 확인", &Control::confirmChanges, "confirmChanges"},
    };
    Control c(store);
    PreferencesView view(c);
    for (const auto& k : cases) {
        auto* toggle = find<QAbstractButton>(view, QString::fromUtf8(k.title));
        ASSERT_TRUE(toggle) << k.title;
        const bool before = (c.*k.setting).get();
        EXPECT_EQ(toggle->isChecked(), before) << k.title;
        // Two clicks, there and back: a switch that starts on must read off and then on, so both
        // values are written and the setting ends where it began.
        for (bool expected : {!before, before}) {
            QTest::mouseClick(toggle, Qt::LeftButton);
            QCoreApplication::processEvents();
            EXPECT_EQ((c.*k.setting).get(), expected) << k.title;
            EXPECT_EQ(toggle->isChecked(), expected) << k.title;
            const PlistValue stored = store->object(QString::fromLatin1(k.key));
            // The type is checked as well as the value, so an entry stored as something other than
            // a boolean does not pass.
            EXPECT_TRUE(stored.isBool() && stored.toBool() == expected) << k.key;
        }
    }
    // A change made elsewhere shows on the switch.
    c.restoreOriginal = false;
    QCoreApplication::processEvents();
    EXPECT_FALSE(find<QAbstractButton>(view, QStringLiteral("앱을 종료할 때 원래 색상으로 되돌리기"))->isChecked());
}

TEST_F(PreferencesViewTest, ChartScreenChoiceSetsSelectedChartOnly)
{
    Control c(store);
    PreferencesView view(c);
    auto* choice = find<QComboBox>(view, QStringLiteral("테스트 차트를 띄울 화면"));
    ASSERT_TRUE(choice);
    ASSERT_EQ(choice->count(), 2);
    EXPECT_EQ(choice->itemText(0), QStringLiteral("모든 화면"));
    EXPECT_EQ(choice->itemText(1), QStringLiteral("선택한 화면만"));
    for (int index : {1, 0}) {
        choice->setCurrentIndex(index);
        // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so the
        // signal is sent by hand after moving the index.
        emit choice->activated(index);
        EXPECT_EQ(c.selectedChartOnly.get(), index == 1);
        EXPECT_EQ(store->object(QStringLiteral("selectedChartOnly")).toBool(), index == 1);
    }
}

TEST_F(PreferencesViewTest, LoginSwitchShowsWhatTheAutostartFolderHolds)
{
    Control c(store);
    PreferencesView view(c);
    auto* toggle = find<QAbstractButton>(view, QStringLiteral("컴퓨터에 로그인하면 Ondalis 자동 실행"));
    ASSERT_TRUE(toggle);
    const QString failure = QStringLiteral("자동 실행 설정을 바꾸지 못했어요.");
    EXPECT_FALSE(toggle->isChecked());

    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_TRUE(QFileInfo::exists(LoginItem::entryPath()));
    EXPECT_EQ(view.login(), LoginItem::Status::enabled);
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_FALSE(shows(view, failure));

    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_FALSE(QFileInfo::exists(LoginItem::entryPath()));
    EXPECT_FALSE(toggle->isChecked());

    // A file where the autostart folder belongs: the change fails, the switch falls back
    // to what is there and the page says so; a later success removes the message.
    const QString folder = QFileInfo(LoginItem::entryPath()).absolutePath();
    // The folder made by the earlier success has to go, since a file cannot take the path of an
    // existing directory.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    // A plain file at the folder's path makes creating an entry inside it fail whatever the user's
    // rights are, which changing permissions would not do for root.
    blocker.close();
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_EQ(view.failure(), failure);
    EXPECT_TRUE(shows(view, failure));

    ASSERT_TRUE(QFile::remove(folder));
    // With the blocker removed the folder does not exist either, so this success also shows that
    // it is created again.
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_EQ(view.failure(), QString());
    EXPECT_FALSE(shows(view, failure));

    // A page built anew reads the entry afresh.
    PreferencesView again(c);
    EXPECT_TRUE(find<QAbstractButton>(again, QStringLiteral("컴퓨터에 로그인하면 Ondalis 자동 실행"))->isChecked());
}

TEST_F(PreferencesViewTest, RecheckReadsTheCapturePermissionAndTrust)
{
    sim.captureAccess = false;
    sim.trusted = false;
    Control c(store);
    PreferencesView view(c);
    EXPECT_TRUE(shows(view, QStringLiteral("허용 필요")));

    sim.captureAccess = true;
    sim.trusted = true;
    // Changing the simulated answer does not reach the controller by itself; it keeps the old
    // value until the recheck button is clicked.
    EXPECT_FALSE(c.trusted.get());
    QTest::mouseClick(find<QAbstractButton>(view, QStringLiteral("권한 다시 확인")), Qt::LeftButton);
    // Read without processing events first, so the recheck has to update both page and controller
    // within the click.
    EXPECT_TRUE(view.capture());
    EXPECT_TRUE(shows(view, QStringLiteral("허용됨")));
    EXPECT_FALSE(shows(view, QStringLiteral("허용 필요")));
    EXPECT_TRUE(c.trusted.get());
}

// Without colour effects nothing records the screen, so no permission is shown as granted
// or missing, whatever the capture check answers.
TEST_F(PreferencesViewTest, NothingRecordsTheScreenWithoutColourEffects)
{
    // Built from the services alone, with no colour effects. It is a local, so the fixture's
    // platform must be set again before the test returns; the checks in between are EXPECTs, which
    // do not leave early and skip that.
    Platform bare{sim.services()};
    setPlatform(&bare);
    for (bool access : {true, false}) {
        sim.captureAccess = access;
        Control c(store);
        PreferencesView view(c);
        EXPECT_TRUE(shows(view, QStringLiteral("사용하지 않음")));
        EXPECT_FALSE(shows(view, QStringLiteral("허용됨")));
        EXPECT_FALSE(shows(view, QStringLiteral("허용 필요")));
    }
    setPlatform(&platform);
}

// The page names no other system or its store, and offers no update check the program
// cannot do: versions come from the distribution.
TEST_F(PreferencesViewTest, TextsFitLinux)
{
    Control c(store);
    PreferencesView view(c);
    for (QWidget* w : view.findChildren<QWidget*>()) {
        QString text;
        if (auto* label = qobject_cast<QLabel*>(w)) text = label->text();
        // A button contributes its accessible name too, since a switch may carry its title only
        // there. Widgets of other kinds leave the text empty and pass.
        if (auto* button = qobject_cast<QAbstractButton*>(w)) text = button->text() + button->accessibleName();
        for (const QString& foreign : {QStringLiteral("맥"), QStringLiteral("macOS"), QStringLiteral("앱스토어"),
                                       QStringLiteral("⌘"), QStringLiteral("새 버전 확인")})
            EXPECT_FALSE(text.contains(foreign)) << qPrintable(text);
    }
    EXPECT_TRUE(shows(view, QStringLiteral("새 버전은 배포판의 패키지 관리자로 설치해요.")));
}

TEST_F(PreferencesViewTest, OptionsButtonOpensThePage)
{
    Control c(store);
    PanelRoot root(c);
    OptionsButton gear(c);
    EXPECT_EQ(gear.accessibleName(), QStringLiteral("기본 설정"));
    EXPECT_EQ(gear.toolTip(), QStringLiteral("기본 설정"));
    int resizes = 0;
    // The hook captures a local by reference and is cleared at the end, because the counter is
    // destroyed before the gear, the root and the controller are.
    c.resizeRGB = [&resizes]() { ++resizes; };

    QTest::mouseClick(&gear, Qt::LeftButton);
    EXPECT_TRUE(c.showingPreferences.get());
    // The click sets the controller's flag at once, but the root builds its layer when events are
    // processed.
    QCoreApplication::processEvents();
    ASSERT_TRUE(root.preferencesLayer());
    EXPECT_EQ(root.preferencesLayer()->findChildren<PreferencesView*>().size(), 1);

    QTest::mouseClick(&gear, Qt::LeftButton); // already open: nothing more
    // Two clicks, one resize: the second finds the page open and must not ask for the size again.
    EXPECT_EQ(resizes, 1);
    c.resizeRGB = nullptr;
}

} // namespace
