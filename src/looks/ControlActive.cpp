// The selected monitor's look state (which look it shows and whether it still shows it as
// stored) and the look row's delete.

#include "core/Control.h"

#include "looks/SameText.h"

#include <algorithm>

namespace {

const Monitor* selectedMonitor(const std::vector<Monitor>& screens, DisplayID selected)
{
    const auto it = std::find_if(screens.begin(), screens.end(), [selected](const Monitor& m) { return m.id == selected; });
    return it == screens.end() ? nullptr : &*it;
}

// Whether the live desk still has what a workspace puts back: the saved origins when it
// restores the arrangement, the saved mode labels when it restores modes. A desk that
// cannot be read now (virtual HiDPI, a split switching) does not have them.
bool deskShows(const Workspace& saved, const std::optional<Workspace>& live)
{
    if (!saved.layout && !saved.modes) return true;
    if (!live) return false;
    for (const auto& entry : saved.displays) {
        const QString& token = entry.first;
        const auto& screen = entry.second;
        const auto now = std::find_if(live->displays.begin(), live->displays.end(),
                                      [&token](const auto& other) { return sameText(other.first, token); });
        if (now == live->displays.end()) return false;
        if (saved.layout && (now->second.x != screen.x || now->second.y != screen.y)) return false;
        if (saved.modes && (!sameText(now->second.size, screen.size) || !sameText(now->second.hz, screen.hz)))
            return false;
    }
    return true;
}

} // namespace

std::optional<QUuid> Control::activeLookID() const
{
    const Monitor* monitor = selectedMonitor(*screens, selected);
    if (!monitor) return std::nullopt;
    const auto entry = activeLooks->find(monitor->token);
    if (entry == activeLooks->end()) return std::nullopt;
    return entry->second;
}

const Look* Control::activeLook() const
{
    const std::optional<QUuid> id = activeLookID();
    if (!id) return nullptr;
    const auto look = std::find_if(looks->begin(), looks->end(), [&id](const Look& l) { return l.id == *id; });
    return look == looks->end() ? nullptr : &*look;
}

std::optional<Look> Control::active() const
{
    const Look* look = activeLook();
    if (!look) return std::nullopt;
    return *look;
}

bool Control::matches(const Look& look, const Monitor& monitor) const
{
    if (look.workspace && !deskShows(*look.workspace, captureDesk(true, true, false))) return false;
    const ProfilePart now = snapshot(monitor);
    if (!look.parts) return look.values == now.values && look.sat == now.sat;
    const auto part = std::find_if(look.parts->begin(), look.parts->end(),
                                   [&monitor](const ProfilePart& p) { return sameText(p.token, monitor.token); });
    if (part == look.parts->end()) return false;
    return part->values == now.values && part->sat == now.sat;
}

QString Control::activeText() const
{
    const Monitor* monitor = selectedMonitor(*screens, selected);
    if (!monitor) return QString();
    const Look* look = activeLook();
    if (!look) {
        const ProfilePart now = snapshot(*monitor);
        return now.values == neutral && now.sat == 1 ? QStringLiteral("기본값") : QStringLiteral("사용자 설정");
    }
    if (bypass) return look->name + QStringLiteral(" · 원본 보기");
    if (matches(*look, *monitor)) return look->name;
    return look->name + QStringLiteral(" · 수정됨");
}

void Control::deleteLook(const Look& look)
{
    std::vector<Look> next;
    std::copy_if(looks->begin(), looks->end(), std::back_inserter(next), [&look](const Look& l) { return l.id != look.id; });
    // A refused commit has set its own status and leaves the confirmation open.
    if (!commit(next)) return;
    activeLooks.modify([&look](std::map<QString, QUuid>& active) {
        std::erase_if(active, [&look](const auto& entry) { return entry.second == look.id; });
    });
    deleting = std::nullopt;
    status = QStringLiteral("삭제했습니다.");
}
