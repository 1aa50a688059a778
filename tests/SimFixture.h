#pragma once

// A test on the simulated desktop with the manual clock: installs a fresh platform and a
// fresh preferences folder for each test and removes both afterwards.

#include "platform/sim/ManualClock.h"
#include "platform/sim/SimColorEffects.h"
#include "platform/sim/SimDesktop.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

class SimTest : public ::testing::Test {
protected:
    SimTest();
    ~SimTest() override;

    ManualClock clock;
    SimDesktop sim{clock};
    SimColorEffects effects;
    Platform platform{withEffects(sim.services())};

private:
    Platform::Services withEffects(Platform::Services services)
    {
        services.colorEffects = &effects;
        return services;
    }

    QTemporaryDir config_;
    QByteArray previousConfig_;
};
