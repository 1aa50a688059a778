#pragma once

// The event loop the program runs on. Qt's xcb backend runs on GLib's main loop unless
// QT_NO_GLIB is set, and GLib writes its wake-up descriptor once for every event posted to
// the loop: a slider step posts its views' re-read and its repaint, and Qt's reader thread
// posts the server's answer to the step's record, so a step wrote it three or four times.
// Qt's own loop writes it once until the loop wakes, and runs a turn with less work.
//
// GTK's native dialogs and settings need GLib's loop: where Qt could load its GTK theme,
// the loop is left to Qt. Qt reads its switch once, when the application object makes the
// main thread's loop. A value the user set is left as it is.

#include "platform/qt/StartupVariable.h"

class EventLoopChoice {
public:
    // Before QApplication: the loop Qt makes next is its own, unless GTK may need GLib's.
    [[nodiscard]] static EventLoopChoice plain();
    // Once QApplication exists: takes out again what `plain` put into the environment, so
    // the processes the program starts (the chart companion) get the environment the user
    // gave.
    void made();

    // Whether a GTK theme plugin lies where Qt looks for platform themes.
    static bool gtkThemeInstalled();

private:
    StartupVariable variable_;
};
