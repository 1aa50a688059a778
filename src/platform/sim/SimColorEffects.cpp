/*
 * Keeps the overlays, their filters and the output matrices of a simulated desktop as plain data.
 * The calls that change something append a `SimEffectRequest` and then alter the state if the
 * overlay or display allows it, so requests for unknown overlays are on record too. The queries
 * leave no record. Overlay numbers come from `showOverlay` and stay valid until `closeOverlay`.
 */
#include "platform/sim/SimColorEffects.h"

#include <algorithm>

int SimColorEffects::count(SimEffectRequest::Kind kind) const
{
    return int(std::count_if(requests.begin(), requests.end(),
                             [kind](const SimEffectRequest& r) { return r.kind == kind; }));
}

const SimEffectRequest* SimColorEffects::last(SimEffectRequest::Kind kind) const
{
    // Searches from the end for the latest match. The result points into `requests` and may dangle
    // after the next recorded call.
    for (auto it = requests.rbegin(); it != requests.rend(); ++it) {
        if (it->kind == kind) return &*it;
    }
    return nullptr;
}

// Fields that a kind does not use keep their defaults, so each caller fills in only its own.
SimEffectRequest SimColorEffects::request(SimEffectRequest::Kind kind)
{
    SimEffectRequest r;
    r.kind = kind;
    return r;
}

// Null for a closed or unknown overlay; the setters rely on this to do nothing beyond recording.
SimOverlay* SimColorEffects::find(OverlayID overlay)
{
    auto it = overlays.find(overlay);
    return it == overlays.end() ? nullptr : &it->second;
}

OverlayID SimColorEffects::showOverlay(const Rect& frame)
{
    SimEffectRequest r = request(SimEffectRequest::ShowOverlay);
    r.frame = frame;
    // With overlays switched off the record and the return value keep overlay 0. Real numbers
    // start at 1, so 0 can stand for no overlay.
    if (overlaysAvailable) {
        r.overlay = nextOverlay_++;
        overlays[r.overlay].frame = frame;
    }
    requests.push_back(r);
    return r.overlay;
}

Rect SimColorEffects::overlayFrame(OverlayID overlay) const
{
    auto it = overlays.find(overlay);
    return it == overlays.end() ? Rect::null() : it->second.frame;
}

void SimColorEffects::setOverlayFrame(OverlayID overlay, const Rect& frame, bool redisplay)
{
    SimEffectRequest r = request(SimEffectRequest::SetFrame);
    r.overlay = overlay;
    r.frame = frame;
    // Nothing is drawn here, so the flag lives only in the record.
    r.redisplay = redisplay;
    requests.push_back(r);
    if (SimOverlay* o = find(overlay)) o->frame = frame;
}

void SimColorEffects::setOverlayAlpha(OverlayID overlay, double alpha)
{
    SimEffectRequest r = request(SimEffectRequest::SetAlpha);
    r.overlay = overlay;
    r.alpha = alpha;
    requests.push_back(r);
    if (SimOverlay* o = find(overlay)) o->alpha = alpha;
}

double SimColorEffects::overlayAlpha(OverlayID overlay) const
{
    auto it = overlays.find(overlay);
    // An unknown overlay reports 1, the same alpha a new overlay starts with.
    return it == overlays.end() ? 1 : it->second.alpha;
}

void SimColorEffects::setOverlayBackground(OverlayID overlay, const QColor& colour)
{
    SimEffectRequest r = request(SimEffectRequest::SetBackground);
    r.overlay = overlay;
    r.colour = colour;
    requests.push_back(r);
    if (SimOverlay* o = find(overlay)) o->background = colour;
}

void SimColorEffects::clearOverlayContents(OverlayID overlay)
{
    SimEffectRequest r = request(SimEffectRequest::ClearContents);
    r.overlay = overlay;
    requests.push_back(r);
    if (SimOverlay* o = find(overlay)) {
        // Flag and picture are cleared together so that they do not disagree.
        o->hasContents = false;
        o->contents = QImage();
    }
}

void SimColorEffects::closeOverlay(OverlayID overlay)
{
    SimEffectRequest r = request(SimEffectRequest::CloseOverlay);
    r.overlay = overlay;
    requests.push_back(r);
    // Drops the overlay's filter and picture with it; erasing an unknown number does nothing.
    overlays.erase(overlay);
}

int SimColorEffects::composite(OverlayID overlay, const float* matrix)
{
    SimEffectRequest r = request(SimEffectRequest::Composite);
    r.overlay = overlay;
    SimOverlay* o = find(overlay);
    // A matrix must point to 20 floats, which are copied; null asks for the filter to be removed.
    if (matrix) {
        std::array<float, 20> m;
        std::copy(matrix, matrix + 20, m.begin());
        r.matrix = m;
        // Installing needs both the overlay and the switch. If `compositeAvailable` is off, the
        // result is 0 and a filter installed earlier stays in place.
        r.result = o && compositeAvailable ? 1 : 0;
        if (r.result) o->filter = m;
    } else {
        // Removal depends only on the overlay, so it works even with `compositeAvailable` off.
        r.result = o ? 1 : 0;
        if (o) o->filter.reset();
    }
    requests.push_back(r);
    return r.result;
}

void SimColorEffects::setOverlayContents(OverlayID overlay, const QImage& picture)
{
    SimEffectRequest r = request(SimEffectRequest::SetContents);
    r.overlay = overlay;
    requests.push_back(r);
    // The record notes only that contents were set; the picture itself is kept in the overlay. A
    // null picture counts as no contents.
    if (SimOverlay* o = find(overlay)) {
        o->contents = picture;
        o->hasContents = !picture.isNull();
    }
}

int SimColorEffects::outputMatrix(DisplayID display, const float* matrix)
{
    SimEffectRequest r = request(SimEffectRequest::OutputMatrix);
    r.display = display;
    // Only displays listed in `withOutputMatrix` succeed. For others the matrix, nine floats, is
    // still recorded but not kept as state.
    r.result = withOutputMatrix.count(display) ? 1 : 0;
    if (matrix) {
        std::array<float, 9> m;
        std::copy(matrix, matrix + 9, m.begin());
        r.output = m;
        if (r.result) outputMatrices[display] = m;
    } else if (r.result) {
        // Null means back to identity, which is stored as having no entry.
        outputMatrices.erase(display);
    }
    requests.push_back(r);
    return r.result;
}

quint64 SimColorEffects::overlayWindow(OverlayID overlay) const
{
    // The number exists only while the overlay is open: overlay 1 gives 0x7001, and 0 once closed.
    return overlays.count(overlay) ? windowNumberOf(overlay) : 0;
}
