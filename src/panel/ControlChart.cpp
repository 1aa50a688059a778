// The driver of the chart companion: a separate program "Chart" beside the main
// executable that draws test charts full-screen. It is fed one text line on its standard
// input whenever the chosen screens or the chart change, and told by the end of its input
// that the chart is off.

#include "core/Control.h"
#include "core/Monitor.h"
#include "panel/ChartFeed.h"
#include "platform/Platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

QString chartProgramOverride;

// Whether the child still runs; reaps it when it has ended.
bool running(qint64 pid)
{
    int wstatus = 0;
    const pid_t r = ::waitpid(static_cast<pid_t>(pid), &wstatus, WNOHANG);
    return r == 0;
}

// Starts `program` with the read end of a new pipe as its standard input. On success the
// write end, non-blocking and closed on exec (so later children never hold it open), is
// returned with the child's process ID.
bool spawnWithPipe(const QString& program, qint64& pid, int& writeEnd)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);

    const QByteArray path = QFile::encodeName(program);
    char* argv[] = {const_cast<char*>(path.constData()), nullptr};
    pid_t child = 0;
    const int rc = ::posix_spawn(&child, path.constData(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[0]);
    if (rc != 0) {
        ::close(fds[1]);
        return false;
    }
    ::fcntl(fds[1], F_SETFL, ::fcntl(fds[1], F_GETFL) | O_NONBLOCK);
    pid = child;
    writeEnd = fds[1];
    return true;
}

} // namespace

QString Control::chartProgram()
{
    if (!chartProgramOverride.isEmpty()) return chartProgramOverride;
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Chart"));
}

void Control::setChartProgramForTesting(const QString& path) { chartProgramOverride = path; }

QString Control::chartLine() const
{
    QStringList entries;
    for (const Screen& screen : platform().screens().screens()) {
        const DisplayID id = Monitor(screen).id;
        if (selectedChartOnly && id != selected) continue;
        const Rect& f = screen.frame;
        entries << QStringLiteral("%1 %2 %3 %4 %5 %6")
                       .arg(*chart)
                       .arg(id)
                       .arg(static_cast<qint64>(f.minX()))
                       .arg(static_cast<qint64>(f.minY()))
                       .arg(static_cast<qint64>(f.width()))
                       .arg(static_cast<qint64>(f.height()));
    }
    QString line = entries.join(QLatin1Char(';')) + QLatin1Char('\n');
    if (chart == 4) line.prepend(QString::fromLatin1(referencePath.toUtf8().toBase64()) + QLatin1Char('|'));
    return line;
}

void Control::updateChart()
{
    // Companions replaced earlier end on their own once their input is closed.
    std::erase_if(exitingHelpers, [](qint64 pid) { return !running(pid); });

    std::erase_if(closingFeeds, [](const std::shared_ptr<ChartFeed>& f) { return f->closed(); });

    if (chart == 0) {
        // The input closes once a line cut by a full pipe is complete.
        if (feed) {
            feed->closeWhenDelivered();
            if (!feed->closed()) closingFeeds.push_back(feed);
        } else if (input) {
            ::close(*input);
        }
        feed.reset();
        if (helper && running(*helper)) exitingHelpers.push_back(*helper);
        input.reset();
        helper.reset();
        lastFrame.clear();
        return;
    }

    const QString line = chartLine();

    if (!helper || !running(*helper)) {
        qint64 pid = 0;
        int fd = -1;
        if (!spawnWithPipe(chartProgram(), pid, fd)) {
            status = QStringLiteral("테스트 차트 실행 실패");
            // No chart runs, so none is chosen: the card says so, and the panel's ticks do
            // not try again and write the failure over every later message.
            chart = 0;
            return;
        }
        feed.reset();
        if (input) ::close(*input);
        helper = pid;
        input = fd;
        lastFrame.clear();
        // A line that cannot be delivered later is not the last line sent: the next update
        // writes again (or, once the companion is known to have ended, starts a new one).
        feed = std::make_shared<ChartFeed>(fd, [this] {
            status = QStringLiteral("차트 연결 실패");
            lastFrame.clear();
        });
    }

    if (line == lastFrame) return;
    if (feed && feed->send(line.toUtf8()) == ChartFeed::Sent::Failed) {
        status = QStringLiteral("차트 연결 실패");
        return;
    }
    lastFrame = line;
}
