// The controller's side of the look editor: starting a new look from the connected
// monitors, confirming a name (new look or rename), and overwriting a stored look with what
// its monitors show now.

#include "core/Control.h"

#include "looks/Graphemes.h"
#include "looks/SameText.h"


#include <algorithm>
#include <iterator>
#include <set>

namespace {

const QString connectionText = QStringLiteral("화면 연결을 확인하고 다시 저장하세요.");

// White space and line breaks (tab, line feed to carriage return, next line, every Unicode
// separator) go at both ends; nothing inside the text changes.
QString trimmedName(const QString& text)
{
    return text.trimmed();
}

const Monitor* monitorWithID(const std::vector<Monitor>& screens, DisplayID id)
{
    const auto it = std::find_if(screens.begin(), screens.end(), [id](const Monitor& m) { return m.id == id; });
    return it == screens.end() ? nullptr : &*it;
}

// Every part belongs to a monitor connected now, and no token occurs twice.
bool partsUsable(const std::vector<ProfilePart>& parts, const std::vector<Monitor>& screens)
{
    if (parts.empty()) return false;
    std::set<QString> seen;
    for (const ProfilePart& part : parts) {
        const bool connected = std::any_of(screens.begin(), screens.end(),
                                           [&part](const Monitor& m) { return sameText(m.token, part.token); });
        if (!connected || !seen.insert(canonicalText(part.token)).second) return false;
    }
    return true;
}

} // namespace

void Control::save()
{
    const Monitor* source = monitorWithID(*screens, selected);
    if (!source) return;
    sourceName = source->name;
    sourceToken = source->token;
    multiSave = false;
    workspaceSave = false;
    captured.clear();
    for (const Monitor& m : *screens) captured.push_back(snapshot(m));

    // The empty name marks the look as new when the editor is confirmed.
    Look look;
    look.id = QUuid::createUuid();
    look.values = *p;
    look.sat = snapshot(*source).sat;
    beginEdit(look);
}

void Control::beginEdit(const Look& look)
{
    listOpen = false;
    deleting = std::nullopt;
    draft = look.name;
    editorError = QString();
    pendingLook = look;
}

void Control::finishEdit()
{
    if (!pendingLook->has_value()) return;
    Look look = **pendingLook;

    const QString name = trimmedName(draft);
    const int length = perceivedLength(name);
    if (length < 1 || length > 40) {
        editorError = QStringLiteral("이름은 1~40자로 입력하세요.");
        return;
    }
    const bool taken = std::any_of(looks->begin(), looks->end(), [&](const Look& other) {
        return other.id != look.id && sameText(other.name, name);
    });
    if (taken) {
        editorError = QStringLiteral("이미 사용 중인 이름입니다.");
        return;
    }

    const bool fresh = look.name.isEmpty();
    if (fresh) {
        std::vector<ProfilePart> candidates;
        if (workspaceSave) {
            if (!includeModes && !includeLayout && !includeSplit) {
                editorError = QStringLiteral("저장할 화면 설정을 선택하세요.");
                return;
            }
            std::optional<Workspace> desk = captureDesk(includeModes, includeLayout, includeSplit);
            if (!desk) {
                editorError = QStringLiteral("가상 HiDPI 또는 화면 전환을 종료하세요.");
                return;
            }
            look.workspace = std::move(*desk);
            // The colours the physical monitors show now, when the editor is confirmed.
            for (const Monitor& m : physicalScreens()) candidates.push_back(snapshot(m));
        } else if (multiSave) {
            candidates = captured;
        } else {
            std::copy_if(captured.begin(), captured.end(), std::back_inserter(candidates),
                         [this](const ProfilePart& part) { return sameText(part.token, sourceToken); });
        }
        if (!partsUsable(candidates, *screens)) {
            editorError = connectionText;
            return;
        }
        // A single look only checks that its source monitor is still connected.
        if (multiSave || workspaceSave) look.parts = candidates;
    }

    look.name = name;
    std::vector<Look> next = *looks;
    if (fresh) {
        next.insert(next.begin(), look);
    } else {
        const auto stored = std::find_if(next.begin(), next.end(), [&look](const Look& l) { return l.id == look.id; });
        if (stored == next.end()) {
            editorError = QStringLiteral("프리셋이 없습니다.");
            return;
        }
        *stored = look;
    }

    if (!commit(next)) {
        editorError = status.get();
        return;
    }

    // Written after the commit recorded its undo entry, so an undo puts the entries back too.
    if (fresh) {
        activeLooks.modify([&](std::map<QString, QUuid>& active) {
            if (look.parts) {
                for (const ProfilePart& part : *look.parts) active[part.token] = look.id;
            } else {
                active[sourceToken] = look.id;
            }
        });
    }
    savedLook = fresh ? std::optional<QUuid>(look.id) : std::nullopt;
    pendingLook = std::nullopt;
    showLooks = true;
    status = fresh ? QStringLiteral("프리셋을 저장했습니다.") : QStringLiteral("이름을 변경했습니다.");
}

void Control::overwrite(const Look& look)
{
    replacing = std::nullopt;
    const QString noTarget = QStringLiteral("연결된 대상 화면을 확인하세요.");

    const std::set<QString> available = availableTokens();
    std::vector<Monitor> targets;
    for (const Monitor& m : *screens) {
        const bool online = std::any_of(available.begin(), available.end(),
                                        [&m](const QString& t) { return sameText(t, m.token); });
        if (!online) continue;
        const bool belongs = look.parts
            ? std::any_of(look.parts->begin(), look.parts->end(),
                          [&m](const ProfilePart& part) { return sameText(part.token, m.token); })
            : m.id == selected;
        if (belongs) targets.push_back(m);
    }
    std::vector<ProfilePart> fresh;
    for (const Monitor& m : targets) fresh.push_back(snapshot(m));
    std::optional<Look> updated = look.replacing(fresh);
    if (!updated) {
        status = noTarget;
        return;
    }
    std::vector<Look> next = *looks;
    const auto index = std::find(next.begin(), next.end(), look);
    if (index == next.end()) {
        status = noTarget;
        return;
    }
    if (look.workspace) {
        // The setup of now, with the switches the look was saved with, for the same displays.
        const Workspace& stored = *look.workspace;
        std::optional<Workspace> desk = captureDesk(stored.modes, stored.layout, stored.split);
        std::set<QString> storedTokens, capturedTokens;
        for (const auto& entry : stored.displays) storedTokens.insert(canonicalText(entry.first));
        if (desk)
            for (const auto& entry : desk->displays) capturedTokens.insert(canonicalText(entry.first));
        if (!desk || storedTokens != capturedTokens) {
            status = QStringLiteral("저장된 모니터 구성을 연결하세요.");
            return;
        }
        updated->workspace = std::move(*desk);
    }
    *index = *updated;
    if (!commit(next)) return;

    activeLooks.modify([&](std::map<QString, QUuid>& active) {
        for (const Monitor& m : targets) active[m.token] = look.id;
    });
    status = look.name + QStringLiteral(" · ") + QString::number(targets.size()) + QStringLiteral("대 덮어쓰기 완료");
}
