#include "saturation/Saturation.h"

#include "core/Monitor.h"
#include "platform/Platform.h"


namespace {

ColorEffects* effects() { return hasPlatform() ? platform().colorEffects() : nullptr; }

// The first current screen, in the system's order, that belongs to display `id`.
std::optional<Screen> screenOf(DisplayID id)
{
    for (const Screen& s : platform().screens().screens()) {
        if (Monitor(s).id == id) return s;
    }
    return std::nullopt;
}

// Whether the tone sets a gamma, common or per channel: the matrix can only approximate it.
bool hasGamma(const std::vector<double>& t)
{
    return t.size() == neutral.size() && (t[2] != 0 || t[7] != 0 || t[8] != 0 || t[9] != 0);
}

const QString sharedUnchanged = QStringLiteral("원본 표시 · 화면 공유 중");

} // namespace

Saturation::Saturation()
{
    if (!hasPlatform() || !platform().services().events) return;
    Events* events = &platform().events();
    connect(events, &Events::didBecomeActive, this, &Saturation::checkAccess);
    connect(events, &Events::screenParametersChanged, this, &Saturation::changed);
    connect(events, &Events::displaysWillSleep, this, &Saturation::suspendForSleep);
}

Saturation::~Saturation()
{
    // Nothing may stay on the desktop after the object, whoever forgot to stop it: no
    // overlay, no stream, no output matrix, and no Escape monitor that would keep eating
    // the key for the rest of the run.
    removeMonitors();
    endPicker();
    resetOutput();
    if (stream && hasPlatform() && platform().services().capture) platform().capture().stopStream(*stream);
    ColorEffects* fx = effects();
    if (fx && overlay) fx->closeOverlay(*overlay);
}

bool Saturation::preflight()
{
    return hasPlatform() && platform().services().capture && platform().capture().preflightAccess();
}

void Saturation::setAlpha(double alpha)
{
    if (ColorEffects* fx = effects(); fx && overlay) fx->setOverlayAlpha(*overlay, alpha);
}

void Saturation::setBackground(const QColor& colour)
{
    if (ColorEffects* fx = effects(); fx && overlay) fx->setOverlayBackground(*overlay, colour);
}

void Saturation::update(double v, DisplayID id, bool prepare)
{
    // Nothing to correct.
    if (v == 1 && (!isSide || tone == neutral) && !prepare) {
        if (!picked) {
            stop();
            return;
        }
        // The picked source is shown unaltered behind the invisible overlay; one that has
        // not been started yet is started below.
        value = v;
        setAlpha(0);
        info = sharedUnchanged;
        if (ready || pending) return;
    }

    if (screen.get() != id) stop();

    const std::optional<Screen> target = screenOf(id);
    if (!target) return;

    screen = id;
    value = v;
    covered = target->frame;

    ColorEffects* fx = effects();
    if (!overlay && fx) {
        if (const OverlayID window = fx->showOverlay(target->frame)) overlay = window;
    }
    if (prepare) return;

    setAlpha(picked && tone == neutral && v == 1 ? 0 : 1);

    if (isSide) {
        if (!ready) setBackground(tint(tone));
        if (!permitted) permitted = preflight();
        // The composite filter needs no capture; it carries the tone well unless a gamma is
        // set and the capture is allowed to do better.
        if (!picked && !pending && !stream && (!permitted || !hasGamma(tone))) {
            if (overlay && applyMatrix(*overlay)) return;
            if (!permitted) {
                info = QStringLiteral("화면 합성 미지원 · iPad 화면을 직접 선택하세요.");
                return;
            }
        }
        if (fx && overlay) fx->composite(*overlay, nullptr);
        lut = cube(tone);
        prepared = ImagePipeline::Cube(lut);
    }

    // A running capture shows the new value and cube at once.
    if (!last.isNull()) {
        draw(last);
        return;
    }
    // A start under way renders its first frame with the then current value and cube.
    if (!pending) {
        pending = true;
        info = QStringLiteral("실시간 보정 준비 중");
        startCapture(id, *target);
    }
}

bool Saturation::applyMatrix(OverlayID window)
{
    ColorEffects* fx = effects();
    if (!fx || !window) return false;
    const std::array<float, 20> m = matrix(tone, value);
    if (fx->composite(window, m.data()) != 1) return false;
    fx->setOverlayBackground(window, QColor(Qt::transparent));
    issue = QString();
    info = hasGamma(tone) ? QStringLiteral("화면 합성 · 감마는 근사값")
                          : QStringLiteral("Sidecar · 화면 합성 필터");
    return true;
}

void Saturation::failure(const QString& message)
{
    if (!isSide) {
        stop();
        info = message;
        return;
    }
    ColorEffects* fx = effects();
    if (picked) {
        endPicker();
        picked.reset();
    }
    epoch = QUuid::createUuid();
    if (stream) platform().capture().stopStream(*stream);
    stream.reset();
    last = QImage();
    pending = false;
    ready = false;
    if (fx && overlay) fx->clearOverlayContents(*overlay);
    setBackground(tint(tone));
    permitted = preflight();
    if (overlay && applyMatrix(*overlay)) {
        issue = message;
        return;
    }
    issue = message;
    info = QStringLiteral("간편 보정 · 밝기와 색조만 근사 적용");
}

void Saturation::setTone(const std::vector<double>& t, DisplayID id, bool active)
{
    isSide = true;
    tone = t;
    if (picked && (!active || (t == neutral && value.get() == 1))) {
        // The capture of the picked source keeps running, so switching back needs no new pick.
        setAlpha(0);
        info = sharedUnchanged;
        return;
    }
    if (picked && ready) info = QStringLiteral("Sidecar 실시간 보정 중 · SDR 30fps");
    if (active) {
        update(value, id);
    } else {
        const double kept = value;
        stop();
        value = kept;
    }
}

void Saturation::stop()
{
    if (choosing || picked) {
        endPicker();
        choosing.reset();
        picked.reset();
        permitted = preflight();
    }
    ready = false;
    epoch = QUuid::createUuid();
    ColorEffects* fx = effects();
    resetOutput();
    if (overlay) {
        if (fx) fx->closeOverlay(*overlay);
        overlay.reset();
    }
    if (stream) {
        platform().capture().stopStream(*stream);
        stream.reset();
    }
    last = QImage();
    screen = std::nullopt;
    value = 1;
    info = QString();
    pending = false;
    removeMonitors();
}

void Saturation::suspendForSleep()
{
    const double kept = value;
    stop();
    value = kept;
}

void Saturation::changed() { reposition(); }

void Saturation::reposition()
{
    if (!screen.get()) return;
    const DisplayID id = *screen.get();
    const std::optional<Screen> target = screenOf(id);
    if (!target) return;
    ColorEffects* fx = effects();
    // Without an overlay (a platform that corrects the output itself) the frame the
    // correction was set up for tells a move from a resize.
    const Rect frame = fx && overlay ? fx->overlayFrame(*overlay) : covered;
    if (frame.width() == target->frame.width() && frame.height() == target->frame.height()) {
        if (fx && overlay) fx->setOverlayFrame(*overlay, target->frame, true);
        covered = target->frame;
        return;
    }
    // A resized display needs an overlay and a capture of the new size.
    const double kept = value;
    stop();
    update(kept, id);
}

void Saturation::checkAccess()
{
    if (pending || checking || ready) return;
    const bool access = picked || confirmed ? true : preflight();
    if (access == permitted.get()) return;
    permitted = access;
    if (isSide && access && screen.get()) update(value, *screen.get());
}
