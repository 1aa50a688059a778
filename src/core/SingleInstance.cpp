#include "SingleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QThread>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const QByteArray presentRequest = QByteArrayLiteral("present\n");
}

SingleInstance::SingleInstance(QString name, QObject* parent) : QObject(parent), name_(std::move(name)) {}

SingleInstance::~SingleInstance()
{
    if (lock_ >= 0) ::close(lock_);
}

// In the session's runtime folder when there is one (private to the user), else a name
// of this user's in the temporary folder.
QString SingleInstance::defaultName()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime)) return QDir(runtime).filePath(QStringLiteral("quorvel.socket"));
    return QStringLiteral("quorvel-%1").arg(::getuid());
}

QString SingleInstance::lockPath(const QString& name)
{
    // A bare name is a socket in the temporary folder, as the local server places it.
    const QString socket = QDir::isAbsolutePath(name) ? name : QDir(QDir::tempPath()).filePath(name);
    return socket + QStringLiteral(".lock");
}

SingleInstance::Claim SingleInstance::claim(QString* error)
{
    if (lock_ >= 0) return Claim::Running;
    const QString path = lockPath(name_);
    const QByteArray file = QFile::encodeName(path);
    // Never follows a link, never waits on a FIFO or a device, and is only ours to use: in
    // a shared temporary folder another user could have made the name first.
    const int fd = ::open(file.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    auto fail = [&](const QString& why) {
        if (error) *error = QStringLiteral("cannot use the lock file %1: %2").arg(path, why);
        if (fd >= 0) ::close(fd);
        return Claim::Failed;
    };
    if (fd < 0) return fail(QString::fromLocal8Bit(std::strerror(errno)));
    struct stat st {};
    if (::fstat(fd, &st) != 0) return fail(QString::fromLocal8Bit(std::strerror(errno)));
    if (!S_ISREG(st.st_mode)) return fail(QStringLiteral("it is not a regular file"));
    if (st.st_uid != ::getuid()) return fail(QStringLiteral("it belongs to another user"));
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int e = errno;
        ::close(fd);
        if (e == EWOULDBLOCK) return Claim::Taken;
        if (error) *error = QStringLiteral("cannot lock %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(e)));
        return Claim::Failed;
    }
    lock_ = fd;
    return Claim::Running;
}

bool SingleInstance::askRunningToPresent(double seconds)
{
    const QDeadlineTimer deadline(qint64(seconds * 1000));
    for (;;) {
        QLocalSocket socket;
        socket.connectToServer(name_);
        if (socket.waitForConnected(500)) {
            socket.write(presentRequest);
            socket.waitForBytesWritten(500);
            socket.disconnectFromServer();
            return true;
        }
        if (deadline.hasExpired()) return false;
        QThread::msleep(100);
    }
}

bool SingleInstance::listen(std::function<void()> onPresent)
{
    // Only the lock holder listens: with access options the server binds elsewhere and
    // renames its socket over the name, which would take it from a live instance. Holding
    // the lock, a socket found at the name was left by one that ended without cleaning up.
    if (lock_ < 0) return false;
    onPresent_ = std::move(onPresent);
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(name_);
    if (!server_.listen(name_)) return false;
    connect(&server_, &QLocalServer::newConnection, this, [this]() {
        while (QLocalSocket* peer = server_.nextPendingConnection()) {
            connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            connect(peer, &QLocalSocket::readyRead, this, [this, peer]() {
                const QByteArray line = peer->readLine(64);
                if (line == presentRequest && onPresent_) onPresent_();
                peer->disconnectFromServer();
            });
        }
    });
    return true;
}
