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
    // Why that backend was chosen, for the start-up log.
    QString reason() const { return reason_; }
    // Logs the backend, why it was chosen, and the displays and screens it found.
    void logChoice() const;

private:
    PlatformHost();
    struct Owned;
    std::unique_ptr<Owned> owned_;
    std::unique_ptr<Platform> platform_;
    std::unique_ptr<Updater> updater_;
    QString backend_;
    QString reason_;
};
