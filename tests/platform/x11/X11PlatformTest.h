#pragma once

// A test of the program's own objects (the controller, the arrangement, window placement)
// on the fixture's X server: the backend is installed as the platform with a manual
// clock, so timed passes run when the test advances it; controllers get a scratch store
// of their own. The server is put back into its starting layout afterwards.

#include "X11ServerTest.h"

#include "core/Control.h"
#include "platform/sim/ManualClock.h"

#include <memory>

class X11PlatformTest : public X11ServerTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A controller over a fresh scratch store that has listed the displays once.
    std::unique_ptr<Control> makeControl();
    // Puts the middle output DUMMY1 into its 1600 × 900 mode through the panel's mode list
    // (kept, when `c` asks for no confirmation) and lets the arrangement settle.
    void middleOutputSmaller(Control& c);
    // Installs the backend again over a new connection, as the next run of the program
    // would open it.
    void reopen();
    // The connector's 16-bit ramp as the second connection reads it.
    XProbe::Ramp ramp(const QString& output);

    ManualClock clock;
    std::unique_ptr<Platform> installed;

private:
    void install();
    std::vector<QString> stores_;
};
