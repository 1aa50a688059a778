#include "panel/ChartFeed.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <pthread.h>
#include <unistd.h>

namespace {

// Writes what the pipe takes of `bytes`: the count written (0 when the pipe is full), or -1
// when it is broken. A reader that has gone makes the write fail with EPIPE; the SIGPIPE it
// raises is blocked for the call and taken back before the mask is restored, so it never ends
// this program.
qsizetype writeSome(int fd, const QByteArray& bytes)
{
    sigset_t pipeSet, old;
    sigemptyset(&pipeSet);
    sigaddset(&pipeSet, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSet, &old);

    ssize_t n;
    do {
        n = ::write(fd, bytes.constData(), static_cast<size_t>(bytes.size()));
    } while (n < 0 && errno == EINTR);
    const int error = n < 0 ? errno : 0;

    if (error == EPIPE && !sigismember(&old, SIGPIPE)) {
        const timespec zero{0, 0};
        while (sigtimedwait(&pipeSet, nullptr, &zero) == SIGPIPE) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    if (n >= 0) return n;
    return error == EAGAIN || error == EWOULDBLOCK ? 0 : -1;
}

} // namespace

ChartFeed::ChartFeed(int fd, std::function<void()> failed)
    : fd_(fd), failed_(std::move(failed)), writable_(std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Write))
{
    writable_->setEnabled(false);
    QObject::connect(writable_.get(), &QSocketNotifier::activated, [this] { flush(); });
}

ChartFeed::Sent ChartFeed::send(const QByteArray& line)
{
    if (waiting()) {
        next_ = line;
        return Sent::Waiting;
    }
    const qsizetype n = writeSome(fd_, line);
    if (n < 0) return Sent::Failed;
    if (n == line.size()) return Sent::Whole;
    rest_ = line.sliced(n);
    writable_->setEnabled(true);
    return Sent::Waiting;
}

void ChartFeed::flush()
{
    while (waiting()) {
        if (rest_.isEmpty()) rest_ = std::exchange(next_, QByteArray());
        const qsizetype n = writeSome(fd_, rest_);
        if (n < 0) {
            rest_.clear();
            next_.clear();
            writable_->setEnabled(false);
            if (closing_) return closeNow();
            if (failed_) failed_();
            return;
        }
        rest_.remove(0, n);
        if (!rest_.isEmpty()) return; // the pipe is full again: wait for the next notification
    }
    writable_->setEnabled(false);
    if (closing_) closeNow();
}

void ChartFeed::closeWhenDelivered()
{
    closing_ = true;
    next_.clear(); // the companion is told to stop: no newer state matters
    if (!waiting()) closeNow();
}

void ChartFeed::closeNow()
{
    writable_.reset();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}
