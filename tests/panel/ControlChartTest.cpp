// The chart companion driver against real child processes: small shell scripts stand in
// for the companion and record what they are sent.

#include "ChartCompanion.h"
#include "core/Control.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <functional>

namespace {

class ChartTest : public ChartCompanionTest {
protected:
    ChartTest() : ChartCompanionTest(QStringLiteral("Quorvel.Chart.")) {}
};

TEST_F(ChartTest, LineDescribesEveryScreenInOrderWithBottomLeftFrames)
{
    companion(QStringLiteral("cat > /dev/null"));
    Control c(store);
    c.chart = 2;
    QStringList expected;
    for (const Screen& s : sim.screens())
        expected << QStringLiteral("2 %1 %2 %3 %4 %5")
                        .arg(s.screenNumber.toUInt())
                        .arg(qint64(s.frame.minX()))
                        .arg(qint64(s.frame.minY()))
                        .arg(qint64(s.frame.width()))
                        .arg(qint64(s.frame.height()));
    ASSERT_EQ(expected.size(), 3);
    EXPECT_EQ(c.chartLine(), expected.join(';') + '\n');

    // Only the selected screen; none selected gives the bare line feed.
    c.selectedChartOnly = true;
    c.selected = 0;
    EXPECT_EQ(c.chartLine(), QStringLiteral("\n"));
    c.chart = 0;
}

TEST_F(ChartTest, ReferenceImageLineCarriesTheBase64OfAKoreanPath)
{
    companion(QStringLiteral("cat > /dev/null"));
    Control c(store);
    c.referencePath = QStringLiteral("/홈/사진 1.png");
    c.selectedChartOnly = true;
    c.selected = 1;
    c.chart = 4;
    const QString prefix = QString::fromLatin1(QStringLiteral("/홈/사진 1.png").toUtf8().toBase64()) + '|';
    EXPECT_TRUE(c.chartLine().startsWith(prefix + "4 1 0 "));
    c.chart = 0;
}

TEST_F(ChartTest, CompanionGetsEachChangedLineOnceAndEndOfInputWhenOff)
{
    companion(QStringLiteral("cat > \"$OUT\""));
    Control c(store);
    c.chart = 1;
    c.chart = 1; // same line: nothing more is written
    c.chart = 3;
    const QString text = received(2);
    const QStringList lines = text.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith("1 "));
    EXPECT_TRUE(lines[1].startsWith("3 "));
    EXPECT_EQ(c.status.get(), QString());
    c.chart = 0; // closes the input; cat ends by itself
}

// A companion that cannot start leaves no chart chosen: the failure is told once and
// clears like any other text, later messages show, and choosing again tries again.
TEST_F(ChartTest, MissingCompanionReportsOnceAndLeavesTheChartOff)
{
    Control::setChartProgramForTesting(dir.filePath(QStringLiteral("nowhere/Chart")));
    Control c(store);
    c.chart = 2;
    EXPECT_EQ(c.status.get(), QStringLiteral("테스트 차트 실행 실패"));
    EXPECT_EQ(c.chart.get(), 0) << "no chart runs";

    // The panel's tracking ticks no longer rewrite the failure over everything else.
    c.status = QStringLiteral("시스템이 가상 HiDPI 화면을 만들지 못했습니다.");
    c.updateChart();
    EXPECT_EQ(c.status.get(), QStringLiteral("시스템이 가상 HiDPI 화면을 만들지 못했습니다."));
    clock.advance(5.1);
    EXPECT_EQ(c.status.get(), QString()) << "the line clears as usual";

    companion(QStringLiteral("cat > \"$OUT\""));
    c.chart = 2;
    EXPECT_EQ(c.chart.get(), 2);
    EXPECT_TRUE(received(1).startsWith("2 "));
    c.chart = 0;
}

TEST_F(ChartTest, CompanionThatExitedIsStartedAgainWithTheFullLine)
{
    // Each run appends the first line it reads and ends.
    companion(QStringLiteral("head -n 1 >> \"$OUT\""));
    Control c(store);
    c.chart = 1;
    ASSERT_EQ(received(1).count('\n'), 1);
    // Let the first companion finish, then ask again with the same line.
    QThread::msleep(200);
    c.updateChart();
    const QStringList lines = received(2).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], lines[1]);
    c.chart = 0;
}

TEST_F(ChartTest, CompanionThatStopsReadingFailsTheWriteWithoutEndingTheProgram)
{
    // Closes its input at once and lingers: writes meet a pipe without a reader.
    companion(QStringLiteral("exec 0<&-; touch \"$OUT\"; sleep 2"));
    Control c(store);
    c.chart = 1;
    QThread::msleep(300);
    c.chart = 2;
    EXPECT_EQ(c.status.get(), QStringLiteral("차트 연결 실패"));
    c.chart = 0;
}

// Runs the event loop (the pipe's writable notifications) until `done` holds.
bool processUntil(const std::function<bool()>& done)
{
    QDeadlineTimer deadline(15000);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (done()) return true;
    }
    return false;
}

// What the companion recorded once it holds `lines` complete lines, with the event loop
// running meanwhile.
QString recordedIn(const QString& path, int lines)
{
    QString text;
    processUntil([&] {
        QFile f(path);
        text = f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
        return text.count(u'\n') >= lines;
    });
    return text;
}

TEST_F(ChartTest, SlowCompanionGetsEveryLineWholeAndTheNewestLast)
{
    // Reads nothing for a while: the first line, longer than the pipe holds, is cut by the
    // pipe; its rest goes out once the companion reads, then the newest of the later lines.
    companion(QStringLiteral("sleep 1; cat > \"$OUT\""));
    Control c(store);
    QStringList sent;
    for (int i = 0; i < 3; ++i) {
        c.referencePath = QString(100000, QChar('a' + i)) + QString::number(i);
        if (i == 0) c.chart = 4; // starts the companion with this line
        c.updateChart();
        sent << c.chartLine();
        EXPECT_EQ(c.status.get(), QString());
    }
    const QString text = recordedIn(out(), 2);
    EXPECT_EQ(text, sent[0] + sent[2]);
    EXPECT_EQ(c.status.get(), QString());
    c.chart = 0;
}

TEST_F(ChartTest, SwitchingOffClosesTheInputOnlyAfterTheCutLine)
{
    companion(QStringLiteral("sleep 1; cat > \"$OUT\""));
    Control c(store);
    c.referencePath = QString(200000, QChar('q'));
    c.chart = 4;
    const QString line = c.chartLine();
    c.chart = 0; // the pipe holds only part of the line yet
    EXPECT_EQ(recordedIn(out(), 1), line);
}

TEST_F(ChartTest, LineWaitingForACompanionThatEndsReportsTheFailure)
{
    // Never reads and ends: the waiting rest can never be delivered.
    companion(QStringLiteral("sleep 1"));
    Control c(store);
    c.referencePath = QString(200000, QChar('z'));
    c.chart = 4;
    EXPECT_EQ(c.status.get(), QString());
    EXPECT_TRUE(processUntil([&] { return c.status.get() == QStringLiteral("차트 연결 실패"); }));
    // The line counts as not sent: the next update starts a new companion and sends it.
    companion(QStringLiteral("cat > \"$OUT\""));
    c.updateChart();
    EXPECT_EQ(recordedIn(out(), 1), c.chartLine());
    c.chart = 0;
}

} // namespace
