#pragma once

// A test on the simulated desktop with the manual clock: installs a fresh platform and a
// fresh preferences folder for each test and removes both afterwards.

#include "platform/sim/ManualClock.h"
#include "platform/sim/SimColorEffects.h"
#include "platform/sim/SimContentPicker.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimKeyMonitors.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

class SimTest : public ::testing::Test {
protected:
    SimTest();
    ~SimTest() override;

    ManualClock clock;
    SimDesktop sim{clock};
    SimColorEffects effects;
    SimKeyMonitors keys;
    SimContentPicker picker;
    Platform platform{withEffects(sim.services())};

private:
    Platform::Services withEffects(Platform::Services services)
    {
        services.colorEffects = &effects;
        services.keyMonitors = &keys;
        services.contentPicker = &picker;
        return services;
    }

    QTemporaryDir config_;
    QByteArray previousConfig_;
};
