#pragma once

// One running instance per user. The running one holds an exclusive lock on a file beside
// its socket, taken before the program touches any display, so two copies started at the
// same moment can never both run (each would take the other's adjusted tables for the
// originals). Starting the program again asks the running one to present its panel (the
// reopen path), which keeps the panel reachable on desktops without a tray. The socket and
// the lock are reachable by the same user only, and the running instance acts only on the
// one request it knows.

#include <QLocalServer>
#include <QObject>
#include <functional>

class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(QString name = defaultName(), QObject* parent = nullptr);
    ~SingleInstance() override;

    enum class Claim {
        Running, // this copy holds the lock and is the running instance
        Taken,   // another copy holds it
        Failed,  // the lock file cannot be used; `error` says why
    };
    // Takes the lock, without ever waiting for it. The kernel lets it go when the process
    // ends, however it ends.
    Claim claim(QString* error = nullptr);
    // Asks the running instance to present its panel; true when one took the request. It
    // may still be starting: its socket is tried again for up to `seconds`.
    bool askRunningToPresent(double seconds = 10);
    // Becomes the running instance; `onPresent` runs for each request. Only after `claim`
    // gave Running (a socket left at the name can then only be a dead instance's); false
    // without the lock or when the socket cannot be made.
    bool listen(std::function<void()> onPresent);

    static QString defaultName();
    // The lock file that goes with the socket `name`.
    static QString lockPath(const QString& name);

private:
    QString name_;
    QLocalServer server_;
    std::function<void()> onPresent_;
    int lock_ = -1;
};
