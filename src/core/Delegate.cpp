#include "Delegate.h"

#include "core/AttachedPanel.h"
#include "core/Control.h"
#include "core/MenuMark.h"
#include "core/ModeConfirmation.h"
#include "core/PanelAnchor.h"
#include "core/ScreenPoints.h"
#include "panel/PanelRoot.h"
#include "platform/MouseMonitor.h"
#include "platform/Platform.h"
#include "platform/Updater.h"
#include "saturation/Saturation.h"
#include "split/Zones.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {
Delegate* sharedDelegate = nullptr;

// A tray click that dismissed the panel and the activation it causes arrive this close in
// time and place; a later or distant click is a new one.
constexpr double sameClickSeconds = 1.0;
constexpr double sameClickDistance = 8;
// The icon size assumed around a click when the tray reports no icon geometry.
constexpr int clickedIconSize = 24;
// How long a desktop-wide press waits for the same press to reach one of our windows
// through Qt: the two arrive over different connections, in either order.
constexpr double ownPressSeconds = 0.25;
// How long after a display change the window manager may still be moving the focus around
// (re-reading the arrangement, settling windows) without the user having gone elsewhere.
constexpr double displayChangeSeconds = 3.5;
} // namespace

Delegate* Delegate::shared() { return sharedDelegate; }

Delegate::Delegate(Updater& updater, QObject* parent)
    : QObject(parent),
      c(*new Control()),
      panel(*new AttachedPanel()),
      control_(&c),
      panel_(&panel),
      releaseUpdater_(updater)
{
    sharedDelegate = this;
    // Application-level notifications reach the controller through the platform's events.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this]() {
        applicationWillTerminate();
        emit platform().events().willTerminate();
    });
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive) emit platform().events().didBecomeActive();
        if (state == Qt::ApplicationInactive) applicationDidResignActive();
    });
}

Delegate::~Delegate()
{
    if (sharedDelegate == this) sharedDelegate = nullptr;
    anchorTimer_.invalidate();
    if (MouseMonitor* mice = platform().mouseMonitor(); mice && outsideClick_) mice->removeMouseDownMonitor(outsideClick_);
    qApp->removeEventFilter(this);
    c.resizeRGB = nullptr;
    panel_.reset();
}

void Delegate::applicationDidFinishLaunching()
{
    Zones::removeLeftovers(); // split monitors of a run that was killed

    // The quit and undo commands: the tray menu, and the same shortcuts in the panel.
    menu_ = std::make_unique<QMenu>();
    QAction* quit = menu_->addAction(QStringLiteral("Ondalis 종료"), qApp, &QCoreApplication::quit);
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    QMenu* edit = menu_->addMenu(QStringLiteral("편집"));
    QAction* undo = edit->addAction(QStringLiteral("실행 취소"), this, &Delegate::undoFromMenu);
    undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    connect(menu_.get(), &QMenu::aboutToShow, this, &Delegate::menuWillOpen);
    auto* quitShortcut = new QAction(&panel);
    quitShortcut->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    quitShortcut->setShortcutContext(Qt::ApplicationShortcut); // also from the countdown or a popover
    connect(quitShortcut, &QAction::triggered, qApp, &QCoreApplication::quit);
    panel.addAction(quitShortcut);

    releaseUpdater_.start();

    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        item_ = new QSystemTrayIcon(menuMark(), this);
        item_->setToolTip(QStringLiteral("Ondalis"));
        item_->setContextMenu(menu_.get());
        connect(item_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason why) {
            if (why == QSystemTrayIcon::Trigger) statusItemActivated();
        });
        item_->show();
    }

    root_ = new PanelRoot(c, &panel);
    auto* layout = new QVBoxLayout(&panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(root_);
    connect(&panel, &AttachedPanel::resignedKey, this, &Delegate::windowDidResignKey);
    connect(&panel, &AttachedPanel::becameKey, this, &Delegate::raiseFloatingWindows);
    connect(&panel, &AttachedPanel::shown, this, &Delegate::startTracking);
    connect(&panel, &AttachedPanel::hidden, this, &Delegate::stopTracking);

    QPointer<Delegate> self(this);
    c.resizeRGB = [self]() {
        if (self) self->anchor();
    };

    qApp->installEventFilter(this);

    // Clicks elsewhere dismiss the panel.
    if (MouseMonitor* mice = platform().mouseMonitor()) {
        outsideClick_ = mice->addMouseDownMonitor([self](int) {
            if (self) self->mousePressedAnywhere();
        });
    }

    connect(&platform().events(), &Events::screenParametersChanged, this, &Delegate::displaysChanged);
    connect(qApp, &QGuiApplication::screenAdded, this, &Delegate::displaysChanged);
    connect(qApp, &QGuiApplication::screenRemoved, this, &Delegate::displaysChanged);
    connect(qApp, &QGuiApplication::primaryScreenChanged, this, &Delegate::displaysChanged);

    if (panel.isVisible()) startTracking();

    c.refresh();
}

namespace {

// The part of a Qt screen that windows may use, in logical pixels. The seam's visible frame
// comes from the window manager's struts per display; Qt's own available geometry is the
// one work area cut to the screen, which misses a screen entirely in some arrangements (a
// display below the main one). Qt's is the fallback where the seam has no such screen.
QRect usableArea(const QScreen* screen)
{
    const QRect geometry = screen->geometry();
    if (hasPlatform()) {
        const QPointF centre = toRoot(geometry.center());
        const Rect at = seamFrameOfRoot(QRect(int(centre.x()), int(centre.y()), 1, 1));
        for (const Screen& s : platform().screens().screens()) {
            if (!s.frame.contains(at.origin)) continue;
            const QRect visible = toLogical(rootOfSeamFrame(s.visibleFrame)).intersected(geometry);
            if (!visible.isEmpty()) return visible;
        }
    }
    const QRect available = screen->availableGeometry().intersected(geometry);
    return available.isEmpty() ? geometry : available;
}

} // namespace

bool Delegate::buttonAndScreen(Rect& button, Rect& visible, QRect& primary) const
{
    const QScreen* primaryScreen = QGuiApplication::primaryScreen();
    if (!primaryScreen) return false;
    primary = primaryScreen->geometry();
    QRect qtButton = item_ ? item_->geometry() : QRect();
    if (qtButton.isEmpty() && clickAnchor_) {
        // The tray does not say where its icon is: it is where the user clicked.
        qtButton = QRect(clickAnchor_->x() - clickedIconSize / 2, clickAnchor_->y() - clickedIconSize / 2,
                         clickedIconSize, clickedIconSize);
    } else if (qtButton.isEmpty()) {
        // No tray to hang under: the panel hangs from the top-right corner of the screen.
        const QRect g = usableArea(primaryScreen);
        qtButton = QRect(g.right() - 22, g.top() - 24, 22, 24);
    }
    const QScreen* screen = screenAtLogical(qtButton.center());
    if (!screen) screen = primaryScreen;
    button = toScreenFrame(qtButton, primary);
    visible = toScreenFrame(usableArea(screen), primary);
    return true;
}

void Delegate::anchor()
{
    Rect button, visible;
    QRect primary;
    if (!buttonAndScreen(button, visible, primary)) return;
    const QRect target =
        fromScreenFrame(anchorFrame(button, visible, wantedPanelHeight(c.showingPreferences, c.expandedRGB)), primary);
    if (panel.geometry() == target) return;
    panel.setGeometry(target);
    // A countdown opened over the panel follows it; a hidden panel is no anchor.
    if (!panel.isVisible()) return;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* prompt = qobject_cast<ModeConfirmation*>(w); prompt && prompt->isVisible()) prompt->placeOver(&panel);
}

void Delegate::present()
{
    menuOverPanel_.reset();
    c.checkTrust();
    for (const auto& [id, fx] : c.streamedFX) fx->checkAccess();
    for (const auto& [id, fx] : c.nativeFX) fx->checkAccess();
    anchor();
    panel.show();
    panel.raise();
    panel.activateWindow();
}

void Delegate::dismissPanel()
{
    if (c.fileDialog) return;
    c.closePreferences();
    c.chart = 0;
    c.resetTarget = std::nullopt;
    if (panel.isVisible()) panel.hide();
}

void Delegate::dismissOnLeaving()
{
    const bool wasVisible = panel.isVisible();
    const bool onPreferences = c.showingPreferences;
    dismissPanel();
    if (wasVisible && !panel.isVisible())
        lastDismissal_ =
            Dismissal{platform().scheduler().now(), platform().input().cursorPosition(), onPreferences};
}

// On trays that report no icon geometry the right-click that opens this menu reaches the
// outside-click monitor first and closes the panel. The menu then belongs to the panel as
// it was an instant before, for the undo's rules.
void Delegate::menuWillOpen()
{
    outsidePress_.cancel(); // the right-click that opened the menu leaves the panel open
    menuOverPanel_.reset();
    if (panel.isVisible() || !lastDismissal_) return;
    if (platform().scheduler().now() - lastDismissal_->at <= sameClickSeconds)
        menuOverPanel_ = MenuOverPanel{lastDismissal_->onPreferences};
}

void Delegate::statusItemActivated()
{
    const Point cursor = platform().input().cursorPosition();
    if (!item_ || item_->geometry().isEmpty()) clickAnchor_ = toLogical(rootOfDisplayPoint(cursor));
    const std::optional<Dismissal> dismissal = std::exchange(lastDismissal_, std::nullopt);
    if (!panel.isVisible() && dismissal && platform().scheduler().now() - dismissal->at <= sameClickSeconds &&
        std::hypot(cursor.x - dismissal->cursor.x, cursor.y - dismissal->cursor.y) <= sameClickDistance)
        return; // this click already closed the panel
    toggle();
}

// The desktop-wide press carries no position, and the pointer may have moved on by the time
// it is heard of (a tap moves it and presses at once). A press in one of this program's
// windows also reaches Qt, with its own place; a press that does not, within a moment,
// went elsewhere. Windows that let clicks through never get one. Each of Qt's presses
// answers for one desktop-wide press only.
void Delegate::mousePressedAnywhere()
{
    if (!panel.isVisible()) return;
    Scheduler& scheduler = platform().scheduler();
    const double pressed = scheduler.now();
    if (takeOwnPressSince(pressed - ownPressSeconds)) return;
    outsidePress_.cancel();
    QPointer<Delegate> self(this);
    outsidePress_ = scheduler.after(ownPressSeconds, [self, pressed]() {
        if (!self || self->takeOwnPressSince(pressed - ownPressSeconds)) return;
        if (self->panel.isVisible()) self->dismissOnLeaving();
    });
}

bool Delegate::takeOwnPressSince(double since)
{
    while (!ownPresses_.empty() && ownPresses_.front().at < since) ownPresses_.pop_front();
    if (ownPresses_.empty()) return false;
    ownPresses_.pop_front();
    return true;
}

void Delegate::startTracking()
{
    if (anchorTimer_.isValid()) return;
    QPointer<Delegate> self(this);
    anchorTimer_ = platform().scheduler().repeating(0.45, [self]() {
        if (self) self->track();
    });
}

// A hidden panel needs no polling. A slider drag cannot go on in it either, so the drag
// ends here instead of on a later tick.
void Delegate::stopTracking()
{
    anchorTimer_.invalidate();
    anchorTimer_ = RepeatingTimer();
    c.dragKey = std::nullopt;
}

// The countdown floats above the panel: a click that activates or raises the panel must
// not bury it.
void Delegate::raiseFloatingWindows()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && qobject_cast<ModeConfirmation*>(w)) w->raise();
}

void Delegate::toggle()
{
    if (panel.isVisible() && c.showingPreferences) {
        c.closePreferences();
    } else if (panel.isVisible()) {
        dismissPanel();
    } else {
        present();
    }
}

void Delegate::track()
{
    if (platform().input().pressedMouseButtons() == 0 && QGuiApplication::mouseButtons() == Qt::NoButton)
        c.dragKey = std::nullopt;
    if (!panel.isVisible()) return;
    anchor();
    if (c.chart != 0) c.updateChart();
    c.checkTrust();
}

void Delegate::undoFromMenu()
{
    const bool overPanel = panel.isVisible() || menuOverPanel_;
    const bool onPreferences = panel.isVisible() ? bool(c.showingPreferences) : menuOverPanel_ && menuOverPanel_->onPreferences;
    menuOverPanel_.reset();
    if (!overPanel || onPreferences || c.fileDialog || c.arranging || c.pendingLook->has_value() ||
        c.resetTarget->has_value() || c.seconds != 0)
        return;
    c.undoStep();
}

bool Delegate::applicationShouldHandleReopen()
{
    present();
    return true;
}

// A running split is ended and its arrangement and windows put back before the process
// goes: a restore left to the event loop would never run.
void Delegate::applicationWillTerminate() { Zones::shared().terminate(); }

void Delegate::windowDidResignKey()
{
    QPointer<Delegate> self(this);
    platform().scheduler().async([self]() {
        if (self && self->panel.isVisible() && !self->panel.isActiveWindow()) self->dismissIfLeft();
    });
}

// Decided on the next turn, as the loss of the key window is: the window system may report
// the focus back right behind its loss (a panel hidden and shown again at once).
void Delegate::applicationDidResignActive()
{
    QPointer<Delegate> self(this);
    platform().scheduler().async([self]() {
        if (self) self->dismissIfLeft();
    });
}

// A panel shown again before the loss of the focus it held last time was reported has not
// been left: that late report is about the panel's own hiding.
void Delegate::dismissIfLeft()
{
    if (QGuiApplication::applicationState() == Qt::ApplicationActive || displaysChanging()) return;
    if (panel.isVisible() && !panel.heldFocus()) return;
    dismissOnLeaving();
}

void Delegate::displaysChanged()
{
    lastDisplayChange_ = platform().scheduler().now();
    anchor();
}

// While displays change (a countdown waits for its answer, or a change is settling) the
// window manager re-maps outputs and may hand the focus elsewhere: the panel that started
// the change stays where it is.
bool Delegate::displaysChanging() const
{
    return c.seconds != 0 ||
           (lastDisplayChange_ && platform().scheduler().now() - *lastDisplayChange_ < displayChangeSeconds);
}

bool Delegate::eventFilter(QObject* watched, QEvent* event)
{
    // Keys count wherever the focus is in the program: the panel, the countdown, a popover.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) return handleKey(static_cast<QKeyEvent*>(event));
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
        const QWidget* window = static_cast<QWidget*>(watched)->window();
        const auto* press = static_cast<QMouseEvent*>(event);
        // A press in one of our windows; Qt hands it to each widget up the chain that
        // does not take it, all with the one timestamp. An open popover takes every press,
        // also those outside it, which close it: such a press is ours only where one of our
        // windows shows.
        const QPoint at = press->globalPosition().toPoint();
        const QWidgetList windows = QApplication::topLevelWidgets();
        const bool inWindow = std::any_of(windows.begin(), windows.end(), [&](const QWidget* w) {
            return w->isVisible() && w->geometry().contains(at);
        });
        const auto timestamp = press->timestamp();
        if (inWindow && (ownPresses_.empty() || ownPresses_.back().timestamp != timestamp))
            ownPresses_.push_back({timestamp, platform().scheduler().now()});
        if (window == &panel) raiseFloatingWindows();
    }
    if (event->type() == QEvent::Hide && qobject_cast<ModeConfirmation*>(watched)) {
        // The answer starts the revert (or the keep's refresh), and the focus the countdown
        // held goes back to the window manager before the displays report the change.
        lastDisplayChange_ = platform().scheduler().now();
        if (panel.isVisible()) panel.activateWindow();
    }
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        c.dragKey = std::nullopt; // the next slider drag records a new undo entry
    return QObject::eventFilter(watched, event);
}

// The program's own shortcuts use Control, the usual command modifier on Linux desktops;
// Meta (the Super key) counts as a further modifier, so Meta+Control+Z is no undo.
bool Delegate::handleKey(QKeyEvent* key)
{
    if (!panel.isVisible()) return false;
    const Qt::KeyboardModifiers mods =
        key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier | Qt::ShiftModifier);
    if (c.showingPreferences) {
        if ((key->key() == Qt::Key_Escape && mods == Qt::NoModifier) ||
            (key->key() == Qt::Key_W && mods == Qt::ControlModifier)) {
            c.closePreferences();
            return true;
        }
        return false;
    }
    if (key->key() == Qt::Key_Z && mods == Qt::ControlModifier) {
        QWidget* focus = QApplication::focusWidget();
        const bool editing = focus && (qobject_cast<QLineEdit*>(focus) || qobject_cast<QTextEdit*>(focus) ||
                                       qobject_cast<QPlainTextEdit*>(focus) || qobject_cast<QAbstractSpinBox*>(focus));
        if (!c.fileDialog && !c.arranging && !c.pendingLook->has_value() && !c.resetTarget->has_value() &&
            c.seconds == 0 && !editing && !c.history->empty()) {
            c.undoStep();
            return true;
        }
    }
    return false;
}
