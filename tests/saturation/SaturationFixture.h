#pragma once

// Saturation objects on the simulated desktop: three displays (a HiDPI built-in panel, a
// wide ordinary display and a streamed one), this program listed among the applications,
// and a probe into the state only the picker and the frame path change.

#include "core/Tables.h"
#include "saturation/Saturation.h"

#include "SimFixture.h"

#include <memory>

// Reaches the state that only the picker and the frame path change.
struct SaturationProbe {
    static void pick(Saturation& s, DisplayID id) { s.picked = CaptureFilter{id, {}, {}, true}; }
    static void frameShown(Saturation& s)
    {
        s.pending = false;
        s.ready = true;
    }
    static bool pending(const Saturation& s) { return s.pending; }
    static std::optional<OverlayID> overlay(const Saturation& s) { return s.overlay; }
    static const QByteArray& lut(const Saturation& s) { return s.lut; }
    static std::optional<CaptureID> stream(const Saturation& s) { return s.stream; }
    static std::optional<DisplayID> choosing(const Saturation& s) { return s.choosing; }
    static bool confirmed(const Saturation& s) { return s.confirmed; }
    static bool checking(const Saturation& s) { return s.checking; }
};

namespace saturation_test {

using Kind = SimEffectRequest::Kind;
using Cap = SimCaptureRequest::Kind;

const QString preparing = QStringLiteral("실시간 보정 준비 중");

class SaturationTest : public SimTest {
protected:
    static constexpr DisplayID panel = 1, wide = 2, side = 3;

    SaturationTest()
    {
        sim.displays = {
            display(panel, "Built-in Panel", {0, 0}, 1512, 982, 2, true),
            display(wide, "Wide", {1512, 0}, 2560, 1080, 1, false),
            display(side, "Sidecar Display", {-1180, 0}, 1180, 820, 2, false),
        };
        sim.apps = {SimApp{sim.ownPid, QStringLiteral("Quorvel"), ActivationPolicy::Accessory}};
    }

    static SimDisplay display(DisplayID id, const char* name, Point origin, std::size_t w,
                              std::size_t h, int scale, bool builtin)
    {
        SimDisplay d;
        d.id = id;
        d.name = QString::fromUtf8(name);
        d.builtin = builtin;
        d.origin = origin;
        d.mode = DisplayMode{1, w, h, w * scale, h * scale, 60};
        d.modes = {d.mode};
        return d;
    }

    Screen screenOf(DisplayID id) const
    {
        for (const Screen& s : sim.screens())
            if (s.screenNumber.toUInt() == id) return s;
        ADD_FAILURE() << "no screen for " << id;
        return {};
    }

    // A streamed object, built after the test has set the capture permission.
    std::unique_ptr<Saturation> streamed()
    {
        auto s = std::make_unique<Saturation>();
        s->isSide = true;
        return s;
    }

    const SimOverlay* shown(const Saturation& s) const
    {
        const auto id = SaturationProbe::overlay(s);
        if (!id) return nullptr;
        auto it = effects.overlays.find(*id);
        return it == effects.overlays.end() ? nullptr : &it->second;
    }
};

inline std::vector<double> with(std::initializer_list<std::pair<int, double>> changes)
{
    std::vector<double> t = neutral;
    for (const auto& [index, value] : changes) t[index] = value;
    return t;
}

} // namespace saturation_test
