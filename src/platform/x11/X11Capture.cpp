// Screen capture on X11: the list of what could be captured. Streams of a display's
// picture are not offered: a capture of the root window would show our own overlay and
// feed back into itself.

#include "X11DesktopState.h"

#include <QCoreApplication>

void X11Desktop::shareableContent(std::function<void(const ContentResult&)> done)
{
    ContentResult r;
    const X11Layout* l = d_->current();
    if (!l) {
        r.error = ScreenCapture::unavailable;
    } else {
        ShareableContent c;
        for (const X11Layout::Output& o : l->outputs) {
            if (!o.connected || !o.crtc) continue;
            const std::optional<Rect> b = State::globalBounds(*l, DisplayID(o.id));
            if (!b) continue;
            c.displays.push_back({DisplayID(o.id), int(b->width()), int(b->height())});
        }
        c.applications.push_back({qint64(QCoreApplication::applicationPid()), QCoreApplication::applicationName()});
        r.content = std::move(c);
    }
    d_->notifier->post([done = std::move(done), r] { done(r); });
}

StreamCreation X11Desktop::createStream(const CaptureFilter&, const CaptureConfiguration&, CaptureHandlers)
{
    return {0, ScreenCapture::unavailable};
}

void X11Desktop::startStream(CaptureID, std::function<void(int error)> done)
{
    if (done) d_->notifier->post([done = std::move(done)] { done(ScreenCapture::unavailable); });
}

void X11Desktop::stopStream(CaptureID, std::function<void(int error)> done)
{
    if (done) d_->notifier->post([done = std::move(done)] { done(ScreenCapture::unavailable); });
}

int X11Desktop::capturable(DisplayID) const { return ScreenCapture::unavailable; }
