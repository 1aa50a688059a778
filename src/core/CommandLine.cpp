/*
 * Turns the arguments into one CommandLine value and prints the reply for those that end the
 * program at once. Parsing makes two passes: the first looks for --test alone, the second goes
 * left to right and stops at the first argument that decides. answer() then works from the stored
 * action and writes nothing for run or selfCheck.
 */
#include "CommandLine.h"

#include <cstdio>
#include <cstring>

namespace {

// Qt's options that take a value in the next argument, and those that stand alone. Qt
// accepts each with one dash or two.
const char* const qtOptionsWithValue[] = {"platform", "platformpluginpath", "platformtheme", "plugin",
                                          "qwindowgeometry", "qwindowicon", "qwindowtitle", "session",
                                          "display", "geometry", "style", "stylesheet"};
const char* const qtFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

// The option's name without its leading dashes when it is one of Qt's; null otherwise.
const char* qtOptionName(const char* arg)
{
    if (arg[0] != '-') return nullptr;
    // Both -platform and --platform leave "platform". A bare - or -- leaves an empty name, which
    // matches no entry.
    const char* name = arg[1] == '-' ? arg + 2 : arg + 1;
    for (const char* known : qtOptionsWithValue)
        if (std::strcmp(name, known) == 0) return known;
    for (const char* known : qtFlags)
        if (std::strcmp(name, known) == 0) return known;
    return nullptr;
}

bool takesValue(const char* name)
{
    for (const char* known : qtOptionsWithValue)
        if (std::strcmp(name, known) == 0) return true;
    return false;
}

CommandLine failure(const QString& problem) { return CommandLine{CommandLine::Action::error, problem}; }

} // namespace

CommandLine CommandLine::parse(int argc, const char* const* argv)
{
    // The program path included, as it always was.
    for (int i = 0; i < argc; ++i)
        if (std::strcmp(argv[i], "--test") == 0) return CommandLine{Action::selfCheck, {}};

    // The first deciding argument wins: --help --bogus shows the help, while --bogus --help
    // reports the unknown option.
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) return CommandLine{Action::help, {}};
        if (std::strcmp(arg, "--version") == 0) return CommandLine{Action::version, {}};
        if (const char* qt = qtOptionName(arg)) {
            if (takesValue(qt)) {
                if (i + 1 >= argc) return failure(QStringLiteral("option '%1' needs a value").arg(QString::fromLocal8Bit(arg)));
                // Steps over the value so that it is not judged as an option itself: with
                // -platform offscreen --version, the next argument looked at is --version. A value
                // that starts with a dash is skipped in the same way.
                ++i;
            }
            continue;
        }
        // Other words are ignored, as they always were; an unknown option is an error.
        if (arg[0] == '-' && arg[1] != '\0')
            return failure(QStringLiteral("unknown option '%1'").arg(QString::fromLocal8Bit(arg)));
    }
    return CommandLine{Action::run, {}};
}

QString CommandLine::helpText()
{
    return QStringLiteral(
        "Usage: quorvel [--help | --version | --test] [Qt options]\n"
        "Manages every display from a panel in the system tray: modes, colour, arrangement,\n"
        "window placement, a split into two virtual displays, test charts and looks.\n"
        "\n"
        "  -h, --help   show this help and exit\n"
        "  --version    show the version and exit\n"
        "  --test       run the built-in self-checks and exit (status 0 when all hold)\n"
        "\n"
        "Qt's window-system options, such as -platform NAME or -display NAME, go on to Qt.\n"
        "Environment: QUORVEL_PLATFORM=x11|sim chooses the backend; QUORVEL_SCENE=FILE\n"
        "gives the simulated desktop a scene.\n");
}

// QUORVEL_VERSION has to be a string literal, because it is joined to the text around it at
// compile time.
QString CommandLine::versionText() { return QStringLiteral("quorvel " QUORVEL_VERSION "\n"); }

int CommandLine::answer() const
{
    switch (action) {
    case Action::help:
        // The temporary byte array lives until the end of the whole expression, so the pointer
        // stays valid for the call.
        std::fputs(helpText().toLocal8Bit().constData(), stdout);
        return 0;
    case Action::version:
        std::fputs(versionText().toLocal8Bit().constData(), stdout);
        return 0;
    case Action::error:
        std::fprintf(stderr, "quorvel: %s\nTry 'quorvel --help' for more information.\n",
                     problem.toLocal8Bit().constData());
        return 2;
    // Named rather than left to a default, so a compiler that checks switches over enums can point
    // out an action added later.
    case Action::run:
    case Action::selfCheck:
        break;
    }
    return 0;
}
