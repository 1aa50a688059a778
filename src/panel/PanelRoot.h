#pragma once

// The root view of the panel window: the main page, and over it, while the preferences
// page is open, the preferences layer with its header. The main page stays in the tree
// while the preferences are shown (hidden and inert), so its own state lives on; the
// preferences layer is built on each opening and dropped on closing.

#include "panel/ObservingView.h"

class Control;
class QStackedLayout;

class PanelRoot : public ObservingView {
    Q_OBJECT
public:
    explicit PanelRoot(Control& c, QWidget* parent = nullptr);

    QWidget* mainLayer() const { return main_; }
    // None while the preferences page is closed.
    QWidget* preferencesLayer() const { return preferences_; }

protected:
    void reread() override;
    void paintEvent(QPaintEvent* e) override;

private:
    QWidget* buildPreferencesLayer();

    Control& c_;
    QStackedLayout* layers_ = nullptr;
    QWidget* main_ = nullptr;
    QWidget* preferences_ = nullptr;
};
