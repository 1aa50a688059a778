// The controller's side of looks: reading the store (with the migration of legacy keys),
// committing changes of the list, and applying a look's colours to the connected monitors
// with read-back and roll-back (a workspace look's display setup is ControlDesk.cpp's).

#include "core/Control.h"

#include "looks/LookValues.h"
#include "looks/SameText.h"
#include "platform/Platform.h"
#include "saturation/Saturation.h"

#include <algorithm>
#include <iterator>

namespace {

const QString readFailureText = QStringLiteral("프리셋 읽기 실패 · 기존 자료를 보호하고 있습니다.");

bool captureAllowed()
{
    return platform().services().capture && platform().capture().preflightAccess();
}

std::set<QString> canonicalSet(const std::set<QString>& tokens)
{
    std::set<QString> out;
    for (const QString& t : tokens) out.insert(canonicalText(t));
    return out;
}

// One ordinary display's tables for an apply: what it shows now, the unadjusted curve the
// look's vector is applied to, and the result.
struct CurvePlan {
    DisplayID id = 0;
    Curve current;
    Curve base;
    Curve target;
};

// Writes every planned table and verifies it by reading back the entries that decide
// whether it agrees (not the whole tables). On the first failure every
// display written so far, the failing one included, gets the table it showed before; the
// result is then the failure text.
std::optional<QString> writeVerified(const std::vector<CurvePlan>& plan)
{
    std::vector<const CurvePlan*> written;
    bool failed = false;
    for (const CurvePlan& entry : plan) {
        written.push_back(&entry);
        if (!entry.target.write(entry.id)) {
            failed = true;
            break;
        }
        if (!Curve::liveAgrees(entry.id, entry.target)) {
            failed = true;
            break;
        }
    }
    if (!failed) return std::nullopt;
    bool restored = true;
    // Every put-back is attempted, also after one is refused.
    for (const CurvePlan* entry : written) restored = entry->current.write(entry->id) && restored;
    return restored ? QStringLiteral("색상 적용 실패 · 이전 값 복구") : QStringLiteral("복구 실패 · 화면 설정 확인");
}

} // namespace

ProfilePart Control::snapshot(const Monitor& monitor) const
{
    std::vector<double> values = neutral;
    if (monitor.id == selected) {
        values = *p;
    } else if (auto it = settings.find(monitor.id); it != settings.end()) {
        values = it->second;
    }
    double sat = 1;
    if (auto it = streamedFX.find(monitor.id); it != streamedFX.end()) {
        sat = it->second->value;
    } else if (auto it = nativeFX.find(monitor.id); it != nativeFX.end()) {
        sat = it->second->value;
    }
    return ProfilePart{monitor.token, monitor.name, std::move(values), sat};
}

std::set<QString> Control::availableTokens() const
{
    const Displays& displays = platform().displays();
    std::set<QString> tokens;
    for (const Monitor& m : *screens)
        if (displays.isOnline(m.id) && displays.isActive(m.id)) tokens.insert(m.token);
    return tokens;
}

void Control::readLooks()
{
    auto stored = book.items();
    if (!stored) {
        bookError = true;
        status = readFailureText;
        return;
    }
    looks = std::move(stored.value());
    // Each migration reads the store afresh, so a name made unique by one is seen by the next.
    // A display with nothing stored the old way has nothing to move, and the list read
    // above stands: the store is not decoded again for it.
    for (const Monitor& m : *screens) {
        if (!book.hasLegacy(m.token)) continue;
        auto migrated = book.migrate(m.token, m.name);
        if (!migrated) {
            bookError = true;
            status = readFailureText;
            return;
        }
        looks = std::move(migrated.value());
    }
    bookError = false;
}

void Control::resumePendingLooks()
{
    if (pendingDisplays.empty()) return;
    const std::set<QString> available = canonicalSet(availableTokens());
    std::vector<QString> returned;
    for (const auto& [token, id] : pendingDisplays)
        if (available.count(canonicalText(token))) returned.push_back(token);

    for (const QString& token : returned) {
        auto entry = pendingDisplays.find(token);
        if (entry == pendingDisplays.end()) continue;
        const QUuid id = entry->second;
        // Removed before the apply: a look deleted meanwhile, or an apply that fails, is not
        // tried again.
        pendingDisplays.erase(entry);
        const auto look = std::find_if(looks->begin(), looks->end(), [&id](const Look& l) { return l.id == id; });
        if (look == looks->end()) continue;
        const Look waiting = *look;
        load(waiting, token);
    }
    // A store that could not be read stays told: a resumed part's own failure does not
    // cover it, as the refresh's selection does not.
    if (bookError && *status != readFailureText) status = readFailureText;
}

void Control::clearActive(DisplayID id)
{
    const auto monitor = std::find_if(screens->begin(), screens->end(), [id](const Monitor& m) { return m.id == id; });
    if (monitor == screens->end()) return;
    const QString token = monitor->token;
    activeLooks.modify([&token](std::map<QString, QUuid>& active) { active.erase(token); });
}

bool Control::commit(const std::vector<Look>& next)
{
    if (bookError) {
        status = QStringLiteral("프리셋을 읽을 수 없습니다.");
        return false;
    }
    std::vector<Look> previous = *looks;
    std::map<QString, QUuid> previousActive = *activeLooks;
    std::map<QString, QUuid> previousPending = pendingDisplays;

    if (!book.write(next)) {
        status = QStringLiteral("프리셋 저장 실패");
        return false;
    }
    if (next != previous) {
        remember([previous = std::move(previous), previousActive = std::move(previousActive),
                  previousPending = std::move(previousPending)](Control& c) {
            if (!c.commit(previous)) return false;
            c.activeLooks = previousActive;
            c.pendingDisplays = previousPending;
            return true;
        });
    }
    looks = next;
    return true;
}

void Control::load(const Look& look, std::optional<QString> only, bool colorOnly)
{
    // A workspace look applied whole goes through its display setup first, which comes
    // back here for the colours; this comes before every other check.
    if (!only && !colorOnly && look.workspace) {
        loadDesk(look, *look.workspace);
        return;
    }

    const auto selectedMonitor = std::find_if(screens->begin(), screens->end(),
                                              [this](const Monitor& m) { return m.id == selected; });
    if (selectedMonitor == screens->end()) return;
    const std::set<QString> available = availableTokens();
    const std::set<QString> availableCanonical = canonicalSet(available);

    std::vector<ProfilePart> parts;
    if (!look.parts) {
        parts.push_back(ProfilePart{selectedMonitor->token, selectedMonitor->name, look.values, look.sat});
    } else {
        for (ProfilePart& part : look.connected(available))
            if (!only || sameText(part.token, *only)) parts.push_back(std::move(part));
    }
    if (parts.empty()) {
        status = QStringLiteral("프리셋에 저장된 모니터가 연결되지 않았습니다.");
        return;
    }

    std::set<QString> tokens;
    for (const ProfilePart& part : parts) {
        if (!part.valid() || !tokens.insert(canonicalText(part.token)).second) {
            status = QStringLiteral("저장값 오류");
            return;
        }
    }

    // Planning: every monitor identified and every live table read before the first write.
    const Displays& displays = platform().displays();
    std::vector<std::pair<Monitor, ProfilePart>> applied;
    std::vector<CurvePlan> plan;
    for (const ProfilePart& part : parts) {
        std::vector<Monitor> matching;
        std::copy_if(screens->begin(), screens->end(), std::back_inserter(matching),
                     [&part](const Monitor& m) { return sameText(m.token, part.token); });
        if (matching.size() != 1 || !displays.isOnline(matching.front().id)) {
            status = QStringLiteral("화면 식별 실패 · ") + part.name;
            return;
        }
        const Monitor& monitor = matching.front();
        const DisplayID id = monitor.id;
        if (!streamedFX.count(id)) {
            if (part.sat != 1 && !captureAllowed()) {
                status = QStringLiteral("채도 적용에 화면 기록 권한이 필요합니다.");
                return;
            }
            // A display that cannot take saturation at all fails the look before anything is
            // written, rather than reporting an apply that silently leaves it out.
            if (part.sat != 1 && platform().capture().capturable(id) == ScreenCapture::noOutputMatrix) {
                status = QStringLiteral("채도 보정을 지원하지 않는 화면 · ") + monitor.name;
                return;
            }
            const auto held = bases.find(id);
            if (part.values != neutral || held != bases.end()) {
                std::optional<Curve> current = Curve::read(id);
                if (!current) {
                    status = QStringLiteral("감마 읽기 실패 · ") + monitor.name;
                    return;
                }
                const Curve base = held != bases.end() ? held->second : *current;
                plan.push_back(CurvePlan{id, *current, base, base.adjusted(part.values)});
                keepOriginal(id, base, part.values);
            }
        }
        applied.emplace_back(monitor, part);
    }

    if (auto failure = writeVerified(plan)) {
        status = *failure;
        return;
    }

    if (!only && !undoing) {
        std::vector<Monitor> monitors;
        for (const auto& pair : applied) monitors.push_back(pair.first);
        rememberScreens(monitors);
    }

    for (const auto& [monitor, part] : applied) {
        const DisplayID id = monitor.id;
        if (auto fx = streamedFX.find(id); fx != streamedFX.end()) {
            // The saturation first: the tone handed over next is applied with it.
            fx->second->value = part.sat;
            renderSide(id, part.values, false);
        } else {
            const auto entry = std::find_if(plan.begin(), plan.end(), [id](const CurvePlan& c) { return c.id == id; });
            if (part.values == neutral) {
                bases.erase(id);
                forgetOriginal(id);
            } else if (entry != plan.end()) {
                bases.insert_or_assign(id, entry->base);
            }
            settings[id] = part.values;
            paused.erase(id);
            if (id == selected) {
                p = part.values;
                bypass = false;
            }
            // Saturation 1 switches a running filter off and starts none.
            if (auto native = nativeFX.find(id); native != nativeFX.end()) {
                Saturation& fxNative = *native->second;
                if (part.sat != 1 || fxNative.screen->has_value()) fxNative.update(part.sat, id);
            }
        }
        // A structured binding cannot be captured by every compiler: capture a plain reference.
        const QString& token = monitor.token;
        activeLooks.modify([&token, &look](std::map<QString, QUuid>& active) { active[token] = look.id; });
    }

    if (only) return;
    showLooks = false;
    savedLook = std::nullopt;
    if (look.parts) {
        pendingDisplays.clear();
        for (const ProfilePart& part : *look.parts)
            if (!availableCanonical.count(canonicalText(part.token))) pendingDisplays[part.token] = look.id;
        QString text = look.name + QStringLiteral(" · ") + QString::number(applied.size()) + u'/'
            + QString::number(look.parts->size()) + QStringLiteral("대 적용");
        if (applied.size() != look.parts->size()) text += QStringLiteral(" · 나머지는 연결 시 적용");
        status = text;
    } else {
        status = look.name + QStringLiteral(" · 화면 1대 적용");
    }
}
