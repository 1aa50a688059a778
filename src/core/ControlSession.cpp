// Per-display session memory: every display's colour state is written at quit under
// "lastAdjustments" (a binary property list from display token to stored record) and taken
// up again the first time the display is seen after the next launch.

#include "core/Control.h"

#include "looks/Look.h"
#include "looks/LookValues.h"
#include "platform/Platform.h"
#include "saturation/Saturation.h"

#include <QPointer>
#include <algorithm>
#include <cmath>

namespace {

const QString memoryKey = QStringLiteral("lastAdjustments");

// A retained curve that can describe a display at all: three tables of one length in
// 2...65536 holding finite numbers only.
bool wellShaped(const Curve& curve)
{
    if (curve.rgb.size() != 3) return false;
    const std::size_t n = curve.rgb[0].size();
    if (n < 2 || n > 65536) return false;
    for (const auto& table : curve.rgb) {
        if (table.size() != n) return false;
        for (const float v : table)
            if (!std::isfinite(v)) return false;
    }
    return true;
}

std::optional<QUuid> lookOn(const std::map<QString, QUuid>& active, const QString& token)
{
    if (auto it = active.find(token); it != active.end()) return it->second;
    return std::nullopt;
}

} // namespace

void Control::readSessionMemory()
{
    const PlistValue stored = book.db.object(memoryKey);
    if (!stored.isData()) return;
    storedSession = stored.toData();
    // Entry by entry: a record that does not decode is skipped and the others are kept, so
    // one damaged record cannot cost every other display its memory at the next quit.
    for (auto& [token, entry] : SavedAdjustment::decodeMemory(stored.toData()))
        if (*resumeLast || entry.retainedBase) waitingSession[token] = std::move(entry);
}

std::map<QString, SavedAdjustment> Control::sessionMemory(SessionMoment moment) const
{
    // Displays not seen in this run pass through unchanged, retained curve included.
    std::map<QString, SavedAdjustment> memory = waitingSession;

    // A parked display keeps its base: an output switched off can come back showing the
    // adjusted tables it had, which nothing wrote back while it was off. The check at the
    // next start takes the base only when the live tables are that adjustment of it, so a
    // display that comes back with fresh tables keeps those as its original.
    for (const auto& [token, record] : disconnected) {
        std::optional<Curve> retained;
        if (!record.streamed) retained = record.base;
        memory[token] = SavedAdjustment{record.values, record.saturation, lookOn(*activeLooks, token), std::move(retained)};
    }

    // While the program runs, every display that shows an adjusted curve keeps its base:
    // should the program never reach its quit, the next start can still tell the original
    // from the adjusted tables left on the display. At quit the base is kept only when it
    // is not written back.
    const bool keepBases = moment == SessionMoment::Running || !restoreOriginal;
    for (const Monitor& m : *screens) {
        const ProfilePart part = snapshot(m);
        std::optional<Curve> retained;
        if (keepBases && !paused.count(m.id)) {
            if (auto it = bases.find(m.id); it != bases.end()) retained = it->second;
        }
        memory[m.token] = SavedAdjustment{part.values, part.sat, lookOn(*activeLooks, m.token), std::move(retained)};
    }
    return memory;
}

void Control::storeSession(const std::map<QString, SavedAdjustment>& memory)
{
    const std::optional<QByteArray> bytes = SavedAdjustment::encodeMemory(memory);
    // When the memory cannot be encoded the previous one stays.
    if (!bytes) return;
    // The same memory again (a change that was taken back) costs no file write.
    if (*bytes == storedSession) return;
    Defaults store = book.db;
    if (store.set(memoryKey, PlistValue(*bytes))) storedSession = *bytes;
}

void Control::saveSession()
{
    storeSession(sessionMemory(SessionMoment::Quit));
}

void Control::sessionChanged(bool newBase)
{
    if (closing || !hasPlatform()) return;
    const bool waiting = sessionWrite && !sessionWrite->isCancelled();
    // One write for a burst of changes (a slider drag writes about once a second), made
    // later so that no change waits for it. A base taken just now is written on the next
    // turn: until then a crash would leave nothing that knows the original.
    if (waiting && (!newBase || sessionWriteSoon)) return;
    if (waiting) sessionWrite->cancel();
    sessionWriteSoon = newBase;
    const QPointer<Control> weak(this);
    sessionWrite = platform().scheduler().after(newBase ? 0.0 : sessionWriteDelay, [weak]() {
        if (!weak) return;
        weak->sessionWrite.reset();
        if (!weak->closing) weak->storeSession(weak->sessionMemory(SessionMoment::Running));
    });
}

void Control::resumeSession()
{
    for (const Monitor& m : *screens) {
        // What the server kept is what the display shows; the memory may be a moment older.
        const bool kept = takeKeptOriginal(m);
        auto waiting = waitingSession.find(m.token);
        if (waiting == waitingSession.end()) continue;
        // Taken out whatever follows: an entry rejected below is gone for good.
        const SavedAdjustment entry = std::move(waiting->second);
        waitingSession.erase(waiting);

        if (!validValues(entry.values)) continue;
        if (!(entry.saturation >= 0.0 && entry.saturation <= 2.0)) continue;

        // A streamed display's tables are never read or written, so it takes no base.
        const bool streamed = m.streamed();
        if (!kept && !streamed && entry.retainedBase && wellShaped(*entry.retainedBase)) {
            if (Curve::liveAgrees(m.id, entry.retainedBase->adjusted(entry.values))) {
                bases[m.id] = *entry.retainedBase;
                if (!resumeLast) {
                    settings[m.id] = entry.values;
                    continue;
                }
            }
        }
        if (!resumeLast) continue;

        if (!kept) {
            if (entry.values != neutral && !streamed && !bases.count(m.id)) {
                std::optional<Curve> live = Curve::read(m.id);
                if (!live) {
                    status = QStringLiteral("색상 복원 실패 · ") + m.name;
                    continue;
                }
                bases[m.id] = std::move(*live);
            }
            settings[m.id] = entry.values;
        }

        if (entry.active) {
            const QUuid id = *entry.active;
            const bool known = std::any_of(looks->begin(), looks->end(), [&id](const Look& l) { return l.id == id; });
            if (known) activeLooks.modify([&](std::map<QString, QUuid>& a) { a[m.token] = id; });
        }

        if (entry.saturation != 1.0) {
            if (platform().capture().preflightAccess()) {
                if (auto it = streamedFX.find(m.id); it != streamedFX.end()) it->second->value = entry.saturation;
                else if (auto n = nativeFX.find(m.id); n != nativeFX.end()) n->second->value = entry.saturation;
            } else {
                status = QStringLiteral("채도 복원에 화면 기록 권한이 필요합니다.");
            }
        }
    }
}
