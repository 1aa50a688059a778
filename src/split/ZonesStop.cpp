// Ending a split: the teardown in a fixed order, then the restore of the saved arrangement,
// main display and windows once the halves have left the screen set. `end` is what the
// release hot key and the menu's Off row call; `terminate` does the same before the
// program exits, without waiting on the event loop.

#include "Zones.h"

#include "Feed.h"
#include "core/Control.h"
#include "core/Monitor.h"
#include "native/QV.h"
#include "platform/MonitorSplit.h"
#include "platform/Platform.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QWidget>
#include <set>

void Zones::end()
{
    switching = false; // a pending ratio restart finds this and does nothing
    stop();
}

void Zones::stop(std::function<void()> completion)
{
    const std::shared_ptr<Restore> r = teardown(std::move(completion));
    if (!r) return;
    pending = r;
    after(0.6, [this, r]() { settleLoop(r, 0); });
}

std::shared_ptr<Zones::Restore> Zones::teardown(std::function<void()> completion)
{
    if (!active) return nullptr;
    session = QUuid::createUuid();
    live.reset();
    timer.invalidate();
    timer = RepeatingTimer();
    if (key != 0)
        if (HotKeys* hotKeys = platform().hotKeys()) hotKeys->unregisterHotKey(key);
    key = 0;
    for (const QPointer<QWidget>& e : edges)
        if (e) e->hide();
    edges.clear();
    for (const QPointer<QWidget>& p : panels)
        if (p) {
            p->hide();
            p->deleteLater();
        }
    panels.clear();
    monitor.invalidate();
    monitor = RepeatingTimer();
    if (note) note->status = QStringLiteral("분할 해제됨");
    note = nullptr;
    showing = false;
    for (const std::shared_ptr<Feed>& f : feeds) f->failed = nullptr;
    feeds.clear();
    const std::vector<std::function<void()>> running = std::move(streams);
    streams.clear();
    for (const auto& stopStream : running) stopStream();

    auto r = std::make_shared<Restore>();
    r->token = session;
    r->saved = saved;
    r->savedMain = savedMain;
    r->output = output;
    r->windows = windows;
    r->completion = std::move(completion);
    // Monitors over the output leave every display where it stood: their restore must
    // not write positions, or it would undo what the user arranged during the split.
    r->parked = !monitors;
    const bool wanted = virtualIDs.size() == 2 || monitors;
    if (monitors) {
        if (MonitorSplit* halves = platform().monitorSplit()) halves->remove();
        monitors = false;
    } else {
        QVEndZones();
    }
    active = false;
    activePercent = std::nullopt;
    windows.clear();
    saved.clear();
    virtualIDs.clear();
    if (wanted) return r;
    if (r->completion) r->completion();
    return nullptr;
}

Zones::Pass Zones::settlePass(const Restore& r)
{
    if (session != r.token || active) return Pass::Abandon;
    std::set<DisplayID> now;
    for (const Screen& s : platform().screens().screens()) now.insert(Monitor(s).id);
    std::set<DisplayID> keys;
    for (const auto& [id, rect] : r.saved) keys.insert(id);
    if (now != keys) return Pass::Again; // a half not gone yet, or a display unplugged
    if (!r.parked || r.savedMain == platform().displays().mainDisplayID()) return Pass::Settled;
    if (r.saved.count(r.savedMain)) layout(anchored(r.saved, r.savedMain));
    return Pass::Again;
}

void Zones::settleLoop(const std::shared_ptr<Restore>& r, int pass)
{
    // Every unsettled pass, the last one too, waits before the next step.
    if (settlePass(*r) == Pass::Again) {
        after(0.12, [this, r, pass]() {
            if (pass + 1 < 20) settleLoop(r, pass + 1);
            else finishRestore(r);
        });
        return;
    }
    finishRestore(r);
}

void Zones::finishRestore(const std::shared_ptr<Restore>& r)
{
    if (session != r->token || active) return; // abandoned: the completion never runs
    if (pending == r) pending.reset();
    if (!restoreArrangementAndWindows(*r) || !r->completion) {
        if (r->completion) r->completion();
        return;
    }
    after(0.3, [r]() { r->completion(); });
}

bool Zones::restoreArrangementAndWindows(const Restore& r)
{
    Displays& d = platform().displays();
    if (!d.isOnline(r.output)) return false; // unplugged meanwhile: nothing to put back
    std::set<DisplayID> now;
    for (const Screen& s : platform().screens().screens()) now.insert(Monitor(s).id);
    std::set<DisplayID> keys;
    for (const auto& [id, rect] : r.saved) keys.insert(id);
    if (now == keys && r.parked) {
        bool moved = false;
        for (const auto& [id, rect] : r.saved)
            if (!(d.bounds(id) == rect)) moved = true;
        if (r.savedMain != d.mainDisplayID() || moved) layout(anchored(r.saved, r.savedMain));
    }
    for (const WindowPlacement& w : r.windows)
        if (w.isOn(r.output)) w.restore(r.output);
    return true;
}

void Zones::terminate(double settleSeconds)
{
    // A pending ratio change must not start a new split while the program ends.
    switching = false;
    std::shared_ptr<Restore> r = teardown({});
    if (!r) r = pending;
    pending.reset();
    if (!r) return;
    // Finished here, without its completion (a restart or a workspace to apply); a fresh
    // token leaves its own scheduled steps inert while the events below are let in.
    session = QUuid::createUuid();
    r = std::make_shared<Restore>(*r);
    r->token = session;
    r->completion = nullptr;
    // The event loop is ending: wait here, letting the window system's notices in between.
    QElapsedTimer clock;
    clock.start();
    while (settlePass(*r) == Pass::Again && clock.elapsed() < qint64(settleSeconds * 1000)) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
        QThread::msleep(60);
    }
    restoreArrangementAndWindows(*r);
}
