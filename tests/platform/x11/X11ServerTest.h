#pragma once

// A test against the fixture's X server: finds the server (QUORVEL_X11_DISPLAY, else the
// state file the fixture wrote) or skips saying why, puts the server back into its
// starting layout through a second connection, and opens the backend on it.

#include "XProbe.h"
#include "platform/x11/X11Desktop.h"

#include <QString>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

// The display a fixture state file names, or an empty name and the reason there is none.
QString displayFromState(const QString& statePath, QString* reason);
// The state file of this run's server: QUORVEL_X11_STATE, with "{run}" standing for the
// ctest run that started the fixture (this process's parent). Empty when it is not set.
QString fixtureStatePath();
// The display to test against: QUORVEL_X11_DISPLAY, else the one this run's state file
// names; else an empty name and the reason there is none.
QString fixtureDisplay(QString* reason);

class X11ServerTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The fixture's display name, or an empty name and the reason there is none.
    static QString serverDisplay(QString* reason);
    // The display ID of a connector (as the probe sees it).
    DisplayID id(const QString& output);
    // Runs the event loop until `done` holds, for at most five seconds.
    static bool waitUntil(const std::function<bool()>& done);
    // Lets everything the server sent arrive and be handled, so a test can check that
    // nothing more happened.
    void settle();

    QString display;
    // Starts a compositing manager (xcompmgr) on the fixture's server; false when it cannot.
    bool startCompositor(class QProcess& manager);
    std::unique_ptr<XProbe> probe;
    std::unique_ptr<X11Desktop> desktop;
};
