#pragma once

// Screen capture in memory. The shareable content follows the simulated desktop (its
// online displays with screens, its applications with this program among them, and its
// windows) unless a test sets its own; answers come on the next turn of the scheduler, or stay held until the test
// releases them. Streams deliver only what a test or a scene hands them: complete or
// incomplete frames, silence, an idle stream, an end with an error. Every request is
// recorded in order.

#include "platform/Capture.h"

#include <QColor>
#include <map>
#include <optional>
#include <vector>

class Scheduler;
class SimDesktop;

struct SimStream {
    CaptureFilter filter;
    CaptureConfiguration configuration;
    CaptureHandlers handlers;
    bool started = false;
};

struct SimCaptureRequest {
    enum Kind { Content, Create, Start, Stop } kind = Content;
    CaptureID stream = 0;
    CaptureFilter filter;               // Create
    CaptureConfiguration configuration; // Create
    int result = 0;                     // the error code answered, 0 for success
};

class SimCapture final : public ScreenCapture {
public:
    SimCapture(SimDesktop& desktop, Scheduler& scheduler);

    // Switches, open to tests. The permission is the desktop's `captureAccess`; without it
    // content requests fail with `declined` and nothing can be created.
    std::optional<ShareableContent> content; // none: derived from the desktop
    int contentError = 0;  // not 0: content requests fail with this code
    int createError = 0;   // not 0: stream creation fails with this code
    int startError = 0;    // not 0: starts fail with this code
    bool holdContent = false; // content answers wait for `releaseContent`
    bool holdStarts = false;  // start answers wait for `releaseStarts`
    // Displays whose streams cannot be created (answered with `noOutputMatrix`).
    std::vector<DisplayID> refused;
    // A started stream delivers one complete frame of its configured size on the next turn,
    // filled with this colour (as a scene asks for a desktop that shows something).
    std::optional<QColor> firstFrame;

    // State and records, open to tests.
    std::map<CaptureID, SimStream> streams; // created and not stopped
    std::vector<SimCaptureRequest> requests;
    int count(SimCaptureRequest::Kind kind) const;
    const SimCaptureRequest* last(SimCaptureRequest::Kind kind) const;
    // The most recently created stream still present; 0 for none.
    CaptureID newest() const;

    // Scripting. Each returns false when the stream is unknown (stopped or never made).
    // Hands the stream a frame now, as its platform would on the main queue.
    bool deliver(CaptureID stream, const CaptureFrame& frame);
    // A complete frame of the configured size filled with `colour`.
    bool deliverComplete(CaptureID stream, const QColor& colour = QColor(200, 60, 40));
    // An idle frame (nothing changed) without a picture.
    bool goIdle(CaptureID stream);
    // The stream ends on its own with `error`; its owner hears of it.
    bool fail(CaptureID stream, int error);
    // A frame or an end report that was already on its way when the stream was stopped
    // (queued on the main queue before the stop): reaches the stopped stream's owner.
    bool deliverLate(CaptureID stream, const CaptureFrame& frame);
    bool failLate(CaptureID stream, int error);
    // Answers held content requests and starts, in the order they came.
    void releaseContent();
    void releaseStarts();

    // The content a request would get now.
    ShareableContent currentContent() const;

    bool preflightAccess() const override;
    bool requestAccess() override;
    void shareableContent(std::function<void(const ContentResult&)> done) override;
    StreamCreation createStream(const CaptureFilter& filter, const CaptureConfiguration& configuration,
                                CaptureHandlers handlers) override;
    void startStream(CaptureID stream, std::function<void(int error)> done) override;
    void stopStream(CaptureID stream, std::function<void(int error)> done = {}) override;
    int capturable(DisplayID display) const override;

private:
    void answerContent(const std::function<void(const ContentResult&)>& done);
    void answerStart(CaptureID stream, const std::function<void(int)>& done);

    SimDesktop& desktop_;
    Scheduler& scheduler_;
    CaptureID next_ = 1;
    std::vector<std::function<void(const ContentResult&)>> heldContent_;
    std::vector<std::pair<CaptureID, std::function<void(int)>>> heldStarts_;
    std::map<CaptureID, CaptureHandlers> stopped_;
};
