#include "SingleInstance.h"

#include <QDir>
#include <QLocalSocket>
#include <unistd.h>

namespace {
const QByteArray presentRequest = QByteArrayLiteral("present\n");
}

SingleInstance::SingleInstance(QString name, QObject* parent) : QObject(parent), name_(std::move(name)) {}

// In the session's runtime folder when there is one (private to the user), else a name
// of this user's in the temporary folder.
QString SingleInstance::defaultName()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime)) return QDir(runtime).filePath(QStringLiteral("quorvel.socket"));
    return QStringLiteral("quorvel-%1").arg(::getuid());
}

bool SingleInstance::askRunningToPresent()
{
    QLocalSocket socket;
    socket.connectToServer(name_);
    if (!socket.waitForConnected(500)) return false;
    socket.write(presentRequest);
    socket.waitForBytesWritten(500);
    socket.disconnectFromServer();
    return true;
}

bool SingleInstance::listen(std::function<void()> onPresent)
{
    onPresent_ = std::move(onPresent);
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_.listen(name_)) {
        // A socket left by an instance that ended without cleaning up.
        QLocalServer::removeServer(name_);
        if (!server_.listen(name_)) return false;
    }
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
