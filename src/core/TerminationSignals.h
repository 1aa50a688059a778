#pragma once

// SIGTERM, SIGINT and SIGHUP take the normal quit path: a self-pipe carries the signal to
// the main thread, which quits the event loop, so colour is restored when the session ends.

#include <QObject>

class QSocketNotifier;

class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

signals:
    void received(int signal);

private:
    QSocketNotifier* notifier_ = nullptr;
};
