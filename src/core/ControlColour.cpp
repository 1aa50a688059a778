// Colour apply, recovery and restore on quit: the selected display's vector goes onto its
// gamma tables (or, on a streamed display, to its correction object), recovery passes keep
// it there after display changes, and quitting puts the original curves back.

#include "core/Control.h"

#include "platform/Platform.h"
#include "saturation/Saturation.h"

#include <QPointer>
#include <QStringList>

void Control::apply()
{
    if (selected == 0) return;
    const DisplayID id = selected;

    if (streamedFX.count(id)) {
        renderSide(id, *p, bypass);
        status = bypass ? QStringLiteral("원본 표시 중")
                        : QStringLiteral("Sidecar · 보정 상태는 채도 아래에서 확인하세요.");
        return;
    }

    // The base is read once and every later apply computes from it, so adjustments never
    // build on one another.
    const bool newBase = !bases.count(id);
    if (newBase) {
        if (std::optional<Curve> live = Curve::read(id)) bases[id] = std::move(*live);
    }
    const auto base = bases.find(id);
    if (base == bases.end()) {
        status = QStringLiteral("이 화면에서 감마 테이블을 읽을 수 없습니다.");
        return;
    }

    // Worked out into the curve the recovery passes keep, so that a drag's steps reuse its
    // room and the next pass has it ready.
    const Curve& wanted = bypass ? base->second : adjustedFor(id, base->second, *p);
    if (!bypass) keepOriginal(id, base->second, *p);
    if (!wanted.write(id)) {
        // The last vector that was written stays the one recovery restores.
        status = QStringLiteral("색상 적용 실패 · HDR 및 디스플레이 설정 확인");
        return;
    }
    settings[id] = *p;
    if (bypass) paused.insert(id);
    else paused.erase(id);
    // Every step of a drag says the same: its delay starts over, unannounced.
    status.reassign(bypass ? QStringLiteral("원본 표시 중") : QStringLiteral("화면에 적용됨"));
    // Back at neutral the display shows its own curve again; the next change reads a
    // fresh base.
    if (*p == neutral) {
        bases.erase(id);
        forgetOriginal(id);
    }
    sessionChanged(newBase && bases.count(id));
}

void Control::set(const std::vector<double>& values)
{
    // Copied into the vector's own room: a drag's step allocates nothing for it.
    p.modify([&values](std::vector<double>& v) { v = values; });
    // Written only to change it: the vector's write has announced the step already.
    if (bypass) bypass = false;
    apply();
}

void Control::renderSide(DisplayID id, const std::vector<double>& values, bool bypassed)
{
    const std::vector<double> tone = values; // `values` may be one of the fields written here
    settings[id] = tone;
    if (bypassed) paused.insert(id);
    else paused.erase(id);
    if (id == selected) {
        p = tone;
        bypass = bypassed;
    }
    if (auto it = streamedFX.find(id); it != streamedFX.end()) it->second->setTone(tone, id, !bypassed);
    sessionChanged();
}

void Control::recoverDisplays()
{
    if (closing) return;

    const Displays& displays = platform().displays();
    QStringList failed;
    for (const Monitor& m : *screens) {
        if (!displays.isOnline(m.id)) continue;

        if (auto it = streamedFX.find(m.id); it != streamedFX.end()) {
            Saturation& fx = *it->second;
            const auto s = settings.find(m.id);
            const std::vector<double>& v = s != settings.end() ? s->second : neutral;
            if (!fx.screen->has_value() && !paused.count(m.id) && (v != neutral || *fx.value != 1))
                fx.setTone(v, m.id, true);
            continue;
        }

        const auto base = bases.find(m.id);
        const auto values = settings.find(m.id);
        if (base != bases.end() && values != settings.end() && values->second != neutral) {
            const Curve& wanted = paused.count(m.id) ? base->second : adjustedFor(m.id, base->second, values->second);
            if (!Curve::liveAgrees(m.id, wanted)) {
                if (!paused.count(m.id)) keepOriginal(m.id, base->second, values->second);
                const bool good = wanted.write(m.id) && Curve::liveAgrees(m.id, wanted);
                if (!good) failed << m.name;
            }
        }

        // A correction that stopped while keeping its value (the displays slept) starts again.
        if (auto it = nativeFX.find(m.id); it != nativeFX.end()) {
            Saturation& fx = *it->second;
            if (*fx.value != 1 && !fx.screen->has_value()) fx.update(*fx.value, m.id);
        }
    }

    // Curves of displays that no longer hold a base are not needed again.
    for (auto it = wantedCurves.begin(); it != wantedCurves.end();) {
        if (bases.count(it->first)) ++it;
        else it = wantedCurves.erase(it);
    }

    if (failed.isEmpty()) {
        if (status->startsWith(QStringLiteral("색상 재적용 실패"))) status = QStringLiteral("색상 복원 완료");
    } else {
        status = QStringLiteral("색상 재적용 실패 · ") + failed.join(QStringLiteral(", "));
    }
}

const Curve& Control::adjustedFor(DisplayID id, const Curve& base, const std::vector<double>& values)
{
    // A display that already shows its curve is checked by every pass of a series; its
    // curve is worked out again only when its base (known by its stamp, so that the
    // tables need no comparison) or its vector changed.
    WantedCurve& cached = wantedCurves[id];
    if (cached.values != values || cached.base != base.stamp.value()) {
        base.adjustInto(values, cached.curve);
        cached.base = base.stamp.value();
        cached.values = values;
    }
    return cached.curve;
}

void Control::scheduleRecovery()
{
    if (closing) return;
    recovery = QUuid::createUuid();
    const QUuid series = recovery;
    recoverDisplays();

    // A newer series or the quit renews the token, which silences this series' later passes.
    const QPointer<Control> weak(this);
    Scheduler& scheduler = platform().scheduler();
    for (const double delay : {0.4, 1.5, 4.0}) {
        scheduler.after(delay, [weak, series]() {
            if (weak && weak->recovery == series) weak->recoverDisplays();
        });
    }
}

void Control::restoreAll()
{
    if (closing) return;
    // Taken first, while the saturation values, held bases and parked state are in place;
    // encoded and stored only after the original curves are back, so that however large
    // the memory, the displays get their own colour first.
    const std::map<QString, SavedAdjustment> memory = sessionMemory(SessionMoment::Quit);
    closing = true;
    if (sessionWrite) sessionWrite->cancel();
    recovery = QUuid::createUuid();
    for (auto& [id, fx] : streamedFX) fx->stop();
    for (auto& [id, fx] : nativeFX) fx->stop();
    finish(false);
    endScale();
    if (restoreOriginal) {
        // Failed writes are ignored: there is nothing left to fall back to.
        for (const auto& [id, base] : bases)
            if (base.write(id)) forgetOriginal(id);
    }
    storeSession(memory);
}
