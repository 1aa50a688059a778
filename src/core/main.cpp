// The entry point. `--test` (exactly, in any position) runs the built-in self-checks
// instead of the application; `--help`, `--version` and unknown options are answered
// before anything starts (CommandLine.h).

#include "core/CommandLine.h"
#include "core/Delegate.h"
#include "core/HeapReuse.h"
#include "core/QtTranslations.h"
#include "core/SelfChecks.h"
#include "core/SingleInstance.h"
#include "core/TerminationSignals.h"
#include "core/WindowSystemCheck.h"
#include "platform/PlatformHost.h"
#include "platform/qt/EventLoopChoice.h"
#include "platform/qt/WindowPixels.h"
#include "panel/Theme.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv)
{
    const CommandLine command = CommandLine::parse(argc, argv);
    if (command.action == CommandLine::Action::selfCheck) return runSelfChecks();
    if (command.action != CommandLine::Action::run) return command.answer();

    // Qt would abort without a display; say what to do instead.
    if (const std::optional<QString> problem = windowSystemProblem(argc, argv)) {
        std::fprintf(stderr, "%s\n", qPrintable(*problem));
        return 1;
    }

    keepStoreBuffersForReuse();
    WindowPixels pixels = WindowPixels::inRequests();
    EventLoopChoice loop = EventLoopChoice::plain();
    QApplication app(argc, argv);
    pixels.connected();
    loop.made();
    QApplication::setApplicationName(QStringLiteral("Quorvel"));
    QApplication::setApplicationVersion(QStringLiteral(QUORVEL_VERSION));
    QApplication::setQuitOnLastWindowClosed(false);
    applyTheme();
    // Korean for what the user reads; the self-checks above and the logs stay English.
    useKoreanFormats();
    const std::unique_ptr<QTranslator> qtTexts = installQtTranslations();

    // One copy at a time, decided before any display is touched: a second start presents
    // the panel of the running instance and ends.
    SingleInstance instance;
    QString lockError;
    const SingleInstance::Claim claim = instance.claim(&lockError);
    if (claim == SingleInstance::Claim::Taken) {
        instance.askRunningToPresent();
        return 0;
    }
    if (claim == SingleInstance::Claim::Failed) {
        std::fprintf(stderr, "quorvel: %s\n", qPrintable(lockError));
        return 1;
    }

    QString error;
    std::unique_ptr<PlatformHost> host = PlatformHost::create(&error);
    if (!host) {
        std::fprintf(stderr, "quorvel: %s\n", qPrintable(error));
        return 1;
    }
    setPlatform(&host->platform());
    host->logChoice();

    int status = 0;
    {
        // Caught before the controller exists: building it already applies the remembered
        // colour, and a signal that arrives meanwhile is acted on once the loop runs.
        TerminationSignals termination;
        QObject::connect(&termination, &TerminationSignals::received, &app, &QCoreApplication::quit);
        Delegate delegate(host->updater());
        instance.listen([&delegate]() { delegate.applicationShouldHandleReopen(); });
        QTimer::singleShot(0, &delegate, &Delegate::applicationDidFinishLaunching);
        status = app.exec();
    }
    setPlatform(nullptr);
    return status;
}
