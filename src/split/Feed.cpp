/*
 * Filters the frames of a capture stream and paints the last accepted one, centred on black.
 * `Feed` creates its layer without a parent, and the widget that adopts the layer takes over its
 * deletion; the weak pointer notices that, and later frames are dropped. The end of the stream is
 * passed on through the scheduler's queue.
 */
#include "Feed.h"

#include "platform/Platform.h"

#include <QPainter>

FeedLayer::FeedLayer(QWidget* parent) : QWidget(parent)
{
    // Qt no longer erases the background with this set, so `paintEvent` must fill the whole
    // widget, even when there is no picture.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void FeedLayer::show(const QImage& picture)
{
    picture_ = picture;
    update();
}

void FeedLayer::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    if (picture_.isNull()) return;
    p.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    // A 1600 × 900 picture in an 800 × 800 widget becomes 800 × 450 and starts 175 down, leaving
    // equal black bars.
    const QSizeF fitted = QSizeF(picture_.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
    const QRectF target((width() - fitted.width()) / 2, (height() - fitted.height()) / 2, fitted.width(),
                        fitted.height());
    p.drawImage(target, picture_);
}

Feed::Feed() : layer(new FeedLayer()) {}

Feed::~Feed()
{
    // A layer no surface adopted is ours to delete.
    if (layer && !layer->parent()) delete layer.data();
}

void Feed::frame(const CaptureFrame& f)
{
    if (f.image.isNull() || !f.status || *f.status != FrameStatus::Complete) return;
    if (!layer) return;
    layer->show(f.image);
    ready = true;
}

void Feed::stopped(const std::shared_ptr<Feed>& self)
{
    // The captured pointer keeps the feed alive until the queued call has run.
    platform().scheduler().async([self]() {
        // A copy: the handler ends the split, which clears `failed` while it runs.
        const std::function<void()> handler = self->failed;
        if (handler) handler();
    });
}
