// The program's shell on the X server named by DISPLAY with a split running: the same
// platform, termination signals and delegate as `quorvel`, with the split started at 70
// percent on the main output once the shell has launched (with "other", on the first
// output that is not the main one). Prints "split running" when the split stands; with
// "switch" it then asks for 50 percent and prints "switching". Then it waits for a
// signal; the test that starts it checks what the server holds after the signal.

#include "core/Control.h"
#include "core/Delegate.h"
#include "core/TerminationSignals.h"
#include "platform/PlatformHost.h"
#include "split/Zones.h"

#include <QApplication>
#include <QStringList>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QString error;
    std::unique_ptr<PlatformHost> host = PlatformHost::create(&error);
    if (!host) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    setPlatform(&host->platform());
    int status = 0;
    {
        TerminationSignals termination;
        QObject::connect(&termination, &TerminationSignals::received, &app, &QCoreApplication::quit);
        Delegate delegate(host->updater());
        QTimer::singleShot(0, &delegate, &Delegate::applicationDidFinishLaunching);
        const QStringList arguments = app.arguments();
        QTimer::singleShot(100, &delegate, [&delegate, arguments]() {
            const DisplayID main = platform().displays().mainDisplayID();
            delegate.c.selected = main;
            if (arguments.contains(QStringLiteral("other")))
                for (const DisplayID id : platform().displays().onlineDisplayList())
                    if (id != main) {
                        delegate.c.selected = id;
                        break;
                    }
            Zones::shared().choose(delegate.c, 70);
            std::printf(Zones::shared().active ? "split running\n" : "no split: %s\n",
                        qPrintable(delegate.c.status.get()));
            if (Zones::shared().active && arguments.contains(QStringLiteral("switch"))) {
                Zones::shared().choose(delegate.c, 50);
                std::printf(Zones::shared().switching ? "switching\n" : "not switching\n");
            }
            std::fflush(stdout);
        });
        status = app.exec();
    }
    setPlatform(nullptr);
    return status;
}
