#pragma once

// A switch row: the label on the left, a sliding switch on the right that turns the
// accent colour when on. Checkable; `toggled` reports each change.

#include <QAbstractButton>

class ModeSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit ModeSwitch(const QString& text, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;
    bool hitButton(const QPoint& pos) const override;
};
