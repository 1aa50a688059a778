// The undo history: up to 50 entries, each a function that puts an earlier state back and
// says whether it could. Entries capture plain values only and receive the controller when
// they run.

#include "core/Control.h"

#include "looks/Look.h"
#include "platform/Platform.h"
#include "saturation/Saturation.h"

#include <algorithm>

namespace {

constexpr std::size_t historyLimit = 50;

// What a colour entry restores: the monitors' parts, the active looks, which of the
// monitors were bypassed and the looks waiting for their monitors.
struct ScreensSnapshot {
    std::vector<ProfilePart> parts;
    std::map<QString, QUuid> active;
    std::set<QString> bypassed;
    std::map<QString, QUuid> pending;

    bool restore(Control& c) const;
};

bool ScreensSnapshot::restore(Control& c) const
{
    const std::set<QString> connected = c.availableTokens();
    const bool allConnected = std::all_of(parts.begin(), parts.end(),
                                          [&](const ProfilePart& part) { return connected.count(part.token) > 0; });
    if (parts.empty() || !allConnected) {
        c.status = QStringLiteral("실행 취소하려면 대상 화면을 연결하세요.");
        return false;
    }

    // A look that is never stored: it only carries the parts through `load`, which records
    // nothing while an undo step runs.
    Look previous;
    previous.id = QUuid::createUuid();
    previous.name = QStringLiteral("이전 설정");
    previous.values = parts.front().values;
    previous.sat = parts.front().sat;
    previous.parts = parts;
    c.load(previous);

    // A part that `load` could not apply keeps the entry; its own status stands.
    for (const ProfilePart& part : parts) {
        const auto it = c.activeLooks->find(part.token);
        if (it == c.activeLooks->end() || it->second != previous.id) return false;
    }

    for (const ProfilePart& part : parts) {
        c.activeLooks.modify([&](std::map<QString, QUuid>& looks) {
            if (auto was = active.find(part.token); was != active.end()) looks[part.token] = was->second;
            else looks.erase(part.token);
        });
        if (!bypassed.count(part.token)) continue;
        const auto monitor = std::find_if(c.screens->begin(), c.screens->end(),
                                          [&](const Monitor& m) { return m.token == part.token; });
        if (monitor == c.screens->end()) continue;
        const DisplayID id = monitor->id;
        c.paused.insert(id);
        if (auto fx = c.streamedFX.find(id); fx != c.streamedFX.end()) {
            fx->second->setTone(part.values, id, false);
        } else if (auto base = c.bases.find(id); base != c.bases.end()) {
            base->second.write(id);
        }
        if (id == c.selected) c.bypass = true;
    }
    c.pendingDisplays = pending;
    return true;
}

} // namespace

void Control::remember(UndoEntry action)
{
    if (undoing) return;
    dragKey.reset();
    history.modify([&](std::vector<UndoEntry>& entries) {
        if (entries.size() >= historyLimit) entries.erase(entries.begin());
        entries.push_back(std::move(action));
    });
}

void Control::undoStep()
{
    if (undoing || history->empty()) return;
    undoing = true;
    dragKey.reset();
    // A copy: the entry must outlive its own removal from the history.
    const UndoEntry entry = history->back();
    if (entry(*this)) {
        history.modify([](std::vector<UndoEntry>& entries) { entries.pop_back(); });
        status = QStringLiteral("실행 취소 완료");
        sessionChanged();
        deleting = std::nullopt;
        replacing = std::nullopt;
    }
    // A failed entry stays the newest, so the next step retries it.
    undoing = false;
}

void Control::rememberAdjustment(const QString& key, std::optional<bool> buttonDown)
{
    const auto monitor = std::find_if(screens->begin(), screens->end(),
                                      [this](const Monitor& m) { return m.id == selected; });
    if (monitor == screens->end()) return;
    // Asking the window system costs a round trip; a caller that handles the event knows.
    const bool dragging =
        !key.isEmpty() && (buttonDown ? *buttonDown : platform().input().pressedMouseButtons() != 0);
    // One entry per drag of one slider on one display: the drag's later steps only compare
    // its mark, the display's token followed by the key, without building it.
    const QString& token = monitor->token;
    if (dragging && dragKey && dragKey->size() == token.size() + key.size() && dragKey->startsWith(token)
        && dragKey->endsWith(key))
        return;
    const QString mark = token + key;
    rememberScreens({*monitor});
    if (dragging) dragKey = mark;
}

void Control::rememberScreens(const std::vector<Monitor>& monitors)
{
    ScreensSnapshot snapshotted;
    for (const Monitor& m : monitors) {
        snapshotted.parts.push_back(snapshot(m));
        if (paused.count(m.id)) snapshotted.bypassed.insert(m.token);
    }
    snapshotted.active = *activeLooks;
    snapshotted.pending = pendingDisplays;
    remember([snapshotted = std::move(snapshotted)](Control& c) { return snapshotted.restore(c); });
}
