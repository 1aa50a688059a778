// The capture path of `Saturation`: the start of a capture stream under the generation
// token, its frames, the drawing of a frame into the overlay, the receive time-out and the
// Escape monitors of an ordinary display.

#include "saturation/Saturation.h"

#include "core/Tables.h"
#include "platform/ImagePipeline.h"
#include "platform/Platform.h"

#include <QPointer>
#include <algorithm>

namespace {

constexpr double receiveTimeout = 4.0;

ColorEffects* effects() { return hasPlatform() ? platform().colorEffects() : nullptr; }

ScreenCapture* capture() { return hasPlatform() ? platform().services().capture : nullptr; }

// The text of a failed start: a display that cannot take the correction says so plainly,
// every other error gives its code.
QString startFailure(int code)
{
    if (code == ScreenCapture::noOutputMatrix)
        return QStringLiteral("이 화면은 채도 조절을 지원하지 않습니다 (출력 색 행렬 없음)");
    return QStringLiteral("캡처 시작 실패 (%1)").arg(code);
}

} // namespace

// The start runs as a chain of main-thread steps; each one after a wait compares `epoch`
// with the token taken here, so a stop or failure in between cancels the rest.
void Saturation::startCapture(DisplayID id, const Screen& target)
{
    CaptureConfiguration configuration;
    configuration.width = int(target.frame.width() * target.backingScaleFactor);
    configuration.height = int(target.frame.height() * target.backingScaleFactor);
    configuration.colourSpace = CaptureColourSpace::SRGB;
    configuration.pixelFormat = CapturePixelFormat::BGRA;
    configuration.showsCursor = false;
    configuration.queueDepth = 3;
    configuration.minimumFrameInterval = 1.0 / 30;

    const QUuid token = epoch;
    const quint64 window = overlay && effects() ? effects()->overlayWindow(*overlay) : 0;
    QPointer<Saturation> self(this);
    platform().scheduler().async([self, token, id, window, configuration] {
        if (!self || self->epoch != token) return;
        if (self->picked) {
            self->openStream(*self->picked, token, configuration);
            return;
        }
        ScreenCapture* cap = capture();
        if (!cap) {
            self->failure(startFailure(ScreenCapture::unavailable));
            return;
        }
        cap->shareableContent([self, token, id, window, configuration](const ContentResult& result) {
            if (!self) return;
            if (!result.content) {
                if (self->epoch == token) self->failure(startFailure(result.error));
                return;
            }
            if (self->epoch != token) return;
            self->permitted = true;
            const ShareableContent& content = *result.content;
            const bool listed = std::any_of(content.displays.begin(), content.displays.end(),
                                            [id](const CaptureDisplay& d) { return d.display == id; });
            if (!listed) {
                self->failure(QStringLiteral("화면 목록에 대상 없음"));
                return;
            }
            // Our own windows (the overlay among them) must not appear in the picture.
            CaptureFilter filter;
            filter.display = id;
            const qint64 own = platform().windows().currentProcessId();
            const bool ownListed = std::any_of(content.applications.begin(), content.applications.end(),
                                               [own](const CaptureApplication& a) { return a.pid == own; });
            if (ownListed) {
                filter.excludedApplications = {own};
            } else {
                const bool overlayListed =
                    window != 0 && std::any_of(content.windows.begin(), content.windows.end(),
                                               [window](const CaptureWindow& w) { return w.window == window; });
                if (!overlayListed) {
                    self->failure(QStringLiteral("보정 창 분리 실패"));
                    return;
                }
                filter.excludedWindows = {window};
            }
            self->openStream(filter, token, configuration);
        });
    });
}

void Saturation::openStream(const CaptureFilter& filter, const QUuid& token, const CaptureConfiguration& configuration)
{
    ScreenCapture* cap = capture();
    if (!cap) {
        failure(startFailure(ScreenCapture::unavailable));
        return;
    }
    QPointer<Saturation> self(this);
    CaptureHandlers handlers;
    handlers.frame = [self](CaptureID from, const CaptureFrame& frame) {
        if (self) self->receive(from, frame);
    };
    // The report may come while other work is under way; it is looked at on a later turn,
    // and only for the stream that is still ours then.
    handlers.stopped = [self](CaptureID from, int) {
        platform().scheduler().async([self, from] {
            if (self && self->stream == from) self->failure(QStringLiteral("화면 처리가 중단됐습니다."));
        });
    };
    const StreamCreation made = cap->createStream(filter, configuration, std::move(handlers));
    if (!made.stream) {
        if (epoch == token) failure(startFailure(made.error));
        return;
    }
    stream = made.stream;
    const CaptureID started = made.stream;
    cap->startStream(started, [self, token, started](int error) {
        if (error != 0) {
            if (self && self->epoch == token) self->failure(startFailure(error));
            return;
        }
        if (!self || self->epoch != token) {
            // Stopped while starting: this stream must not keep running.
            if (ScreenCapture* c = capture()) c->stopStream(started);
            return;
        }
        self->started(token);
    });
}

void Saturation::started(const QUuid& token)
{
    QPointer<Saturation> self(this);
    if (!isSide) {
        info = QStringLiteral("채도 적용 중 · 30fps SDR · Esc로 끄기");
        removeMonitors();
        if (KeyMonitors* keys = platform().keyMonitors()) {
            // A monitor that outlives its object passes the key on: swallowing it then would
            // take Escape from every window of the program.
            local = keys->addLocalKeyMonitor([self](int key) {
                if (key != Qt::Key_Escape || !self) return false;
                self->stop();
                return true;
            });
            escape = keys->addGlobalKeyMonitor([self](int key) {
                if (key == Qt::Key_Escape && self) self->stop();
            });
        }
    }
    platform().scheduler().after(receiveTimeout, [self, token] {
        if (self && self->epoch == token && !self->ready) self->failure(QStringLiteral("화면 수신 시간 초과"));
    });
}

void Saturation::receive(CaptureID from, const CaptureFrame& frame)
{
    if (!stream || *stream != from) return;
    if (frame.image.isNull() || !frame.status || *frame.status != FrameStatus::Complete) return;
    last = frame.image;
    draw(last);
}

void Saturation::draw(const QImage& frame)
{
    ColorEffects* fx = effects();
    // A display whose output carries a colour matrix shows the saturation itself; the
    // overlay then stays empty so the correction is not applied twice.
    bool shownByOutput = false;
    if (fx && !isSide && screen.get()) {
        const std::array<float, 20> m = matrix(neutral, value);
        const float m3[9] = {m[0], m[1], m[2], m[5], m[6], m[7], m[10], m[11], m[12]};
        shownByOutput = fx->outputMatrix(*screen.get(), m3) == 1;
        outputSet = outputSet || shownByOutput;
    }
    if (!shownByOutput && !(fx && overlay)) {
        // Neither the output nor an overlay can show the corrected picture.
        failure(startFailure(ScreenCapture::noOutputMatrix));
        return;
    }
    QImage picture;
    if (!shownByOutput) {
        picture = ImagePipeline::render(frame, value, isSide ? &prepared : nullptr);
        if (picture.isNull()) return;
    }
    if (!ready) {
        ready = true;
        pending = false;
        issue = QString();
        setBackground(QColor(Qt::transparent));
        if (isSide) {
            const bool hidden = overlay && fx && fx->overlayAlpha(*overlay) == 0;
            info = hidden ? QStringLiteral("화면 수신 확인 · 원본 표시 중")
                          : QStringLiteral("Sidecar 실시간 보정 중 · SDR 30fps");
        }
    }
    if (fx && overlay && !shownByOutput) fx->setOverlayContents(*overlay, picture);
}

void Saturation::removeMonitors()
{
    KeyMonitors* keys = hasPlatform() ? platform().keyMonitors() : nullptr;
    if (escape) {
        if (keys) keys->removeKeyMonitor(escape);
        escape = 0;
    }
    if (local) {
        if (keys) keys->removeKeyMonitor(local);
        local = 0;
    }
}

void Saturation::resetOutput()
{
    if (!outputSet) return;
    outputSet = false;
    ColorEffects* fx = effects();
    if (fx && screen.get()) fx->outputMatrix(*screen.get(), nullptr);
}
