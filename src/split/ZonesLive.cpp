// The second phase of a split's setup: wait until the halves can be captured, capture each
// into a feed, wait for the first frames, check the arrangement once more, move the
// windows over, cover the physical display with the surfaces, and go live.

#include "Zones.h"

#include "Feed.h"
#include "ZoneSurface.h"
#include "core/Control.h"
#include "core/Monitor.h"
#include "platform/Platform.h"

#include <QColor>
#include <cmath>

namespace {

QString captureError(int error) { return QStringLiteral("화면 기록 오류 (%1)").arg(error); }

// Looks only in the answer it is given, which is a snapshot: a half can be online and still be
// missing here until a later request lists it.
bool listed(const ShareableContent& content, DisplayID id)
{
    for (const CaptureDisplay& d : content.displays)
        if (d.display == id) return true;
    return false;
}

} // namespace

// Runs once for each wait of `contentPass`, so that every pass judges a fresh answer. The split
// may have been stopped while the request was under way, hence the token check inside the
// callback. An answer without content is not retried; it ends the split.
void Zones::requestContent(const std::shared_ptr<Run>& run)
{
    platform().capture().shareableContent([this, run](const ContentResult& r) {
        if (!current(run)) return;
        if (!r.content) {
            fail(run, captureError(r.error));
            return;
        }
        run->content = *r.content;
        contentPass(run);
    });
}

void Zones::contentPass(const std::shared_ptr<Run>& run)
{
    if (!current(run)) return;
    // After ten waits the latest answer is used as it is; a half still missing is caught
    // when its stream is made.
    const bool both = listed(run->content, run->ids[0]) && listed(run->content, run->ids[1]);
    // The counter is 0 at the first answer and 10 at the eleventh, so the waits add up to about
    // 2.5 seconds, plus the time the requests take.
    if (both || run->contentPasses == 10) {
        const Displays& d = platform().displays();
        // These bounds are read once and reused: `startFeed` compares their sizes, `checkLive`
        // their edges, and `goLive` takes the cursor's landing point from them.
        run->virtualFrames = {d.bounds(run->ids[0]), d.bounds(run->ids[1])};
        startFeed(run, 0);
        return;
    }
    ++run->contentPasses;
    after(0.25, [this, run]() {
        if (current(run)) requestContent(run);
    });
}

// The halves start one after the other: the completion for half 0 calls this again for half 1, and
// that one's completion moves on to `readinessPass`. This order keeps `feeds[0]` the left half and
// `feeds[1]` the right one, which `goLive` relies on when it pairs feeds with surfaces.
void Zones::startFeed(const std::shared_ptr<Run>& run, int i)
{
    if (!current(run)) return;
    if (!listed(run->content, run->ids[i])) {
        fail(run, QStringLiteral("화면 기록 목록에서 가상 화면을 찾지 못했습니다."));
        return;
    }
    // `measured` was taken before the displays were rearranged. A half that changed size since
    // then would no longer fit the capture size computed below from the requested desktop.
    if (run->virtualFrames[i].size != run->measured[i] || platform().displays().isInMirrorSet(run->ids[i])) {
        fail(run, QStringLiteral("배치 중 가상 화면 모드가 변경되었습니다."));
        return;
    }
    auto feed = std::make_shared<Feed>();
    CaptureConfiguration configuration;
    // Capture sizes are in pixels, desktop sizes in points: a half 960 points wide at scale 2 is
    // captured 1920 pixels wide.
    configuration.width = int(run->desktopWidths[i] * run->scales[i]);
    configuration.height = int(run->desktopHeight * run->scales[i]);
    configuration.showsCursor = true;
    if (run->builtin) {
        configuration.colourSpace = CaptureColourSpace::DisplayP3;
        configuration.pixelFormat = CapturePixelFormat::BGRA;
    }
    configuration.preservesAspectRatio = true;
    configuration.minimumFrameInterval = 1.0 / 60;
    configuration.queueDepth = 3;
    // `changed` means the half's desktop width differs from the width of its surface, so the
    // picture is scaled when drawn.
    feed->layer->smooth = run->changed;

    CaptureFilter filter;
    filter.display = run->ids[i];
    // The handlers hold the feed weakly. A frame or stop notice that arrives after the feed has
    // been released finds nothing to lock and is dropped, and the stream does not keep the feed
    // alive.
    const std::weak_ptr<Feed> weak = feed;
    CaptureHandlers handlers;
    handlers.frame = [weak](CaptureID, const CaptureFrame& f) {
        if (const auto live = weak.lock()) live->frame(f);
    };
    handlers.stopped = [weak](CaptureID, int) {
        if (const auto live = weak.lock()) live->stopped(live);
    };
    ScreenCapture& capture = platform().capture();
    const StreamCreation made = capture.createStream(filter, configuration, std::move(handlers));
    // Stream 0 means that none was made. Nothing has been added to `feeds` or `streams` for this
    // half yet, so there is no entry to undo.
    if (made.stream == 0) {
        fail(run, captureError(made.error));
        return;
    }
    feed->failed = [this, run]() { fail(run, QStringLiteral("화면 전송이 중지되어 분할을 해제했습니다.")); };
    const CaptureID stream = made.stream;
    feeds.push_back(feed);
    // Recorded before the stream is started, so a stop that comes during the start already knows
    // about it. The id is captured by value, as the closure outlives this call.
    streams.push_back([stream]() { platform().capture().stopStream(stream); });
    capture.startStream(stream, [this, run, i, stream](int error) {
        if (!current(run)) {
            platform().capture().stopStream(stream); // stopped while it started
            return;
        }
        if (error != 0) {
            fail(run, captureError(error));
            return;
        }
        if (i == 0) startFeed(run, 1);
        else readinessPass(run);
    });
}

// Polls every 50 milliseconds. It is reached only after the second stream has started, so `feeds`
// holds both halves and one ready feed is not enough.
void Zones::readinessPass(const std::shared_ptr<Run>& run)
{
    if (!current(run)) return;
    const bool ready = std::all_of(feeds.begin(), feeds.end(), [](const auto& f) { return f->ready; });
    if (!ready) {
        // No bound of its own: the connection time-out ends a split whose frames never come.
        after(0.05, [this, run]() { readinessPass(run); });
        return;
    }
    checkLive(run);
}

// Starting the capture took time in which the screens may have moved, so the main display and the
// parked bounds are compared with what `arranged` accepted. The edges compared are those read in
// `contentPass`. The physical screen must still be listed, since the surfaces are placed on it.
void Zones::checkLive(const std::shared_ptr<Run>& run)
{
    Displays& d = platform().displays();
    std::optional<Screen> screen;
    for (const Screen& s : platform().screens().screens())
        if (Monitor(s).id == run->display) {
            screen = s;
            break;
        }
    const std::array<Rect, 2>& vf = run->virtualFrames;
    if (d.mainDisplayID() != run->wide || !screen || !(d.bounds(run->display) == run->parked) ||
        vf[0].maxX() != vf[1].minX() || vf[0].minY() != vf[1].minY()) {
        fail(run, QStringLiteral("분할 배치가 변경되었습니다."));
        return;
    }
    run->screen = *screen;
    // The screen's frame in global display points, for cursor forwarding.
    const double mainHeight = d.bounds(d.mainDisplayID()).height();
    // Screen frames count upwards from the bottom of the main display, global points downwards
    // from its top. With a main display 1000 high, a screen from -200 to 700 gets y = 1000 - 700 =
    // 300.
    run->screenFrame = Rect(screen->frame.minX(), mainHeight - screen->frame.maxY(), screen->frame.width(),
                            screen->frame.height());
    movePass(run);
}

void Zones::movePass(const std::shared_ptr<Run>& run)
{
    if (!current(run)) return;
    // The list is captured anew in each pass, so it also holds windows opened since the last one.
    // `windows` is left alone, as it records the places to restore.
    relocate(WindowPlacement::capture(run->display), run->ids, run->leftWidth);
    after(0.45, [this, run]() {
        if (!current(run)) return;
        const bool left = WindowPlacement::hasVisibleWindow(run->display);
        // The counter rises only when a window is left: it reads 1 and 2 after the first two
        // moves, which are repeated, and 3 after the third, which ends the split.
        if (left && ++run->movePasses < 3) {
            movePass(run);
            return;
        }
        if (left) {
            fail(run, QStringLiteral("기존 화면에 창이 남았습니다. 손쉬운 사용 권한과 전체 화면을 확인하세요."));
            return;
        }
        goLive(run);
    });
}

void Zones::goLive(const std::shared_ptr<Run>& run)
{
    const Rect screenFrame = run->screen.frame;
    if (run->notchHeight > 0) {
        auto* cover = new ZoneSurface(false);
        panels.push_back(cover);
        cover->setFrame(screenFrame);
        cover->show();
        // The frame is read back because a window system may place a window elsewhere than asked.
        // The cover is already in `panels` when this fails.
        if (!(cover->frame() == screenFrame)) {
            fail(run, QStringLiteral("노치 영역을 덮지 못했습니다."));
            return;
        }
    }
    for (int i = 0; i < 2; ++i) {
        // The y axis points up here, so a surface starting at `minY` leaves the notch free at the
        // top. With a screen 1000 high and a notch of 32, the surfaces fill 0 to 968.
        const Rect rect(screenFrame.minX() + (i == 1 ? double(run->leftWidth) : 0), screenFrame.minY(),
                        double(run->widths[i]), double(run->usableHeight));
        auto* surface = new ZoneSurface(true);
        FeedLayer* layer = feeds[i]->layer;
        layer->setParent(surface);
        layer->setGeometry(0, 0, int(rect.width()), int(rect.height()));
        // The strip is one device pixel; a widget cannot be narrower than one of its pixels.
        const Rect strip = edgeFrame(rect.size, i == 0, run->screen.backingScaleFactor);
        auto* edge = new QWidget(layer);
        // At scale 2 a device pixel is 0.5 points, raised to 1 here. In a left half 900 wide the
        // strip sits at x = 899, in the right half at 0, so the two meet at the boundary.
        const double w = std::max(1.0, std::ceil(strip.width()));
        edge->setGeometry(i == 0 ? int(rect.width() - w) : 0, 0, int(w), int(strip.height()));
        edge->setAutoFillBackground(true);
        QPalette tone = edge->palette();
        tone.setColor(QPalette::Window, QColor::fromRgbF(i == 0 ? 0.12f : 0.78f, i == 0 ? 0.12f : 0.78f,
                                                         i == 0 ? 0.12f : 0.78f, 0.85f));
        edge->setPalette(tone);
        // With the setting off the strip is still made and kept in `edges`, only hidden.
        edge->setVisible(divider);
        edge->raise();
        edges.push_back(edge);
        surface->setFrame(rect);
        panels.push_back(surface);
        surface->show();
    }
    announce(*run);
    Input& input = platform().input();
    // The parked display is now covered, so a cursor left on it is moved to the middle of the left
    // half before forwarding starts.
    if (run->parked.contains(input.cursorPosition())) input.warpCursor(run->virtualFrames[0].center());
    startTimers(run, true);
}

