#pragma once

// The controller on the default simulated desktop: a built-in laptop panel (ID 1, 1024-entry
// tables), a wide external display (ID 2, 256 entries) and a streamed tablet (ID 3).

#include "SimFixture.h"

#include "core/Control.h"
#include "core/Curve.h"
#include "core/Tables.h"
#include "platform/qt/Defaults.h"

#include <memory>

class ControlTest : public SimTest {
protected:
    static constexpr DisplayID laptop = 1;
    static constexpr DisplayID wide = 2;
    static constexpr DisplayID tablet = 3;

    ControlTest()
    {
        Defaults::forgetLoadedDomainsForTesting();
        sim.loadDefaultScene();
        clock.runPending();
    }
    ~ControlTest() override { Defaults::forgetLoadedDomainsForTesting(); }

    static Defaults scratch() { return *Defaults::suite(QStringLiteral("ControlTest")); }

    // A controller over the scratch store that has listed the displays once.
    static std::unique_ptr<Control> make()
    {
        auto c = std::make_unique<Control>(scratch());
        c->refresh();
        return c;
    }

    // The display's live tables, read without going through the gamma service (so no read
    // is counted).
    Curve live(DisplayID id) const
    {
        const SimDisplay* d = sim.find(id);
        return Curve{{d->gamma[0], d->gamma[1], d->gamma[2]}};
    }

    // Something another program might do to the tables behind the controller's back.
    void tamper(DisplayID id)
    {
        for (auto& table : sim.find(id)->gamma)
            for (float& v : table) v *= 0.5f;
    }

    static std::vector<double> warmer()
    {
        std::vector<double> v = neutral;
        v[6] = 40; // colour temperature
        return v;
    }
    static std::vector<double> darker()
    {
        std::vector<double> v = neutral;
        v[0] = 60; // brightness
        return v;
    }
};
