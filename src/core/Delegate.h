#pragma once

// The application shell: owns the one `Control`, the panel window under the tray icon and
// the update service for the whole run. It shows and hides the panel, keeps it anchored
// under the tray icon at the height its content wants, handles a few keys itself,
// dismisses the panel when the user leaves it, polls a little state every 0.45 s while the
// panel is open (and never while it is hidden), and stops a running split when the
// application ends.

#include "platform/Geometry.h"
#include "platform/Scheduler.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <deque>
#include <memory>
#include <optional>

class AttachedPanel;
class Control;
class PanelRoot;
class QMenu;
class QSystemTrayIcon;
class Updater;

class Delegate : public QObject {
    Q_OBJECT
public:
    explicit Delegate(Updater& updater, QObject* parent = nullptr);
    ~Delegate() override;

    // The shell of the running program; none where no shell was built (tests).
    static Delegate* shared();

    Control& c;
    AttachedPanel& panel;

    // Builds everything visible; the panel stays hidden.
    void applicationDidFinishLaunching();
    void toggle();
    // A click on the tray icon: toggles the panel. Trays that report no icon geometry (the
    // D-Bus ones) let the press on the icon reach the outside-click monitor first; a
    // dismissal by that same click counts as the toggle, and the panel hangs at the click.
    void statusItemActivated();
    void present();
    void anchor();
    void track();
    void undoFromMenu();
    // The reopen request of a second start: presents the panel.
    bool applicationShouldHandleReopen();
    void applicationWillTerminate();

    QSystemTrayIcon* trayIcon() const { return item_; }
    // The tray menu: quit, and the Edit menu with its undo.
    QMenu* menu() const { return menu_.get(); }
    PanelRoot* root() const { return root_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void dismissPanel();
    // A dismissal because the user went elsewhere (a click outside, another program
    // activated), remembered so the tray click that caused it is not taken as a reopen.
    void dismissOnLeaving();
    // A press anywhere on the desktop.
    void mousePressedAnywhere();
    // Whether Qt delivered a press to one of our windows since then that no desktop-wide
    // press has claimed yet; the oldest such is claimed.
    bool takeOwnPressSince(double since);
    void startTracking();
    void stopTracking();
    void raiseFloatingWindows();
    void windowDidResignKey();
    void applicationDidResignActive();
    // Dismisses the panel when the program lost the focus and the user left the panel (the
    // focus went elsewhere while it showed): not while displays change.
    void dismissIfLeft();
    void displaysChanged();
    void menuWillOpen();
    bool displaysChanging() const;
    bool handleKey(class QKeyEvent* key);
    // The tray button in bottom-left screen coordinates, and the visible frame of its
    // screen; false when neither a tray nor a screen exists.
    bool buttonAndScreen(Rect& button, Rect& visible, QRect& primary) const;

    std::unique_ptr<Control> control_;
    std::unique_ptr<AttachedPanel> panel_;
    Updater& releaseUpdater_;
    QSystemTrayIcon* item_ = nullptr;
    std::unique_ptr<QMenu> menu_;
    PanelRoot* root_ = nullptr;
    RepeatingTimer anchorTimer_; // runs only while the panel is shown
    quint32 outsideClick_ = 0; // the global mouse-down monitor
    // Where the last tray click was (root coordinates), for trays without geometry.
    std::optional<QPoint> clickAnchor_;
    struct Dismissal {
        double at = 0; // scheduler seconds
        Point cursor;  // global display points
        bool onPreferences = false; // the page the panel showed
    };
    // The panel the tray menu was opened over when the opening right-click closed it.
    struct MenuOverPanel {
        bool onPreferences = false;
    };
    std::optional<MenuOverPanel> menuOverPanel_;
    std::optional<Dismissal> lastDismissal_;
    std::optional<double> lastDisplayChange_; // scheduler seconds
    struct OwnPress {
        quint64 timestamp = 0; // the window system's time of the press
        double at = 0;         // scheduler seconds
    };
    std::deque<OwnPress> ownPresses_; // Qt's presses in our windows not yet matched
    WorkItem outsidePress_;                   // the dismissal of a press outside, waiting
};
