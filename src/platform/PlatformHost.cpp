#include "PlatformHost.h"

#include "platform/qt/QtKeyMonitors.h"
#include "platform/qt/QtScheduler.h"
#include "platform/sim/SimColorEffects.h"
#include "platform/sim/SimDesktop.h"
#include "platform/x11/X11Desktop.h"

struct PlatformHost::Owned {
    QtScheduler scheduler;
    std::unique_ptr<SimDesktop> sim;
    std::unique_ptr<SimColorEffects> simEffects;
    std::unique_ptr<QtKeyMonitors> simKeys;
    std::unique_ptr<X11Desktop> x11;
};

PlatformHost::PlatformHost() : owned_(std::make_unique<Owned>()), updater_(std::make_unique<NoUpdater>()) {}

PlatformHost::~PlatformHost()
{
    if (hasPlatform() && &::platform() == platform_.get()) setPlatform(nullptr);
}

std::unique_ptr<PlatformHost> PlatformHost::create(QString* error)
{
    std::unique_ptr<PlatformHost> host(new PlatformHost());
    const QString wanted = qEnvironmentVariable("QUORVEL_PLATFORM");
    if (!wanted.isEmpty() && wanted != QLatin1String("sim") && wanted != QLatin1String("x11")) {
        if (error) *error = QStringLiteral("QUORVEL_PLATFORM must be x11 or sim, not %1").arg(wanted);
        return nullptr;
    }
    // Without a choice, the X server named by DISPLAY when it can serve as a desktop.
    if (wanted == QLatin1String("x11") || (wanted.isEmpty() && X11Desktop::usable(QString()))) {
        QString why;
        host->owned_->x11 = X11Desktop::open(QString(), &why);
        if (!host->owned_->x11) {
            if (error) *error = QStringLiteral("cannot use the X server: %1").arg(why);
            return nullptr;
        }
        host->backend_ = QStringLiteral("x11");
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
            if (error) *error = QStringLiteral("cannot load the scene %1: %2").arg(scene, why);
            return nullptr;
        }
    }
    // The simulated screens show a plain picture once a capture of them starts.
    host->owned_->sim->capture.firstFrame = QColor(90, 120, 160);
    host->owned_->simEffects = std::make_unique<SimColorEffects>();
    Platform::Services s = host->owned_->sim->services();
    s.colorEffects = host->owned_->simEffects.get();
    host->owned_->simKeys = std::make_unique<QtKeyMonitors>();
    s.keyMonitors = host->owned_->simKeys.get();
    host->platform_ = std::make_unique<Platform>(s);
    return host;
}
