#pragma once

// Builds and owns the platform of the running program. QUORVEL_PLATFORM chooses the
// backend: "x11" (the X server named by DISPLAY) or "sim" (the simulated desktop, with the
// scene file named by QUORVEL_SCENE or the built-in scene). Without it, x11 is used when
// DISPLAY names a server with RandR 1.5 and a connected output, else sim.

#include "platform/Platform.h"
#include "platform/Updater.h"

#include <QString>
#include <memory>

class PlatformHost {
public:
    // None when the chosen backend cannot start; `error` then says why.
    static std::unique_ptr<PlatformHost> create(QString* error);
    ~PlatformHost();

    Platform& platform() { return *platform_; }
    Updater& updater() { return *updater_; }
    // "x11" or "sim".
    QString backend() const { return backend_; }

private:
    PlatformHost();
    struct Owned;
    std::unique_ptr<Owned> owned_;
    std::unique_ptr<Platform> platform_;
    std::unique_ptr<Updater> updater_;
    QString backend_;
};
