// Mode change with keep-or-revert: the selected display switches mode with the rest of the
// desktop re-flowed around it, then a 15-second countdown panel asks whether to keep it.
// The same countdown answers arrangement, workspace and virtual-HiDPI changes.

#include "core/Control.h"

#include "core/DisplayModeText.h"
#include "core/ModeConfirmation.h"
#include "core/ScreenPoints.h"
#include "platform/Platform.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWindow>
#include <algorithm>

namespace {

QWidget* visibleAttachedPanel()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->inherits("AttachedPanel")) return w;
    return nullptr;
}

} // namespace

void Control::change(const DisplayMode& requested)
{
    // A copy: the caller may pass an element of `modes`, which the refresh below replaces.
    const DisplayMode mode = requested;
    if (previous || !current->has_value() || key(mode) == key(**current)) return;
    const DisplayID display = selected;
    const DisplayMode before = **current;

    // The uncorrected curve goes back before the mode changes; the refresh writes the
    // correction again afterwards.
    if (auto base = bases.find(display); base != bases.end()) base->second.write(display);
    placementGeneration = QUuid::createUuid();

    const DesktopPlacement placement = DesktopPlacement::capture(display);
    if (!placement.setMode(mode)) {
        refresh();
        status = QStringLiteral("배치를 유지할 수 없어 전환하지 않았습니다.");
        return;
    }
    modePlacement = placement;
    settle(placement, display, placement.windows, 0);
    previous = std::make_pair(display, before);
    refresh();

    QString name = QStringLiteral("디스플레이");
    for (const Monitor& m : *screens) {
        if (m.id == display) {
            name = m.name;
            break;
        }
    }
    confirmMode(name, sizeLabel(mode) + QStringLiteral("  \u00B7  ") + hz(mode));
}

void Control::confirmMode(const QString& display, const QString& resolution)
{
    // A countdown still open would otherwise keep ticking with its panel orphaned and
    // answer the new change with a revert.
    closeCountdown();
    if (!confirmChanges) {
        finish(true);
        return;
    }
    seconds = 15;

    auto* panel = new ModeConfirmation(this, display, resolution);
    confirmation = panel;

    const QPointer<Control> weak(this);
    const QPointer<QWidget> weakPanel(panel);
    Scheduler& scheduler = platform().scheduler();
    scheduler.async([weak, weakPanel]() {
        if (!weak || !weakPanel || weak->confirmation != weakPanel) return;
        weak->placeConfirmation(weakPanel);
    });
    timer = scheduler.repeating(1.0, [weak]() {
        if (!weak) return;
        weak->seconds = *weak->seconds - 1;
        if (*weak->seconds <= 0) weak->finish(false);
    });
}

void Control::placeConfirmation(QWidget* panel)
{
    QWidget* anchor = visibleAttachedPanel();
    // The window manager keeps a transient window above the one it belongs to.
    if (anchor && !panel->isVisible() && anchor->windowHandle()) {
        panel->winId();
        panel->windowHandle()->setTransientParent(anchor->windowHandle());
    }
    if (auto* prompt = qobject_cast<ModeConfirmation*>(panel)) prompt->placeOver(anchor);
    panel->show();
    panel->raise();
    panel->activateWindow();
}

void Control::closeCountdown()
{
    timer.invalidate();
    timer = RepeatingTimer();
    if (confirmation) {
        confirmation->hide();
        confirmation->deleteLater();
    }
    confirmation = nullptr;
}

void Control::finish(bool keep)
{
    closeCountdown();
    seconds = 0;

    if (locationDecision) {
        const Decision answer = std::exchange(locationDecision, nullptr);
        answer(keep);
        return;
    }
    if (workspaceDecision) {
        const Decision answer = std::exchange(workspaceDecision, nullptr);
        answer(keep);
        return;
    }
    if (checkingVirtual) {
        if (keep) checkingVirtual = false;
        else endScale();
        return;
    }
    if (!previous) return;

    const auto [display, mode] = *previous;
    previous.reset();
    const std::optional<DesktopPlacement> placement = std::exchange(modePlacement, std::nullopt);
    if (keep) {
        refresh();
        return;
    }
    placementGeneration = QUuid::createUuid();
    const bool reverted = placement && placement->setMode(mode);
    if (!reverted && !ok(platform().displays().setDisplayMode(display, mode))) {
        status = QStringLiteral("복구 실패 · 시스템 설정을 확인하세요");
        return;
    }
    if (placement) settle(*placement, display, placement->windows, 0);
    refresh();
}

Point Control::confirmationOrigin(Size size, std::optional<Rect> over, Rect in)
{
    Rect target = in;
    if (over) {
        const Rect overlap = over->intersected(in);
        if (!overlap.isNull() && !overlap.isEmpty()) target = overlap;
    }
    // Centred over the target, pushed inside the visible frame; a panel larger than the
    // frame keeps its left (bottom) edge on the frame's.
    const double x = std::max(in.minX(), std::min(target.midX() - size.width / 2, in.maxX() - size.width));
    const double y = std::max(in.minY(), std::min(target.midY() - size.height / 2, in.maxY() - size.height));
    return {roundHalfAway(x), roundHalfAway(y)};
}
