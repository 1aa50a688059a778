#pragma once

// Display-configuration transactions: modes, mirroring and origins staged together and
// applied at completion, or dropped by cancelling.

#include "DisplayTypes.h"

using DisplayConfig = quint64; // 0 = no configuration

enum class ConfigureOption : int {
    ForAppOnly = 0,
    ForSession = 1,  // lasts for the login session
    Permanently = 2, // survives the session
};

class Configuration {
public:
    virtual ~Configuration() = default;

    // Starts a transaction; `config` receives its handle, or 0 when none could be made.
    virtual DisplayError begin(DisplayConfig& config) = 0;
    virtual DisplayError configureMode(DisplayConfig config, DisplayID id, const DisplayMode& mode) = 0;
    // `master` 0 ends the mirroring of `id`.
    virtual DisplayError configureMirror(DisplayConfig config, DisplayID id, DisplayID master) = 0;
    virtual DisplayError configureOrigin(DisplayConfig config, DisplayID id, qint32 x, qint32 y) = 0;
    virtual DisplayError complete(DisplayConfig config, ConfigureOption option) = 0;
    virtual DisplayError cancel(DisplayConfig config) = 0;
};
