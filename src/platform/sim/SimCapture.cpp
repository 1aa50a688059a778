/*
 * Plays the platform's screen capture in memory. Content, create, start and stop calls each append
 * a record to `requests` with the result known at that moment. Content and start answers then come
 * through the scheduler, or wait in a held list until the matching release call. A stream is
 * created, then started, and gets frames through the handlers given at creation. It lives in
 * `streams` until it is stopped or fails; a stopped stream leaves its handlers in `stopped_`, so
 * late frames and end reports can still reach its owner.
 */
#include "SimCapture.h"

#include "SimDesktop.h"

#include <algorithm>

SimCapture::SimCapture(SimDesktop& desktop, Scheduler& scheduler) : desktop_(desktop), scheduler_(scheduler) {}

int SimCapture::count(SimCaptureRequest::Kind kind) const
{
    return int(std::count_if(requests.begin(), requests.end(),
                             [kind](const SimCaptureRequest& r) { return r.kind == kind; }));
}

const SimCaptureRequest* SimCapture::last(SimCaptureRequest::Kind kind) const
{
    // Walks backwards so the first match is the latest. The pointer refers into `requests` and may
    // dangle once another request is appended.
    for (auto it = requests.rbegin(); it != requests.rend(); ++it) {
        if (it->kind == kind) return &*it;
    }
    return nullptr;
}

// Numbers only go up and the map is sorted by them, so the last key is the newest stream. Stopped
// and failed streams are already out of the map.
CaptureID SimCapture::newest() const { return streams.empty() ? 0 : streams.rbegin()->first; }

ShareableContent SimCapture::currentContent() const
{
    // Content set by a test is returned exactly as it stands; not even this program is added to
    // it.
    if (content) return *content;
    ShareableContent c;
    for (const SimDisplay& d : desktop_.displays) {
        if (!d.online || !d.hasScreen) continue;
        c.displays.push_back({d.id, int(d.mode.width), int(d.mode.height)});
    }
    for (const SimApp& a : desktop_.apps) c.applications.push_back({a.pid, a.name});
    // This program runs, whether or not a scene lists it.
    const bool listed = std::any_of(desktop_.apps.begin(), desktop_.apps.end(),
                                    [this](const SimApp& a) { return a.pid == desktop_.ownPid; });
    if (!listed) c.applications.push_back({desktop_.ownPid, QStringLiteral("Quorvel")});
    for (const SimWindow& w : desktop_.windows) c.windows.push_back({w.number, w.pid});
    return c;
}

bool SimCapture::preflightAccess() const { return desktop_.captureAccess; }

bool SimCapture::requestAccess() { return desktop_.captureAccess; }

// Access and `contentError` are read when the answer is given, so a held request sees switches
// changed while it waited. Missing access wins over `contentError`.
void SimCapture::answerContent(const std::function<void(const ContentResult&)>& done)
{
    ContentResult r;
    if (!desktop_.captureAccess) r.error = declined;
    else if (contentError != 0) r.error = contentError;
    else r.content = currentContent();
    done(r);
}

void SimCapture::shareableContent(std::function<void(const ContentResult&)> done)
{
    SimCaptureRequest r;
    r.kind = SimCaptureRequest::Content;
    r.result = !desktop_.captureAccess ? declined : contentError;
    requests.push_back(r);
    if (holdContent) {
        heldContent_.push_back(std::move(done));
        return;
    }
    scheduler_.async([this, done = std::move(done)] { answerContent(done); });
}

void SimCapture::releaseContent()
{
    // The list is moved out before any callback runs. A callback that asks again while holding is
    // on adds to the emptied member and waits for the next release, without disturbing this loop.
    auto held = std::move(heldContent_);
    heldContent_.clear();
    for (const auto& done : held) answerContent(done);
}

// Returns 0 when nothing stands in the way. Missing access is reported first, then a refused
// display, then the general `createError`.
int SimCapture::capturable(DisplayID display) const
{
    if (!desktop_.captureAccess) return declined;
    if (std::find(refused.begin(), refused.end(), display) != refused.end()) return noOutputMatrix;
    return createError;
}

StreamCreation SimCapture::createStream(const CaptureFilter& filter, const CaptureConfiguration& configuration,
                                        CaptureHandlers handlers)
{
    SimCaptureRequest r;
    r.kind = SimCaptureRequest::Create;
    r.filter = filter;
    r.configuration = configuration;
    StreamCreation made;
    // A source the user picked needs no permission; everything else does.
    made.error = capturable(filter.display);
    // Only `declined` is waived for a picked source; another error code still stops the creation.
    if (filter.picked && made.error == declined) made.error = 0;
    // A number is used up only on success, so a failed creation leaves no gap: success, failure,
    // success gives streams 1 and 2.
    if (made.error == 0) {
        made.stream = next_++;
        streams[made.stream] = SimStream{filter, configuration, std::move(handlers), false};
    }
    r.stream = made.stream;
    r.result = made.error;
    requests.push_back(r);
    return made;
}

void SimCapture::answerStart(CaptureID stream, const std::function<void(int)>& done)
{
    // Looked up again here because the stream may have been stopped between the start request and
    // its answer; the caller then gets `unavailable`.
    auto it = streams.find(stream);
    const int error = it == streams.end() ? unavailable : startError;
    // Set before `done` is called, because `done` may stop the stream and so invalidate `it`.
    if (error == 0) it->second.started = true;
    if (done) done(error);
    // The first frame takes another turn of the scheduler, so the owner hears of the start before
    // it gets a picture. The stream is found again by number at that time; if it is gone, nothing
    // is delivered.
    if (error == 0 && firstFrame) {
        const QColor colour = *firstFrame;
        scheduler_.async([this, stream, colour] { deliverComplete(stream, colour); });
    }
}

void SimCapture::startStream(CaptureID stream, std::function<void(int error)> done)
{
    SimCaptureRequest r;
    r.kind = SimCaptureRequest::Start;
    r.stream = stream;
    r.result = streams.count(stream) ? startError : unavailable;
    requests.push_back(r);
    if (holdStarts) {
        heldStarts_.emplace_back(stream, std::move(done));
        return;
    }
    scheduler_.async([this, stream, done = std::move(done)] { answerStart(stream, done); });
}

void SimCapture::releaseStarts()
{
    // Moved out first for the same reason as held content: a callback may start another stream
    // while holding is on.
    auto held = std::move(heldStarts_);
    heldStarts_.clear();
    for (const auto& [stream, done] : held) answerStart(stream, done);
}

void SimCapture::stopStream(CaptureID stream, std::function<void(int error)> done)
{
    SimCaptureRequest r;
    r.kind = SimCaptureRequest::Stop;
    r.stream = stream;
    auto it = streams.find(stream);
    const bool known = it != streams.end();
    if (known) {
        // The handlers must be copied before the erase, which destroys the stream's own set.
        stopped_[stream] = it->second.handlers;
        streams.erase(it);
    }
    r.result = known ? 0 : unavailable;
    requests.push_back(r);
    // The stream is already gone at this point and only the answer waits for a turn. A second stop
    // of the same stream is answered with `unavailable`.
    if (done) scheduler_.async([done = std::move(done), error = r.result] { done(error); });
}

// True means that the stream exists, even when it has no frame handler.
bool SimCapture::deliver(CaptureID stream, const CaptureFrame& frame)
{
    auto it = streams.find(stream);
    if (it == streams.end()) return false;
    // A copy: the handler may stop the stream, which drops its handlers.
    const auto handler = it->second.handlers.frame;
    if (handler) handler(stream, frame);
    return true;
}

bool SimCapture::deliverComplete(CaptureID stream, const QColor& colour)
{
    auto it = streams.find(stream);
    if (it == streams.end()) return false;
    const CaptureConfiguration& c = it->second.configuration;
    // At least one pixel each way, since a QImage of zero width or height is null: a configured 0
    // by 0 gives a 1 by 1 picture.
    QImage picture(std::max(1, c.width), std::max(1, c.height), QImage::Format_ARGB32);
    picture.fill(colour);
    return deliver(stream, CaptureFrame{FrameStatus::Complete, picture});
}

bool SimCapture::goIdle(CaptureID stream) { return deliver(stream, CaptureFrame{FrameStatus::Idle, QImage()}); }

bool SimCapture::fail(CaptureID stream, int error)
{
    auto it = streams.find(stream);
    if (it == streams.end()) return false;
    const auto handler = it->second.handlers.stopped;
    // Erased before the handler is told, so the owner already finds the stream gone. The handlers
    // do not go to `stopped_`, so late deliveries do not work for a failed stream.
    streams.erase(it);
    if (handler) handler(stream, error);
    return true;
}

bool SimCapture::deliverLate(CaptureID stream, const CaptureFrame& frame)
{
    // Looks only among stopped streams. The entry stays, so several late frames can follow one
    // stop.
    auto it = stopped_.find(stream);
    if (it == stopped_.end()) return false;
    const auto handler = it->second.frame;
    if (handler) handler(stream, frame);
    return true;
}

bool SimCapture::failLate(CaptureID stream, int error)
{
    auto it = stopped_.find(stream);
    if (it == stopped_.end()) return false;
    const auto handler = it->second.stopped;
    if (handler) handler(stream, error);
    return true;
}
