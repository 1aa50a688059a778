#pragma once

// A scene of the simulated desktop read from JSON: its displays, running applications and
// windows and its permissions. Reading is strict: a missing required field, a wrong type,
// an unknown key, a number out of range or a reference to nothing fails with a message
// that names the field (for example "displays[1].modes[0].width: expected an integer
// from 1 to 65535"), and nothing is made.
//
// Format (tests/fixtures/scene-example.json shows every field):
// {
//   "displays": [ {                        required, in the system's order
//     "id": 1,                             required, 1 ... 4294967295, unique
//     "name": "Built-in Retina Display",   required
//     "uuid": "37D8832A-...",              optional, 8-4-4-4-12 hex digits, unique; absent: none
//     "builtin": false, "online": true, "active": true, "hasScreen": true,
//     "origin": [0, 0],                    top-left corner, whole points; a mirroring
//                                          display takes its master's origin instead
//     "modes": [ {"id": 1, "width": 1512, "height": 982,       required, not empty;
//                 "pixelWidth": 3024, "pixelHeight": 1964,      pixels default to points
//                 "refresh": 120} ],                            Hz, default 0
//     "lowResolutionDuplicates": [ ... ],  modes listed only when asked for
//     "current": 1,                        required, an I/O mode id of the lists above
//     "gammaCapacity": 256,                0 ... 65536 entries per table, 0: no gamma
//     "menuBar": 24, "dock": 0, "safeAreaTop": 0,               points, default 0
//     "mirrorOf": 0                        the id of the display it mirrors, 0: none
//   } ],
//   "apps": [ {"pid": 200, "name": "Editor", "policy": "regular|accessory|prohibited"} ],
//   "windows": [ {                         front to back
//     "number": 1, "pid": 200,             required; pid names an app of "apps"
//     "frame": [x, y, width, height],      required, global display points
//     "layer": 0, "onScreen": true, "listedInAX": true, "refusesMove": false,
//     "landsAt": [x, y],                   where a position write puts it instead
//     "subrole": "AXStandardWindow",       null: the attribute is not reported
//     "minimized": false, "fullScreen": false               null: not reported
//   } ],
//   "trusted": true, "captureAccess": true,
//   "virtualDisplays": {                   how displays this program creates come up
//     "screenDelay": 0,                    seconds until a screen shows it, -1: never
//     "fallbackMode": {mode},              it starts in this mode instead of its own
//     "modeDelay": 0,                      seconds until its own mode is offered, -1: never
//     "mirrors": false,                    it mirrors the main display
//     "lingers": 0                         seconds it stays after its release
//   },
//   "picker": {                            the content-sharing picker; absent: none
//     "answers": ["choose", "cancel"],     required, not empty: one per presentation, in
//                                          turn, starting over after the last: "choose"
//                                          (hands over "display"), "other" (another display
//                                          of the scene), "both" (the two together),
//                                          "cancel", "fail" (cannot start)
//     "display": 3,                        the display a choice hands over; required
//                                          unless every answer is "cancel" or "fail"
//     "error": -3801,                      the code a "fail" reports
//     "delay": 1                           seconds from the presentation to the answer
//   }
// }
// Every field not marked required may be left out and takes the default shown.

#include "SimContentPicker.h"
#include "SimDesktop.h"

#include <QJsonObject>
#include <QString>
#include <optional>
#include <vector>

struct SimScene {
    std::vector<SimDisplay> displays;
    std::vector<SimApp> apps;
    std::vector<SimWindow> windows;
    bool trusted = true;
    bool captureAccess = true;
    struct Virtual {
        double screenDelay = 0;
        std::optional<DisplayMode> fallbackMode;
        double modeDelay = 0;
        bool mirrors = false;
        double lingers = 0;
    } virtualDisplays;
    std::optional<SimContentPicker::Script> picker;

    // The scene of `json`, or none with the reason in `error`.
    static std::optional<SimScene> fromJson(const QJsonObject& json, QString* error);
};
