#pragma once

// Overlays, composite filters and captures in memory. Every request is recorded in order so
// tests can see what the features asked of the desktop; switches make the composite filter,
// the overlays or the capture unavailable.

#include "platform/ColorEffects.h"

#include <array>
#include <map>
#include <optional>
#include <vector>

struct SimOverlay {
    Rect frame;
    double alpha = 1;
    QColor background = QColor(Qt::transparent);
    bool hasContents = false;
    std::optional<std::array<float, 20>> filter; // the installed composite matrix
};

struct SimEffectRequest {
    enum Kind {
        ShowOverlay,
        SetFrame,
        SetAlpha,
        SetBackground,
        ClearContents,
        CloseOverlay,
        Composite,
        StartCapture,
        StopCapture,
    } kind = ShowOverlay;
    OverlayID overlay = 0;
    CaptureID stream = 0;
    Rect frame;
    bool redisplay = false;
    double alpha = 0;
    QColor colour;
    std::optional<std::array<float, 20>> matrix; // none: a removal
    CaptureRequest capture;
    int result = 0;                              // what `composite` returned
};

class SimColorEffects final : public ColorEffects {
public:
    // Switches, open to tests.
    bool overlaysAvailable = true;
    bool compositeAvailable = true;
    int captureError = 0; // not 0: every capture start fails with this code

    // State, open to tests: what is on the desktop now.
    std::map<OverlayID, SimOverlay> overlays;
    std::map<CaptureID, CaptureRequest> captures;

    // Every request, in order.
    std::vector<SimEffectRequest> requests;
    int count(SimEffectRequest::Kind kind) const;
    // The last request of that kind; null when there was none.
    const SimEffectRequest* last(SimEffectRequest::Kind kind) const;

    OverlayID showOverlay(const Rect& frame) override;
    Rect overlayFrame(OverlayID overlay) const override;
    void setOverlayFrame(OverlayID overlay, const Rect& frame, bool redisplay) override;
    void setOverlayAlpha(OverlayID overlay, double alpha) override;
    void setOverlayBackground(OverlayID overlay, const QColor& colour) override;
    void clearOverlayContents(OverlayID overlay) override;
    void closeOverlay(OverlayID overlay) override;
    int composite(OverlayID overlay, const float* matrix) override;
    CaptureStart startCapture(const CaptureRequest& request) override;
    void stopCapture(CaptureID stream) override;

private:
    static SimEffectRequest request(SimEffectRequest::Kind kind);
    SimOverlay* find(OverlayID overlay);

    OverlayID nextOverlay_ = 1;
    CaptureID nextCapture_ = 1;
};
