#pragma once

// The write side of the chart companion's input pipe. A line is always delivered whole: when
// the pipe takes only part of it (a slow reader), the rest waits and is written when the pipe
// can take more, before any newer line; of the newer lines that arrive meanwhile only the
// last waits behind it, since the companion only needs the current state.

#include <QByteArray>
#include <QSocketNotifier>
#include <functional>
#include <memory>

class ChartFeed {
public:
    // `fd` is the non-blocking write end; it stays the caller's to close, after this feed
    // is gone, unless handed over by closeWhenDelivered. `failed` is called when a waiting line cannot be delivered (the companion
    // has gone).
    ChartFeed(int fd, std::function<void()> failed);

    enum class Sent {
        Whole,   // written at once
        Waiting, // accepted: written, whole, when the pipe takes it
        Failed,  // the pipe is broken; nothing waits
    };
    Sent send(const QByteArray& line);
    bool waiting() const { return !rest_.isEmpty() || !next_.isEmpty(); }
    // Takes the descriptor over: closes it once the line being written is complete (newer
    // lines are dropped), or at once when none is. Closing a pipe whose line is cut would
    // leave the companion a torn last line.
    void closeWhenDelivered();
    bool closed() const { return fd_ < 0; }

private:
    void flush();
    void closeNow();

    int fd_;
    std::function<void()> failed_;
    QByteArray rest_; // what is left of the line being written
    QByteArray next_; // the newest line, waiting behind it
    bool closing_ = false;
    std::unique_ptr<QSocketNotifier> writable_;
};
