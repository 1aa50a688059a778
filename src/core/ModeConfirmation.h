#pragma once

// The keep-or-revert countdown panel: a small dark window with the rounded, outlined
// corners of the panel's other floating surfaces, floating above the main panel, on every
// virtual desktop, that names what changed, counts the seconds down and offers "되돌리기"
// (Escape) and "유지" (Return). It reads the countdown from the controller it observes.

#include <QPointer>
#include <QString>
#include <QWidget>

class Control;
class QLabel;

class ModeConfirmation : public QWidget {
    Q_OBJECT
public:
    static constexpr int panelWidth = 352;
    static constexpr int panelHeight = 236;

    // `display` names what changed (one line, shortened in the middle when too long);
    // `resolution` is the new value.
    ModeConfirmation(Control* c, const QString& display, const QString& resolution, QWidget* parent = nullptr);

    // Centres the panel over `anchor` (the main panel; none: the main screen) inside the
    // visible frame of the anchor's screen. Also when the anchor moves while the countdown
    // runs: a display change can move the main panel after the countdown opened.
    void placeOver(const QWidget* anchor);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void scheduleRender();
    void render();
    void answer(bool keep);

    QPointer<Control> c;
    const QString display;
    const QString resolution;

    QLabel* question = nullptr;
    QLabel* countdown = nullptr;
    bool renderPending = false;
};
