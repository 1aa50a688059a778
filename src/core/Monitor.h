#pragma once

// One connected display: the live ID every platform call addresses it by, the name shown
// to the user, and the persistent token everything stored per display is keyed by. A
// monitor's identity is its `id`.

#include "platform/DisplayTypes.h"

#include <QString>

struct Screen;

struct Monitor {
    DisplayID id = 0;  // 0 when the screen carries no display number
    QString name;
    QString token;     // the display's UUID in upper case, else the decimal text of `id`

    // The monitor of a screen of the window system; this is also how a screen is mapped to
    // its display ID.
    explicit Monitor(const Screen& screen);
    Monitor(DisplayID id, QString name, QString token);

    // A Sidecar or AirPlay display, whose gamma tables have no effect: never a built-in
    // one; otherwise one whose name says so.
    bool streamed() const;
};
