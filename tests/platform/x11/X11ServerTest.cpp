/*
 * Finds an X server to test against and gives each test two connections to it: a probe that
 * arranges and inspects the server, and the backend under test. A display given in the environment
 * wins over the state file, and a failed lookup travels back as an empty name plus a reason, which
 * becomes the skip message. Tests then change the server through the probe and pump Qt events
 * until the backend has caught up.
 */
#include "X11ServerTest.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <unistd.h>

QString fixtureStatePath()
{
    QString path = qEnvironmentVariable("QUORVEL_X11_STATE");
    return path.replace(QStringLiteral("{run}"), QString::number(::getppid()));
}

QString fixtureDisplay(QString* reason)
{
    const QString given = qEnvironmentVariable("QUORVEL_X11_DISPLAY");
    if (!given.isEmpty()) return given;
    const QString path = fixtureStatePath();
    if (path.isEmpty()) {
        *reason = QStringLiteral("no X server: neither QUORVEL_X11_STATE nor QUORVEL_X11_DISPLAY is set; run the "
                                 "tests through ctest, which starts one");
        return {};
    }
    return displayFromState(path, reason);
}

QString X11ServerTest::serverDisplay(QString* reason) { return fixtureDisplay(reason); }

QString displayFromState(const QString& path, QString* reason)
{
    QFile state(path);
    if (!state.open(QIODevice::ReadOnly)) {
        *reason = QStringLiteral("no X server: %1 is missing; run the tests through ctest, which starts one, "
                                 "or set QUORVEL_X11_DISPLAY")
                      .arg(path);
        return {};
    }
    QString displayName;
    for (const QByteArray& line : state.readAll().split('\n')) {
        const int eq = line.indexOf('=');
        if (eq < 0) continue;
        QString value = QString::fromUtf8(line.mid(eq + 1)).trimmed();
        // The size check keeps a lone quote, which both starts and ends with one, from being cut.
        // DISPLAY=':7' yields :7.
        if (value.size() >= 2 && value.startsWith(QLatin1Char('\'')) && value.endsWith(QLatin1Char('\'')))
            value = value.mid(1, value.size() - 2);
        // A SKIP line wins even when a DISPLAY line came before it.
        if (line.startsWith("SKIP=")) {
            *reason = QStringLiteral("no X server: ") + value;
            return {};
        }
        if (line.startsWith("DISPLAY=")) displayName = value;
    }
    if (displayName.isEmpty()) *reason = QStringLiteral("no X server: %1 names no display").arg(path);
    return displayName;
}

void X11ServerTest::SetUp()
{
    QString reason;
    display = serverDisplay(&reason);
    // Skipping returns from here with probe and desktop still null, so a derived SetUp must check
    // before using them.
    if (display.isEmpty()) GTEST_SKIP() << reason.toStdString();
    probe = std::make_unique<XProbe>(display);
    ASSERT_TRUE(probe->ok()) << "cannot connect to " << display.toStdString();
    // The layout is reset before the backend opens, so the backend starts from the known layout.
    ASSERT_TRUE(probe->resetLayout()) << "cannot put the server back into its starting layout";
    QString error;
    desktop = X11Desktop::open(display, &error);
    ASSERT_TRUE(desktop) << error.toStdString();
}

void X11ServerTest::TearDown()
{
    desktop.reset();
    probe.reset();
}

DisplayID X11ServerTest::id(const QString& output) { return DisplayID(probe->output(output).id); }

bool X11ServerTest::waitUntil(const std::function<bool()>& done)
{
    QElapsedTimer t;
    t.start();
    // The condition is tested before the clock, so one that already holds returns without handling
    // any events.
    while (!done()) {
        if (t.elapsed() > 5000) return false;
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    return true;
}

bool X11ServerTest::startCompositor(QProcess& manager)
{
    const QString xcompmgr = QStandardPaths::findExecutable(QStringLiteral("xcompmgr"));
    if (xcompmgr.isEmpty()) return false;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    manager.setProcessEnvironment(env);
    manager.start(xcompmgr, {QStringLiteral("-n")});
    // True means only that the process launched; it may not be managing the display yet.
    return manager.waitForStarted();
}

void X11ServerTest::settle()
{
    probe->sync();
    desktop->cursorPosition(); // a round trip: whatever the server sent before has arrived
    // Twenty passes 5 ms apart give queued events and short timers at least 100 ms.
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
}
