// The settings a controller reads and writes, and the self-clearing status line.

#include "ControlFixture.h"

#include <QSignalSpy>

TEST_F(ControlTest, SettingsAreReadFromTheStandardStoreAndWrittenWhereTheyBelong)
{
    Defaults standard = Defaults::standard();
    {
        Control c(scratch());
        EXPECT_FALSE(*c.resumeLast);
        EXPECT_TRUE(*c.restoreOriginal);
        EXPECT_TRUE(*c.confirmChanges);
        EXPECT_FALSE(*c.selectedChartOnly);
        EXPECT_TRUE(*c.expandedRGB);
        EXPECT_TRUE(standard.keys().empty() && scratch().keys().empty()) << "building writes nothing";
    }

    standard.set(QStringLiteral("restoreOriginal"), PlistValue(QStringLiteral("no")));
    standard.set(QStringLiteral("confirmChanges"), PlistValue(false));
    standard.set(QStringLiteral("resumeLast"), PlistValue(qint64(1)));
    Control c(scratch());
    EXPECT_TRUE(*c.restoreOriginal) << "a value that is not a Boolean gives the default";
    EXPECT_FALSE(*c.confirmChanges);
    EXPECT_TRUE(*c.resumeLast) << "the Boolean getter takes a number";

    int resized = 0;
    c.resizeRGB = [&] { ++resized; };
    c.restoreOriginal = false;
    c.expandedRGB = true; // unchanged, still stored and still re-anchoring
    EXPECT_TRUE(scratch().object(QStringLiteral("restoreOriginal")).isBool());
    EXPECT_FALSE(scratch().object(QStringLiteral("restoreOriginal")).toBool());
    EXPECT_TRUE(standard.object(QStringLiteral("expandedRGB")).isBool());
    EXPECT_FALSE(scratch().object(QStringLiteral("expandedRGB")).isValid());
    EXPECT_EQ(resized, 1);

    c.showLooks = false; // unchanged: no re-anchoring
    EXPECT_EQ(resized, 1);
    c.showLooks = true;
    EXPECT_EQ(resized, 2);

    QSignalSpy changes(&c, &Observable::objectWillChange);
    c.bypass = false;
    c.bypass = false;
    EXPECT_EQ(changes.count(), 2) << "every write signals, also of the same value";
}

TEST_F(ControlTest, StatusClearsAfterItsDelay)
{
    struct Case {
        QString text;
        double delay;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("실행 취소 완료"), 1.6},
        {QStringLiteral("화면에 적용됨"), 1.6},
        {QStringLiteral("프리셋 적용"), 1.6},
        {QStringLiteral("두 화면에 적용됨"), 5.0},
        {QStringLiteral("색상 적용 실패 · HDR 및 디스플레이 설정 확인"), 5.0},
        {QStringLiteral("적용\u0301"), 5.0}, // a combining mark makes the last character another one
        {QStringLiteral("실행 취소 완료").normalized(QString::NormalizationForm_D), 1.6}, // decomposed syllables
    };
    Control c(scratch());
    for (const Case& k : cases) {
        c.status = k.text;
        clock.advance(k.delay - 0.05);
        EXPECT_EQ(*c.status, k.text) << k.text.toStdString();
        clock.advance(0.1);
        EXPECT_TRUE(c.status->isEmpty()) << k.text.toStdString();
    }
}

TEST_F(ControlTest, EveryStatusWriteRestartsItsDelayAndEmptyCancels)
{
    Control c(scratch());
    c.status = QStringLiteral("첫 안내");
    clock.advance(1.0);
    c.status = QStringLiteral("둘째 안내");
    clock.advance(4.5); // the first clearing would have run at 5 s
    EXPECT_EQ(*c.status, QStringLiteral("둘째 안내"));
    c.status = QStringLiteral("둘째 안내"); // the same text starts its delay again
    clock.advance(4.5);
    EXPECT_EQ(*c.status, QStringLiteral("둘째 안내"));
    clock.advance(1.0);
    EXPECT_TRUE(c.status->isEmpty());

    c.status = QStringLiteral("셋째 안내");
    const int pending = clock.pending();
    c.status = QString();
    EXPECT_EQ(clock.pending(), pending - 1);
}

// A drag writes the same text at every step: the line clears one delay after the last
// step, a shorter delay after a longer one still counts in full, and the steps start no
// timer each.
TEST_F(ControlTest, AStatusWrittenAtEveryStepClearsOneDelayAfterTheLast)
{
    const QString applied = QStringLiteral("화면에 적용됨");
    Control c(scratch());
    const int before = clock.scheduled();
    for (int step = 0; step < 100; ++step) {
        c.status = applied;
        clock.advance(0.01);
    }
    EXPECT_LE(clock.scheduled() - before, 2) << "a timer per step";
    clock.advance(1.6 - 0.01 - 0.05);
    EXPECT_EQ(*c.status, applied);
    clock.advance(0.1);
    EXPECT_TRUE(c.status->isEmpty());

    c.status = QStringLiteral("두 화면에 적용됨"); // 5 s
    clock.advance(1.0);
    c.status = applied; // 1.6 s, due before the pending wake-up
    clock.advance(1.55);
    EXPECT_EQ(*c.status, applied);
    clock.advance(0.1);
    EXPECT_TRUE(c.status->isEmpty());
    EXPECT_EQ(clock.pending(), 0);
}

namespace {

// Bytes in the standard store's place that no reader takes, read afresh by the next controller.
bool damageStandardStore()
{
    const QString standard = Defaults::standard().filePath();
    Defaults::forgetLoadedDomainsForTesting();
    QDir().mkpath(QFileInfo(standard).absolutePath());
    QFile f(standard);
    return f.open(QIODevice::WriteOnly) && f.write("not a property list") > 0;
}

} // namespace

TEST_F(ControlTest, AStoreThatCannotKeepWhatTheUserSetIsToldOnceInTheStatusLine)
{
    // The standard store is damaged: it is moved aside as the controller reads its settings.
    ASSERT_TRUE(damageStandardStore());
    // The scratch store is a folder: nothing can be read from it or written to it.
    ASSERT_TRUE(QDir().mkpath(scratch().filePath()));

    Control c(scratch());
    c.statusOnScreen(true); // the panel is open: a text cleared there has been seen
    clock.runPending();
    EXPECT_EQ(*c.status, QStringLiteral("설정 파일 손상 · 사본을 보관하고 새로 시작합니다."));
    c.status = QString();

    c.restoreOriginal = false;
    clock.runPending();
    EXPECT_EQ(*c.status, QStringLiteral("설정 파일을 읽을 수 없어 변경 사항을 저장하지 않습니다."));
    c.status = QString();
    c.restoreOriginal = true; // the same problem again: the log says it, the panel once
    clock.runPending();
    EXPECT_TRUE(c.status->isEmpty());
    EXPECT_TRUE(QFileInfo(scratch().filePath()).isDir());
}

// A store problem found while the panel is closed (at start-up, say) stays in the line,
// whatever else is said or cleared meanwhile, until the line has been on screen for the
// usual delay in one go.
TEST_F(ControlTest, AStoreProblemWaitsUntilTheStatusLineHasShownIt)
{
    const QString damaged = QStringLiteral("설정 파일 손상 · 사본을 보관하고 새로 시작합니다.");
    ASSERT_TRUE(damageStandardStore());
    Control c(scratch());
    clock.runPending();
    ASSERT_EQ(*c.status, damaged);
    clock.advance(60);
    EXPECT_EQ(*c.status, damaged) << "no delay runs while the line is not on screen";
    c.status = QString(); // a display change selects again
    EXPECT_EQ(*c.status, damaged);
    c.status = QStringLiteral("화면에 적용됨");
    clock.advance(1.7);
    EXPECT_EQ(*c.status, damaged) << "back once the other text is gone";

    c.statusOnScreen(true);
    clock.advance(4.9);
    c.statusOnScreen(false); // closed before its time
    clock.advance(60);
    EXPECT_EQ(*c.status, damaged);
    c.statusOnScreen(true);
    clock.advance(4.9);
    EXPECT_EQ(*c.status, damaged) << "a full delay again";
    clock.advance(0.2);
    EXPECT_TRUE(c.status->isEmpty());
    c.statusOnScreen(false);
    c.status = QStringLiteral("다른 안내");
    c.status = QString();
    EXPECT_TRUE(c.status->isEmpty()) << "told once";
}
