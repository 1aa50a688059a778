#pragma once

// One running instance per user. Starting the program again asks the running one to
// present its panel (the reopen path), which keeps the panel reachable on desktops
// without a tray. The socket is reachable by the same user only, and the running instance
// acts only on the one request it knows.

#include <QLocalServer>
#include <QObject>
#include <functional>

class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(QString name = defaultName(), QObject* parent = nullptr);

    // Asks a running instance to present its panel; true when one answered.
    bool askRunningToPresent();
    // Becomes the running instance; `onPresent` runs for each request. False when the
    // socket cannot be made.
    bool listen(std::function<void()> onPresent);

    static QString defaultName();

private:
    QString name_;
    QLocalServer server_;
    std::function<void()> onPresent_;
};
