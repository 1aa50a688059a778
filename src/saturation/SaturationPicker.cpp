// The content-sharing picker and the connection check of a streamed display's
// `Saturation`.

#include "saturation/Saturation.h"

#include "platform/Platform.h"

#include <QCoreApplication>
#include <QPointer>
#include <algorithm>

namespace {

// Runs the user's hand-over of a display as a small state machine around `choosing`. `choose`
// prepares the overlay, registers one observer and opens the picker; the answers come back on
// later turns of the main queue and end in `picked_` or `cancelChoice`, which both need `choosing`
// to be set. An accepted source goes into `picked`, and `update` then starts capturing it.
// `request` is separate: it queries the shareable content and stores the outcome in `permitted`,
// which `update` reads when it picks between matrix and capture.
ContentPicker* picker() { return hasPlatform() ? platform().contentPicker() : nullptr; }

} // namespace

void Saturation::choose(DisplayID id)
{
    if (choosing) return;
    if (pending || ready) return;
    ContentPicker* p = picker();
    if (!p) {
        // This desktop has no picker of its own.
        info = QStringLiteral("화면 선택 실패 (%1)").arg(ScreenCapture::unavailable);
        return;
    }
    // Must come before `choosing` is set: when `screen` is not yet `id`, `update` calls `stop`,
    // which clears `choosing` and ends the picker.
    update(value, id, true);
    if (!overlay) return;
    choosing = id;
    issue = QString();
    info = QStringLiteral("공유할 iPad 화면을 선택하세요.");

    PickerConfiguration configuration;
    configuration.singleDisplayOnly = true;
    configuration.allowsChangingSelectedContent = false;
    ColorEffects* fx = platform().colorEffects();
    if (const quint64 window = fx ? fx->overlayWindow(*overlay) : 0) configuration.excludedWindows = {window};
    configuration.excludedApplications = {QCoreApplication::applicationName()};
    p->setConfiguration(configuration);

    // `observer` holds a single registration, so an earlier one goes before it is overwritten.
    // This also deactivates the picker, so `setActive(true)` has to follow.
    endPicker();
    QPointer<Saturation> self(this);
    // The picker may answer from inside the platform; the answers are handled on the
    // main queue.
    PickerHandlers handlers;
    handlers.cancelled = [self] {
        platform().scheduler().async([self] {
            if (self) self->cancelChoice(QStringLiteral("화면 선택 취소됨"));
        });
    };
    handlers.failed = [self](int error) {
        platform().scheduler().async([self, error] {
            if (self) self->cancelChoice(QStringLiteral("화면 선택 실패 (%1)").arg(error));
        });
    };
    handlers.updated = [self](const PickedContent& content, std::optional<CaptureID> stream) {
        platform().scheduler().async([self, content, stream] {
            if (self) self->picked_(content, stream);
        });
    };
    observer = p->addObserver(std::move(handlers));
    p->setActive(true);
    p->present();
}

void Saturation::picked_(const PickedContent& content, std::optional<CaptureID> stream)
{
    if (!choosing) return;
    if (stream) return; // a change of a running stream, not a new choice
    const DisplayID id = *choosing;
    if (content.includedDisplays.size() == 1 && content.includedDisplays.front() == id) {
        choosing.reset();
        // Set before `update`, which branches on it: at value 1 with a neutral tone it would
        // otherwise call `stop` and close the overlay, while with a source it starts the capture
        // at alpha 0.
        picked = content.filter;
        permitted = true;
        issue = QString();
        // The picker stays active for this object until a stop or failure ends the sharing.
        update(value, id);
        return;
    }
    cancelChoice(QStringLiteral("선택한 화면이 다릅니다. iPad를 선택하세요."));
}

void Saturation::cancelChoice(const QString& message)
{
    // An answer queued before a `stop` can still arrive after it; it must not overwrite the
    // status.
    if (!choosing) return;
    choosing.reset();
    endPicker();
    info = message;
}

void Saturation::endPicker()
{
    // Without a registration the picker is left alone, so destroying an idle object does not
    // deactivate it.
    if (!observer) return;
    if (ContentPicker* p = picker()) {
        p->removeObserver(observer);
        p->setActive(false);
    }
    observer = 0;
}

void Saturation::request(DisplayID id)
{
    if (checking || ready) return;
    if (pending) return;
    // Holds off `checkAccess` and a second request until the answer clears it.
    checking = true;
    issue = QString();
    info = QStringLiteral("Sidecar 연결 확인 중");

    QPointer<Saturation> self(this);
    const auto answer = [self, id](const ContentResult& result) {
        if (!self) return;
        if (result.content) {
            const auto& displays = result.content->displays;
            const bool listed = std::any_of(displays.begin(), displays.end(),
                                            [id](const CaptureDisplay& d) { return d.display == id; });
            if (listed) {
                self->confirmed = true;
                self->permitted = true;
                self->info = QStringLiteral("Sidecar 연결 확인 · 조정 시 필터 시작");
                // Flag cleared first: the update may start a capture that checks it.
                self->checking = false;
                // With `permitted` now true, a tone that sets a gamma moves from the matrix to a
                // capture.
                if (self->screen.get() == id) self->update(self->value, id);
                return;
            }
            self->issue = QStringLiteral("Sidecar를 다시 연결하세요.");
            self->info = QStringLiteral("대상 화면 없음");
        } else {
            // While `confirmed` is set, `checkAccess` takes access as granted; clearing it brings
            // the system's preflight back.
            self->confirmed = false;
            self->permitted = false;
            self->info = QStringLiteral("화면 접근 실패 (%1)").arg(result.error);
            self->issue = QStringLiteral("화면 기록 설정에서 현재 Ondalis을 확인하세요.");
        }
        self->checking = false;
    };
    platform().scheduler().async([self, answer] {
        if (!self) return;
        ScreenCapture* cap = platform().services().capture;
        if (!cap) {
            answer(ContentResult{std::nullopt, ScreenCapture::unavailable});
            return;
        }
        cap->shareableContent(answer);
    });
}
