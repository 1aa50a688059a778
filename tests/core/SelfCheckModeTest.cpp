// `quorvel --test` as a user runs it: the exact result lines, nothing on standard error,
// exit status 0, no scratch suite left behind; arguments that only resemble "--test" do not
// select the self-checks.

#include "ProgramEnvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct Outcome {
    int exitCode = -1;
    QString out, err;
    QStringList suites; // the self-checks' scratch suites left in the preferences folder
};

// The program runs at most `seconds`; the application mode is ended after that.
Outcome quorvel(const QStringList& args, int seconds = 60)
{
    QTemporaryDir config;
    QProcess p;
    p.setProcessEnvironment(programEnvironment(config.path()));
    p.start(QStringLiteral(QUORVEL_BINARY), args);
    if (!p.waitForFinished(seconds * 1000)) {
        p.kill();
        p.waitForFinished();
    }
    const QStringList suites = QDir(config.filePath(QStringLiteral("Quorvel")))
                                   .entryList({QStringLiteral("QV.*"), QStringLiteral("Quorvel.Preferences.*"),
                                               QStringLiteral("Quorvel.Undo.*")},
                                              QDir::Files);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError()),
            suites};
}

const char* const expectedLines =
    "Confirmation stays above the main panel and inside its screen\n"
    "Split divider and MacBook density geometry passed\n"
    "Monitor edges, Sidecar offset and reverse layout passed\n"
    "Sidecar window translation, round trip and bounds passed\n"
    "50-step history, delete, overwrite and save undo passed\n"
    "JSON roundtrip, collision, invalid import, offline overwrite passed\n"
    "Preset migration, save, rename and delete passed\n"
    "Clamshell 2/3, 1/3, unrelated screen and reconnect passed\n"
    "Group assignment, missing monitors and saved categories passed\n"
    "Saturation and contrast matrix tests passed\n"
    "Sidecar LUT and dimming tests passed\n"
    "Preferences, position decisions and session storage passed\n"
    "RGB lift, workspace and curve tests passed\n"
    "Tint direction, 21 neutral levels and brightness independence passed\n";

TEST(SelfCheckMode, PassingRunPrintsEveryGroupLineInOrder)
{
    for (const QStringList& args : {QStringList{"--test"}, QStringList{"--other", "--test"}}) {
        const Outcome r = quorvel(args);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(r.out, QString::fromUtf8(expectedLines));
        EXPECT_EQ(r.err, QString());
        EXPECT_EQ(r.suites, QStringList());
    }
}

TEST(SelfCheckMode, NeverTouchesTheUsersStore)
{
    // A damaged store in the user's folder: the checks neither read it (which would move it
    // aside) nor write beside it.
    QTemporaryDir config;
    const QString folder = config.filePath(QStringLiteral("Quorvel"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QByteArray damaged("bplist00 damaged by a sync tool");
    QFile file(folder + QStringLiteral("/Quorvel.plist"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(damaged);
    file.close();

    QProcess p;
    p.setProcessEnvironment(programEnvironment(config.path()));
    p.start(QStringLiteral(QUORVEL_BINARY), {QStringLiteral("--test")});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
              QStringList{QStringLiteral("Quorvel.plist")});
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), damaged);
}

TEST(SelfCheckMode, LookalikeArgumentsDoNotSelectIt)
{
    // Each is an option the program does not know: an error, and nothing starts.
    for (const QString& arg : {QStringLiteral("--Test"), QStringLiteral("--test=1"), QStringLiteral("-test")}) {
        const Outcome r = quorvel({arg}, 10);
        EXPECT_FALSE(r.out.contains(QStringLiteral("passed"))) << arg.toStdString();
        EXPECT_EQ(r.exitCode, 2) << arg.toStdString();
        EXPECT_TRUE(r.err.startsWith(QStringLiteral("quorvel: unknown option '%1'\n").arg(arg))) << r.err.toStdString();
    }
}

} // namespace
