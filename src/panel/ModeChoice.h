#pragma once

// The pill of the display-mode row's three buttons: a one-line text that may shrink a
// little before it is cut, then a chevron, or a filled check circle in the accent colour
// while the choice is active, on a dark rounded plate 22 high. The whole plate takes clicks.

#include <QAbstractButton>

class ModeChoice : public QAbstractButton {
    Q_OBJECT
public:
    explicit ModeChoice(const QString& text, bool active = false, QWidget* parent = nullptr);

    bool active() const { return active_; }
    void setActive(bool active);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    bool active_ = false;
};
