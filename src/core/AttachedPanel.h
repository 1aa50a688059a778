#pragma once

// The panel window under the status item: frameless, floating above ordinary windows on
// every virtual desktop, able to take keyboard focus. It is never closed, only hidden.

#include <QWidget>

class AttachedPanel : public QWidget {
    Q_OBJECT
public:
    explicit AttachedPanel(QWidget* parent = nullptr);

signals:
    // The window lost the keyboard focus.
    void resignedKey();
    // The window became the active one.
    void becameKey();
    void shown();
    void hidden();

protected:
    bool event(QEvent* e) override;
};
