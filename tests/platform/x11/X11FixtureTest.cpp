// The fixture as CTest runs it: the state file of this very run reaches the tests through
// the environment, named for the ctest process, so a second run in the same build tree
// has a state file and a server of its own; starts at the same moment never share one.

#include "X11ServerTest.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <unistd.h>

TEST(X11Fixture, TestsFindTheStateOfTheirOwnRun)
{
    if (!qEnvironmentVariableIsEmpty("QUORVEL_X11_DISPLAY")) GTEST_SKIP() << "a display was given by hand";
    const QString path = fixtureStatePath();
    ASSERT_FALSE(path.isEmpty()) << "QUORVEL_X11_STATE is not set";
    EXPECT_TRUE(QFileInfo(path).fileName().contains(QString::number(::getppid()))) << path.toStdString();
    EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
}

namespace {

// The shell assignments of a state file.
QMap<QString, QString> stateValues(const QString& path)
{
    QMap<QString, QString> values;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return values;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const int eq = line.indexOf('=');
        if (eq > 0) values.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)).remove(u'\''));
    }
    return values;
}

} // namespace

TEST(X11Fixture, TwoStartsAtOnceEachGetAServerOfTheirOwn)
{
    // Both look for the first free number at the same moment; each must end up with the
    // server it started itself, not with the one that took the number first.
    QTemporaryDir dir;
    QProcess starts[2];
    QString states[2];
    for (int i = 0; i < 2; ++i) {
        states[i] = dir.filePath(QStringLiteral("state-%1").arg(i));
        starts[i].start(QStringLiteral(QUORVEL_X11_FIXTURE),
                        {QStringLiteral("start"), states[i], dir.filePath(QStringLiteral("work-%1").arg(i))});
    }
    for (QProcess& p : starts) ASSERT_TRUE(p.waitForFinished(60000));
    const QMap<QString, QString> first = stateValues(states[0]), second = stateValues(states[1]);
    const auto stopBoth = [&] {
        for (const QString& state : states) QProcess::execute(QStringLiteral(QUORVEL_X11_FIXTURE), {QStringLiteral("stop"), state});
    };
    if (first.contains(QStringLiteral("SKIP"))) {
        stopBoth();
        GTEST_SKIP() << first.value(QStringLiteral("SKIP")).toStdString();
    }
    EXPECT_EQ(starts[0].exitCode(), 0) << starts[0].readAllStandardError().toStdString();
    EXPECT_EQ(starts[1].exitCode(), 0) << starts[1].readAllStandardError().toStdString();
    const QString a = first.value(QStringLiteral("DISPLAY")), b = second.value(QStringLiteral("DISPLAY"));
    EXPECT_FALSE(a.isEmpty());
    EXPECT_NE(a, b);
    for (const auto* values : {&first, &second}) {
        const QString display = values->value(QStringLiteral("DISPLAY"));
        QFile lock(QStringLiteral("/tmp/.X%1-lock").arg(display.mid(1)));
        ASSERT_TRUE(lock.open(QIODevice::ReadOnly)) << display.toStdString();
        EXPECT_EQ(QString::fromLatin1(lock.readAll()).trimmed(), values->value(QStringLiteral("XORG_PID")))
            << display.toStdString() << " is served by another process than the one its state names";
    }
    stopBoth();
}
