#pragma once

// The gear button in the main panel's header: opens the preferences page. It only calls
// the controller and observes nothing.

#include <QAbstractButton>

class Control;

class OptionsButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit OptionsButton(Control& c, QWidget* parent = nullptr);

    QSize sizeHint() const override { return {24, 24}; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    Control& c_;
};
