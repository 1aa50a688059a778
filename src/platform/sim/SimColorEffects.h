#pragma once

// Overlays, composite filters and output matrices in memory. Every request is recorded in order so
// tests can see what the features asked of the desktop; switches make the composite filter
// or the overlays unavailable and give displays an output matrix.

#include "platform/ColorEffects.h"

#include <array>
#include <map>
#include <optional>
#include <set>
#include <vector>

struct SimOverlay {
    Rect frame;
    double alpha = 1;
    QColor background = QColor(Qt::transparent);
    bool hasContents = false;
    QImage contents;                             // the picture shown, when it has one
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
        SetContents,
        OutputMatrix,
    } kind = ShowOverlay;
    OverlayID overlay = 0;
    Rect frame;
    bool redisplay = false;
    double alpha = 0;
    QColor colour;
    std::optional<std::array<float, 20>> matrix; // none: a removal
    DisplayID display = 0;                       // OutputMatrix
    std::optional<std::array<float, 9>> output;  // OutputMatrix; none: back to identity
    int result = 0;                              // what `composite` or `outputMatrix` returned
};

class SimColorEffects final : public ColorEffects {
public:
    // Switches, open to tests.
    bool overlaysAvailable = true;
    bool compositeAvailable = true;
    std::set<DisplayID> withOutputMatrix; // displays whose output has a colour matrix

    // State, open to tests: what is on the desktop now.
    std::map<OverlayID, SimOverlay> overlays;
    std::map<DisplayID, std::array<float, 9>> outputMatrices; // set and not identity

    // Every request, in order.
    std::vector<SimEffectRequest> requests;
    int count(SimEffectRequest::Kind kind) const;
    // The last request of that kind; null when there was none.
    const SimEffectRequest* last(SimEffectRequest::Kind kind) const;

    OverlayID showOverlay(const Rect& frame) override;
    Rect overlayFrame(OverlayID overlay) const override;
    void setOverlayFrame(OverlayID overlay, const Rect& frame, bool redisplay) override;
    void setOverlayAlpha(OverlayID overlay, double alpha) override;
    double overlayAlpha(OverlayID overlay) const override;
    void setOverlayBackground(OverlayID overlay, const QColor& colour) override;
    void clearOverlayContents(OverlayID overlay) override;
    void closeOverlay(OverlayID overlay) override;
    int composite(OverlayID overlay, const float* matrix) override;
    void setOverlayContents(OverlayID overlay, const QImage& picture) override;
    int outputMatrix(DisplayID display, const float* matrix) override;
    quint64 overlayWindow(OverlayID overlay) const override;

    // The window-list number an overlay gets.
    static quint64 windowNumberOf(OverlayID overlay) { return 0x7000 + overlay; }

private:
    static SimEffectRequest request(SimEffectRequest::Kind kind);
    SimOverlay* find(OverlayID overlay);

    OverlayID nextOverlay_ = 1;
};
