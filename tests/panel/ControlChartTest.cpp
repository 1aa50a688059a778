// The chart companion driver against real child processes: small shell scripts stand in
// for the companion and record what they are sent.

#include "ChartCompanion.h"
#include "core/Control.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

namespace {

class ChartTest : public ChartCompanionTest {
protected:
    ChartTest() : ChartCompanionTest(QStringLiteral("Quorvel.Chart.")) {}
};

TEST_F(ChartTest, LineDescribesEveryScreenInOrderWithBottomLeftFrames)
{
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

TEST_F(ChartTest, MissingCompanionReportsAndRetries)
{
    Control::setChartProgramForTesting(dir.filePath(QStringLiteral("nowhere/Chart")));
    Control c(store);
    c.chart = 2;
    EXPECT_EQ(c.status.get(), QStringLiteral("테스트 차트 실행 실패"));
    c.status = QString();
    c.updateChart();
    EXPECT_EQ(c.status.get(), QStringLiteral("테스트 차트 실행 실패"));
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

TEST_F(ChartTest, FullPipeCountsAsAFailedWriteAndKeepsTheLastLine)
{
    // Never reads: the pipe fills and the non-blocking write is refused.
    companion(QStringLiteral("sleep 2"));
    Control c(store);
    c.chart = 4;
    bool failed = false;
    for (int i = 0; i < 64 && !failed; ++i) {
        c.referencePath = QString(8192, QChar('a' + i % 26)) + QString::number(i);
        c.updateChart();
        failed = c.status.get() == QStringLiteral("차트 연결 실패");
    }
    EXPECT_TRUE(failed);
    c.chart = 0;
}

} // namespace
