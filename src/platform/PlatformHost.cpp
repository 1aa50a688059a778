/*
 * Picks a backend from the environment, starts it and wraps its services in a `Platform`. Creation
 * settles the choice and its reason first, then either opens the X server or builds the simulated
 * desktop; a failure on either path returns null and fills `error` if given. Nothing here installs
 * the platform, yet the destructor uninstalls it when it is the current one.
 */
#include "PlatformHost.h"

#include "platform/qt/QtKeyMonitors.h"
#include "platform/qt/QtScheduler.h"
#include "platform/sim/SimColorEffects.h"
#include "platform/sim/SimDesktop.h"
#include "platform/x11/X11Desktop.h"

#include "platform/LogSubsystem.h"
#include "platform/SessionType.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcPlatform, QUORVEL_LOG_SUBSYSTEM ".Platform")

struct PlatformHost::Owned {
    // Declared first so that it is destroyed last, after the desktops that were handed a reference
    // to it.
    QtScheduler scheduler;
    std::unique_ptr<SimDesktop> sim;
    std::unique_ptr<SimColorEffects> simEffects;
    std::unique_ptr<QtKeyMonitors> simKeys;
    std::unique_ptr<X11Desktop> x11;
};

PlatformHost::PlatformHost() : owned_(std::make_unique<Owned>()), updater_(std::make_unique<NoUpdater>()) {}

PlatformHost::~PlatformHost()
{
    // `hasPlatform` has to come first, since the global `platform()` aborts when none is
    // installed. A different platform installed in the meantime stays. This runs before the
    // members are destroyed, so the global pointer never outlives its target.
    if (hasPlatform() && &::platform() == platform_.get()) setPlatform(nullptr);
}

std::unique_ptr<PlatformHost> PlatformHost::create(QString* error)
{
    // The constructor is private, so `std::make_unique` cannot reach it.
    std::unique_ptr<PlatformHost> host(new PlatformHost());
    const QString wanted = qEnvironmentVariable("QUORVEL_PLATFORM");
    if (!wanted.isEmpty() && wanted != QLatin1String("sim") && wanted != QLatin1String("x11")) {
        if (error) *error = QStringLiteral("QUORVEL_PLATFORM must be x11 or sim, not %1").arg(wanted);
        return nullptr;
    }
    // Without a choice, the X server named by DISPLAY when it can serve as a desktop.
    const QString display = qEnvironmentVariable("DISPLAY");
    QString unusable;
    // The server is probed only when no backend was named. An explicit "x11" goes straight to
    // opening, so its failure is reported instead of turning into the simulated desktop.
    const bool serverUsable = wanted.isEmpty() && !display.isEmpty() && X11Desktop::usable(QString(), &unusable);
    if (!wanted.isEmpty()) host->reason_ = QStringLiteral("QUORVEL_PLATFORM is %1").arg(wanted);
    else if (display.isEmpty()) host->reason_ = QStringLiteral("DISPLAY is not set");
    else if (serverUsable) host->reason_ = QStringLiteral("the X server %1 has RandR 1.5 and a connected output").arg(display);
    else host->reason_ = QStringLiteral("the X server %1 cannot serve: %2").arg(display, unusable);
    if (wanted == QLatin1String("x11") || serverUsable) {
        QString why;
        host->owned_->x11 = X11Desktop::open(QString(), &why);
        if (!host->owned_->x11) {
            if (error) *error = QStringLiteral("cannot use the X server: %1").arg(why);
            return nullptr;
        }
        host->backend_ = QStringLiteral("x11");
        // The platform holds plain pointers into `owned_`, which the class declares earlier and so
        // destroys later.
        host->platform_ = std::make_unique<Platform>(host->owned_->x11->services(host->owned_->scheduler));
        return host;
    }

    host->backend_ = QStringLiteral("sim");
    host->owned_->sim = std::make_unique<SimDesktop>(host->owned_->scheduler);
    const QString scene = qEnvironmentVariable("QUORVEL_SCENE");
    if (scene.isEmpty()) {
        host->owned_->sim->loadDefaultScene();
    } else {
        QString why;
        if (!host->owned_->sim->loadSceneFile(scene, &why)) {
            // Both values go into one `arg` call, so a "%2" inside the scene path is not taken for
            // a place marker.
            if (error) *error = QStringLiteral("cannot load the scene %1: %2").arg(scene, why);
            return nullptr;
        }
    }
    // The simulated screens show a plain picture once a capture of them starts.
    host->owned_->sim->capture.firstFrame = QColor(90, 120, 160);
    host->owned_->simEffects = std::make_unique<SimColorEffects>();
    // The effects and key monitors are added to this copy before the platform is built, because
    // `Platform` keeps its own copy and offers no way to change it.
    Platform::Services s = host->owned_->sim->services();
    s.colorEffects = host->owned_->simEffects.get();
    host->owned_->simKeys = std::make_unique<QtKeyMonitors>();
    s.keyMonitors = host->owned_->simKeys.get();
    host->platform_ = std::make_unique<Platform>(s);
    return host;
}

void PlatformHost::logChoice() const
{
    // A rectangle 1920 wide and 1080 high at the origin reads "1920x1080 at (0, 0)".
    const auto frame = [](const Rect& r) {
        return QStringLiteral("%1x%2 at (%3, %4)").arg(r.width()).arg(r.height()).arg(r.minX()).arg(r.minY());
    };
    qCInfo(lcPlatform).noquote() << QStringLiteral("platform %1 chosen: %2").arg(backend_, reason_);
    if (const QString sign = waylandSessionSign(); !sign.isEmpty())
        qCWarning(lcPlatform).noquote()
            << QStringLiteral("Wayland session (%1): X11 reaches only XWayland, so modes, gamma ramps and "
                              "monitors set here do not reach the real outputs, which the compositor owns")
                   .arg(sign);
    const Displays& displays = platform_->displays();
    const DisplayID main = displays.mainDisplayID();
    const std::vector<DisplayID> online = displays.onlineDisplayList();
    if (online.empty()) qCInfo(lcPlatform) << "no display found";
    for (const DisplayID id : online) {
        QString line = QStringLiteral("display %1: %2").arg(id).arg(frame(displays.bounds(id)));
        if (id == main) line += QStringLiteral(", main");
        if (!displays.isActive(id)) line += QStringLiteral(", inactive");
        qCInfo(lcPlatform).noquote() << line;
    }
    // Screen frames count y upward from the main screen's bottom-left corner, so a monitor's
    // position here can differ from its display line above.
    for (const Screen& s : platform_->screens().screens())
        qCInfo(lcPlatform).noquote() << QStringLiteral("screen \"%1\": %2, scale %3")
                                            .arg(s.localizedName, frame(s.frame))
                                            .arg(s.backingScaleFactor);
}
