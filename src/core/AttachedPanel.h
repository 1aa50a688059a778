#pragma once

// The panel window under the status item: frameless, floating above ordinary windows on
// every virtual desktop, able to take keyboard focus. It is never closed, only hidden.

#include <QWidget>

class AttachedPanel : public QWidget {
    Q_OBJECT
public:
    explicit AttachedPanel(QWidget* parent = nullptr);

    // Whether the panel has had the keyboard focus since it was last shown. Only then can a
    // loss of the focus, or of the application's activation, mean that the user left it:
    // one reported before that is the late echo of the panel's own hiding, which the window
    // system reports only after waiting a moment for the focus to come back.
    bool heldFocus() const { return heldFocus_; }

signals:
    // The window lost the keyboard focus.
    void resignedKey();
    // The window became the active one.
    void becameKey();
    void shown();
    void hidden();

protected:
    bool event(QEvent* e) override;
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    bool heldFocus_ = false;
};
