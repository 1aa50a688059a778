// The command line as a user types it: help and version answer on standard output and end
// with status 0 even where no display could be opened; an unknown option is one line on
// standard error and status 2; Qt's own options pass.

#include "core/CommandLine.h"
#include "ProgramEnvironment.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

namespace {

CommandLine::Action parsed(std::vector<const char*> args)
{
    args.insert(args.begin(), "quorvel");
    return CommandLine::parse(int(args.size()), args.data()).action;
}

TEST(CommandLine, ChoosesWhatTheArgumentsAskFor)
{
    using A = CommandLine::Action;
    const struct {
        std::vector<const char*> args;
        A action;
    } cases[] = {
        {{}, A::run},
        {{"--help"}, A::help},
        {{"-h"}, A::help},
        {{"--version"}, A::version},
        {{"--test"}, A::selfCheck},
        {{"--bogus", "--test"}, A::selfCheck}, // `--test` anywhere wins, as it always did
        {{"--help", "--test"}, A::selfCheck},
        {{"--bogus"}, A::error},
        {{"-x"}, A::error},
        {{"--Test"}, A::error},
        {{"--version=1"}, A::error},
        {{"--bogus", "--help"}, A::error}, // taken in order
        {{"--help", "--bogus"}, A::help},
        {{"-platform", "offscreen"}, A::run},
        {{"--platform", "offscreen", "-reverse"}, A::run},
        {{"-platform"}, A::error}, // the value is missing
        {{"-display", ":3", "--version"}, A::version},
        {{"-platform", "--help"}, A::run}, // "--help" is the platform's name here
        {{"word"}, A::run},
        {{"-"}, A::run},
    };
    for (const auto& c : cases) {
        std::string shown;
        for (const char* a : c.args) shown += std::string(a) + " ";
        EXPECT_EQ(parsed(c.args), c.action) << shown;
    }
}

struct Outcome {
    int exitCode = -1;
    QByteArray out, err;
};

// Without any display and without Qt's platform chosen: help and version must not need one.
Outcome quorvel(const QStringList& args)
{
    QTemporaryDir config;
    QProcessEnvironment env = programEnvironment(config.path());
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("QUORVEL_PLATFORM"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(QUORVEL_BINARY), args);
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished();
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}

TEST(CommandLine, HelpAndVersionAnswerAndEnd)
{
    const Outcome help = quorvel({QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0) << help.err.toStdString();
    EXPECT_TRUE(help.out.startsWith("Usage: quorvel ")) << help.out.toStdString();
    for (const char* option : {"--help", "--version", "--test"})
        EXPECT_TRUE(help.out.contains(option)) << option;
    EXPECT_EQ(help.err, QByteArray());

    const Outcome version = quorvel({QStringLiteral("--version")});
    EXPECT_EQ(version.exitCode, 0) << version.err.toStdString();
    EXPECT_EQ(version.out, QByteArray("quorvel " QUORVEL_VERSION "\n"));
    EXPECT_EQ(version.err, QByteArray());
}

TEST(CommandLine, UnknownOptionIsAnErrorWithStatus2)
{
    const Outcome r = quorvel({QStringLiteral("--frobnicate")});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.out, QByteArray());
    EXPECT_EQ(r.err, QByteArray("quorvel: unknown option '--frobnicate'\n"
                                "Try 'quorvel --help' for more information.\n"));
}

} // namespace
