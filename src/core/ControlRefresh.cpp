// Start-up, display refresh and selection: keeping the controller in step with the
// displays that are attached.

#include "core/Control.h"

#include "core/DisplayModeText.h"
#include "platform/Platform.h"
#include "platform/SessionType.h"
#include "saturation/Saturation.h"

#include <QPointer>
#include <algorithm>
#include <iterator>
#include <string>
#include <unordered_set>

namespace {

// The object of a display, streamed first, or null.
Saturation* objectOf(const std::map<DisplayID, std::unique_ptr<Saturation>>& streamed,
                     const std::map<DisplayID, std::unique_ptr<Saturation>>& native, DisplayID id)
{
    if (auto it = streamed.find(id); it != streamed.end()) return it->second.get();
    if (auto it = native.find(id); it != native.end()) return it->second.get();
    return nullptr;
}

// Takes the object of a display out of its map, the streamed one first.
std::unique_ptr<Saturation> takeObject(std::map<DisplayID, std::unique_ptr<Saturation>>& streamed,
                                       std::map<DisplayID, std::unique_ptr<Saturation>>& native, DisplayID id)
{
    for (auto* map : {&streamed, &native}) {
        if (auto it = map->find(id); it != map->end()) {
            std::unique_ptr<Saturation> fx = std::move(it->second);
            map->erase(it);
            return fx;
        }
    }
    return nullptr;
}

} // namespace

Control::Control(std::optional<Defaults> testStore) : book(makeBook(testStore))
{
    installObservers();
    // A controller over a test store reads no session memory, makes no refresh and
    // observes nothing.
    if (testStore) return;
    if (!waylandSessionSign().isEmpty()) {
        standingNotice = QStringLiteral("Wayland 세션에서는 화면 설정과 색 조정이 적용되지 않습니다");
        status = standingNotice;
    }
    readSessionMemory();
    refresh();
    observeSystem();
}

void Control::observeSystem()
{
    Events& events = platform().events();
    const QPointer<Control> weak(this);
    const auto refreshing = [weak]() {
        if (weak) weak->refresh();
    };
    connect(&events, &Events::screenParametersChanged, this, refreshing);
    connect(&events, &Events::systemDidWake, this, refreshing);
    connect(&events, &Events::screensDidWake, this, refreshing);
    connect(&events, &Events::willTerminate, this, [weak]() {
        if (weak) weak->restoreAll();
    });
}

void Control::refresh()
{
    if (closing) return;

    std::vector<Monitor> next;
    for (const Screen& screen : platform().screens().screens()) next.emplace_back(screen);

    std::optional<QString> selectedToken;
    for (const Monitor& m : *screens) {
        if (m.id == selected) {
            selectedToken = m.token;
            break;
        }
    }

    parkGone(next);
    screens = std::move(next);
    readLooks();
    // The selection below clears the status line; a looks store that could not be read is
    // told after it.
    const std::optional<QString> bookTold = bookError ? std::optional<QString>(*status) : std::nullopt;
    endVanishedVirtual();
    keepSaturationObjects();
    giveBackParked();

    // A held base of a display that is no longer listed has nothing to be written to.
    for (auto it = bases.begin(); it != bases.end();) {
        const DisplayID id = it->first;
        const bool listed = std::any_of(screens->begin(), screens->end(), [id](const Monitor& m) { return m.id == id; });
        if (listed) {
            ++it;
            continue;
        }
        it = bases.erase(it);
        settings.erase(id);
        paused.erase(id);
    }

    resumeSession();

    DisplayID reselect = screens->empty() ? 0 : screens->front().id;
    if (selectedToken) {
        for (const Monitor& m : *screens) {
            if (m.token == *selectedToken) {
                reselect = m.id;
                break;
            }
        }
    }
    select(reselect);
    if (bookTold) status = *bookTold;
    resumePendingLooks();
    scheduleRecovery();
    sessionChanged();
}

// A monitor of the old list counts as still present only when the new list holds one with
// both its ID and its token; every other one has its colour state parked under its token.
void Control::parkGone(const std::vector<Monitor>& next)
{
    for (const Monitor& m : *screens) {
        const bool present = std::any_of(next.begin(), next.end(), [&m](const Monitor& n) {
            return n.id == m.id && n.token == m.token;
        });
        if (present) continue;

        std::unique_ptr<Saturation> fx = takeObject(streamedFX, nativeFX, m.id);
        DisplayState record;
        if (auto it = bases.find(m.id); it != bases.end()) {
            record.base = std::move(it->second);
            bases.erase(it);
        }
        if (auto it = settings.find(m.id); it != settings.end()) {
            record.values = std::move(it->second);
            settings.erase(it);
        } else {
            record.values = neutral;
        }
        // Read before stopping: stopping puts the value back to 1.
        record.saturation = fx ? *fx->value : 1.0;
        record.bypassed = paused.erase(m.id) > 0;
        record.streamed = m.streamed();
        disconnected[m.token] = std::move(record);
        if (fx) fx->stop();
    }
}

// A linked virtual-HiDPI pair whose displays are gone is reverted and ended on the next
// turn, after this refresh has returned.
void Control::endVanishedVirtual()
{
    if (!virtual_->has_value() || !(*virtual_)->linked) return;
    const Displays& displays = platform().displays();
    if (displays.isOnline((*virtual_)->target) && displays.isOnline((*virtual_)->source)) return;
    const QPointer<Control> weak(this);
    platform().scheduler().async([weak]() {
        if (!weak) return;
        weak->finish(false);
        if (!weak) return;
        weak->endScale();
    });
}

// One saturation object per listed display, of the display's kind, and one forwarding
// connection per object.
void Control::keepSaturationObjects()
{
    std::vector<bool> streamed;
    streamed.reserve(screens->size());
    for (const Monitor& m : *screens) streamed.push_back(m.streamed());
    const auto listedAs = [&](DisplayID id, bool kind) {
        for (std::size_t i = 0; i < screens->size(); ++i)
            if ((*screens)[i].id == id && streamed[i] == kind) return true;
        return false;
    };

    for (auto it = streamedFX.begin(); it != streamedFX.end();) {
        if (listedAs(it->first, true)) {
            ++it;
            continue;
        }
        const DisplayID id = it->first;
        std::unique_ptr<Saturation> fx = std::move(it->second);
        it = streamedFX.erase(it);
        fx->stop();
        settings.erase(id);
        paused.erase(id);
    }
    for (std::size_t i = 0; i < screens->size(); ++i) {
        const DisplayID id = (*screens)[i].id;
        if (!streamed[i] || streamedFX.count(id)) continue;
        auto fx = std::make_unique<Saturation>();
        fx->isSide = true;
        streamedFX.emplace(id, std::move(fx));
    }

    for (auto it = nativeFX.begin(); it != nativeFX.end();) {
        if (listedAs(it->first, false)) {
            ++it;
            continue;
        }
        std::unique_ptr<Saturation> fx = std::move(it->second);
        it = nativeFX.erase(it);
        fx->stop();
    }

    const QPointer<Control> weak(this);
    for (std::size_t i = 0; i < screens->size(); ++i) {
        const DisplayID id = (*screens)[i].id;
        if (!streamed[i] && !nativeFX.count(id)) nativeFX.emplace(id, std::make_unique<Saturation>());
        Saturation* fx = objectOf(streamedFX, nativeFX, id);
        if (!fx) continue;
        if (auto it = watchers.find(id); it != watchers.end()) disconnect(it->second);
        watchers[id] = connect(fx, &Observable::objectWillChange, this, [weak]() {
            if (!weak) return;
            emit weak->objectWillChange();
            weak->sessionChanged(); // the saturation value is remembered too
        });
    }
    for (auto it = watchers.begin(); it != watchers.end();) {
        if (streamedFX.count(it->first) || nativeFX.count(it->first)) {
            ++it;
            continue;
        }
        disconnect(it->second);
        it = watchers.erase(it);
    }
}

// A listed display whose token has a parked record gets it back under its current ID,
// when it is still of the same kind; a record of the other kind is dropped unused.
void Control::giveBackParked()
{
    for (const Monitor& m : *screens) {
        auto it = disconnected.find(m.token);
        if (it == disconnected.end()) continue;
        DisplayState record = std::move(it->second);
        disconnected.erase(it);
        if (record.streamed != m.streamed()) continue;

        if (record.base) bases[m.id] = std::move(*record.base);
        else bases.erase(m.id);
        settings[m.id] = std::move(record.values);
        if (record.bypassed) paused.insert(m.id);
        if (Saturation* fx = objectOf(streamedFX, nativeFX, m.id)) fx->value = record.saturation;
    }
}

void Control::select(DisplayID id)
{
    if (id != selected && !virtual_->has_value()) windowNote = QString();
    if (auto it = streamedFX.find(id); it != streamedFX.end()) it->second->checkAccess();
    selected = id;
    if (auto it = settings.find(id); it != settings.end()) p = it->second;
    else p = neutral;
    bypass = paused.count(id) > 0;
    status = QString();

    if (id == 0) {
        current = std::nullopt;
        modes = {};
        return;
    }

    const Displays& displays = platform().displays();
    current = displays.currentMode(id);

    std::vector<DisplayMode> listed = displays.allModes(id, true).value_or(std::vector<DisplayMode>{});
    // The current mode goes first, so that it wins over an equal twin further down.
    if (current->has_value()) listed.insert(listed.begin(), **current);
    // One entry per size label and refresh text, told apart without building the texts:
    // a display can offer thousands of modes.
    std::vector<DisplayMode> kept;
    std::unordered_set<std::string> keys;
    keys.reserve(listed.size());
    for (const DisplayMode& mode : listed) {
        if (mode.width < 640) continue;
        if (!keys.insert(shownAlike(mode)).second) continue;
        kept.push_back(mode);
    }
    std::stable_sort(kept.begin(), kept.end(),
                     [](const DisplayMode& a, const DisplayMode& b) { return a.width < b.width; });
    modes = std::move(kept);

    if (bases.count(id)) {
        apply();
        // Putting the selected display's own colour back is no news: the line tells of
        // what the user applied and of failures, not of a selection or an outside change.
        if (*status == QStringLiteral("화면에 적용됨")) status = QString();
    }
}

QString Control::displayTitle(int position) const
{
    // Callers pass positions of the current list; anything else has no name.
    if (position < 0 || std::size_t(position) >= screens->size()) return QString();
    return (*screens)[std::size_t(position)].name;
}
