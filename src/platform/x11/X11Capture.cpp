// Screen capture on X11: the list of what could be captured, and streams that stand for a
// display's output colour matrix (see X11Desktop.h).

#include "X11DesktopState.h"

#include <QCoreApplication>

namespace {

// A plain picture for the one frame a started stream delivers; the display itself shows
// the correction, so the picture's content does not matter.
QImage framePicture()
{
    QImage picture(1, 1, QImage::Format_ARGB32);
    picture.fill(Qt::black);
    return picture;
}

} // namespace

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

// A stream stands for the output's colour matrix: nothing of the screen is read.
bool X11Desktop::recordsScreen() const { return false; }

int X11Desktop::capturable(DisplayID display) const
{
    const X11Layout* l = d_->current();
    const X11Layout::Output* o = l ? State::display(*l, display) : nullptr;
    if (!o || !o->crtc) return ScreenCapture::unavailable;
    return d_->x->readCtm(o->id) ? 0 : ScreenCapture::noOutputMatrix;
}

StreamCreation X11Desktop::createStream(const CaptureFilter& filter, const CaptureConfiguration&,
                                        CaptureHandlers handlers)
{
    const int error = capturable(filter.display);
    if (error != 0) return {0, error};
    const CaptureID id = d_->nextStream++;
    d_->streams[id] = State::Stream{filter.display, std::move(handlers), false};
    return {id, 0};
}

void X11Desktop::startStream(CaptureID stream, std::function<void(int error)> done)
{
    State* d = d_.get();
    d->notifier->post([d, stream, done = std::move(done)] {
        auto it = d->streams.find(stream);
        const int error = it == d->streams.end() ? ScreenCapture::unavailable : 0;
        if (error == 0) it->second.started = true;
        if (done) done(error);
        if (error != 0) return;
        d->notifier->post([d, stream] {
            auto it = d->streams.find(stream);
            if (it == d->streams.end() || !it->second.handlers.frame) return;
            const auto frame = it->second.handlers.frame; // may stop the stream
            frame(stream, CaptureFrame{FrameStatus::Complete, framePicture()});
        });
    });
}

void X11Desktop::stopStream(CaptureID stream, std::function<void(int error)> done)
{
    const int error = d_->streams.erase(stream) ? 0 : ScreenCapture::unavailable;
    if (done) d_->notifier->post([done = std::move(done), error] { done(error); });
}
