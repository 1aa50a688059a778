// The split's monitors and the primary output it sets are server state that outlives the
// program: a signal ends the program with the monitors deleted and the primary output put
// back, also during a ratio change, and what a killed run left is undone when the program
// starts.

#include "ProgramEnvironment.h"
#include "X11ServerTest.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>

namespace {

int oursOn(XProbe& probe)
{
    int n = 0;
    for (const XProbe::Monitor& m : probe.monitors())
        if (m.name.startsWith(QLatin1String("QUORVEL-"))) ++n;
    return n;
}

class X11SplitExitTest : public X11ServerTest {
protected:
    QProcessEnvironment environment()
    {
        QProcessEnvironment env = programEnvironment(folder.path());
        env.insert(QStringLiteral("QUORVEL_PLATFORM"), QStringLiteral("x11"));
        env.insert(QStringLiteral("DISPLAY"), display);
        return env;
    }
    // Starts the shell with a split running, on a display that is not the main one;
    // false (with the reason) when it does not. `then` is what the child must print next.
    bool startSplit(QProcess& child, const QStringList& arguments = {}, const QByteArray& then = {})
    {
        child.setProcessEnvironment(environment());
        child.start(QStringLiteral(QUORVEL_SPLIT_CHILD), QStringList{QStringLiteral("other")} + arguments);
        if (!child.waitForStarted()) return false;
        const QByteArray wanted = "split running\n" + (then.isEmpty() ? QByteArray() : then + '\n');
        QDeadlineTimer deadline(20000);
        QByteArray out;
        while (out.count('\n') < wanted.count('\n') && child.state() == QProcess::Running &&
               !deadline.hasExpired()) {
            child.waitForReadyRead(100);
            out += child.readAllStandardOutput();
        }
        // A running split has made its display the primary output.
        if (out == wanted && (!then.isEmpty() || probe->primary() != primaryBefore)) return true;
        ADD_FAILURE() << out.toStdString() << child.readAllStandardError().toStdString();
        return false;
    }
    QTemporaryDir folder;
    unsigned long primaryBefore = 0;
    void SetUp() override
    {
        X11ServerTest::SetUp();
        if (probe) primaryBefore = probe->primary();
    }
};

TEST_F(X11SplitExitTest, EveryTerminationSignalDeletesTheMonitors)
{
    for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(sig);
        QProcess child;
        ASSERT_TRUE(startSplit(child));
        ASSERT_EQ(oursOn(*probe), 2);
        ASSERT_GT(child.processId(), 0);
        ::kill(pid_t(child.processId()), sig); // only the child this test started
        ASSERT_TRUE(child.waitForFinished(10000));
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
        EXPECT_EQ(oursOn(*probe), 0);
        EXPECT_EQ(probe->primary(), primaryBefore);
    }
}

TEST_F(X11SplitExitTest, ASignalDuringARatioChangeStartsNoNewSplit)
{
    QProcess child;
    ASSERT_TRUE(startSplit(child, {QStringLiteral("switch")}, "switching"));
    ::kill(pid_t(child.processId()), SIGTERM); // while the old split's restore settles
    ASSERT_TRUE(child.waitForFinished(10000));
    const QByteArray log = child.readAllStandardError();
    EXPECT_EQ(child.exitCode(), 0) << log.toStdString();
    EXPECT_FALSE(log.contains("Restarting the split")) << log.toStdString();
    EXPECT_EQ(oursOn(*probe), 0);
    EXPECT_EQ(probe->primary(), primaryBefore);
}

TEST_F(X11SplitExitTest, ProgramStartRemovesWhatAKilledRunLeft)
{
    QProcess child;
    ASSERT_TRUE(startSplit(child));
    child.kill(); // SIGKILL: nothing of the program runs any more
    ASSERT_TRUE(child.waitForFinished(10000));
    ASSERT_EQ(oursOn(*probe), 2);
    ASSERT_NE(probe->primary(), primaryBefore);

    QProcess program;
    program.setProcessEnvironment(environment());
    program.start(QStringLiteral(QUORVEL_BINARY), {});
    ASSERT_TRUE(program.waitForStarted());
    QDeadlineTimer deadline(20000);
    while (program.state() == QProcess::Running && (oursOn(*probe) != 0 || probe->primary() != primaryBefore) &&
           !deadline.hasExpired())
        program.waitForFinished(50);
    EXPECT_EQ(oursOn(*probe), 0);
    EXPECT_EQ(probe->primary(), primaryBefore);
    EXPECT_EQ(program.state(), QProcess::Running) << program.readAllStandardError().toStdString();
    program.terminate();
    ASSERT_TRUE(program.waitForFinished(10000));
    EXPECT_EQ(program.exitCode(), 0);
}

} // namespace
