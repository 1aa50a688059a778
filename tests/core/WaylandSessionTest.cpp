// A Wayland session, where the program's changes stay inside XWayland: one line in the log
// at start, and a notice in the panel's status line that stands whenever nothing else is
// said there. X11 sessions are as before.

#include "ControlFixture.h"
#include "ProgramEnvironment.h"

#include "panel/Panel.h"
#include "panel/StatusLine.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QTemporaryDir>

namespace {

const QString notice = QStringLiteral("Wayland 세션에서는 화면 설정과 색 조정이 적용되지 않습니다");

// The session variables for one test, put back afterwards.
class Session {
public:
    Session(const char* type, const char* waylandDisplay)
    {
        set("XDG_SESSION_TYPE", type);
        set("WAYLAND_DISPLAY", waylandDisplay);
    }
    ~Session()
    {
        qunsetenv("XDG_SESSION_TYPE");
        qunsetenv("WAYLAND_DISPLAY");
    }

private:
    static void set(const char* name, const char* value)
    {
        if (value) qputenv(name, value);
        else qunsetenv(name);
    }
};

class WaylandSessionTest : public ControlTest {};

TEST_F(WaylandSessionTest, NoticeStandsInTheStatusLineOfAWaylandSession)
{
    for (const auto& [type, display] : {std::pair<const char*, const char*>{"wayland", nullptr},
                                        std::pair<const char*, const char*>{"tty", "wayland-0"}}) {
        const Session session(type, display);
        Control c;
        EXPECT_EQ(c.status.get(), notice) << type;
        Panel panel(c);
        panel.show();
        QCoreApplication::processEvents();
        const auto* line = panel.findChild<StatusLine*>(QStringLiteral("StatusLine"));
        ASSERT_TRUE(line);
        EXPECT_EQ(line->text(), notice);
        EXPECT_EQ(line->shownText(), notice) << "the whole line fits";

        // Another text has its time, then the notice is back; it never expires itself.
        c.status = QStringLiteral("화면에 적용됨");
        clock.advance(1.7);
        EXPECT_EQ(c.status.get(), notice);
        c.status = QString();
        EXPECT_EQ(c.status.get(), notice);
        clock.advance(60);
        EXPECT_EQ(c.status.get(), notice);
    }
}

TEST_F(WaylandSessionTest, X11SessionHasNoNotice)
{
    const Session session("x11", nullptr);
    Control c;
    EXPECT_EQ(c.status.get(), QString());
    EXPECT_TRUE(c.standingNotice.isEmpty());
    c.status = QStringLiteral("화면에 적용됨");
    clock.advance(1.7);
    EXPECT_EQ(c.status.get(), QString());
}

TEST(WaylandSessionProcess, StartSaysSoInOneLogLine)
{
    for (const bool wayland : {true, false}) {
        QTemporaryDir config;
        QProcessEnvironment env = programEnvironment(config.path());
        env.insert(QStringLiteral("XDG_SESSION_TYPE"), wayland ? QStringLiteral("wayland") : QStringLiteral("x11"));
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(QUORVEL_BINARY), {});
        ASSERT_TRUE(p.waitForStarted());
        QString log;
        QDeadlineTimer deadline(10000);
        while (p.state() == QProcess::Running && !log.contains(QStringLiteral("screen \"")) && !deadline.hasExpired()) {
            p.waitForReadyRead(100);
            log += QString::fromLocal8Bit(p.readAllStandardError());
        }
        p.terminate();
        ASSERT_TRUE(p.waitForFinished(10000));
        log += QString::fromLocal8Bit(p.readAllStandardError());
        EXPECT_EQ(log.count(QStringLiteral("Wayland session (XDG_SESSION_TYPE=wayland): ")), wayland ? 1 : 0)
            << log.toStdString();
    }
}

} // namespace
