#pragma once

// The capture feed of one half of a split: takes the frames its stream delivers and shows
// the complete ones in its layer, and tells the controller when the stream ends on its own.

#include "platform/Capture.h"

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <functional>

// The picture of a feed, fitted into the widget with its aspect ratio kept.
class FeedLayer : public QWidget {
    Q_OBJECT
public:
    explicit FeedLayer(QWidget* parent = nullptr);
    void show(const QImage& picture);
    const QImage& picture() const { return picture_; }
    // Smooth scaling, for a capture larger than its surface.
    bool smooth = false;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QImage picture_;
};

class Feed {
public:
    Feed();
    ~Feed();
    Feed(const Feed&) = delete;
    Feed& operator=(const Feed&) = delete;

    QPointer<FeedLayer> layer;
    // Called on the main queue when the stream ends with an error; cleared by `stop`.
    std::function<void()> failed;
    // At least one frame has been shown.
    bool ready = false;

    // One delivered frame: shown only when it is complete and carries a picture.
    void frame(const CaptureFrame& frame);
    // The stream ended on its own. The handler current when the queued call runs decides.
    void stopped(const std::shared_ptr<Feed>& self);
};
