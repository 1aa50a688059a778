#include "Delegate.h"

#include "core/AttachedPanel.h"
#include "core/Control.h"
#include "core/MenuMark.h"
#include "core/PanelAnchor.h"
#include "panel/PanelRoot.h"
#include "platform/MouseMonitor.h"
#include "platform/Platform.h"
#include "platform/Updater.h"
#include "saturation/Saturation.h"
#include "split/Zones.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace {
Delegate* sharedDelegate = nullptr;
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
    auto* quitShortcut = new QAction(&panel);
    quitShortcut->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(quitShortcut, &QAction::triggered, qApp, &QCoreApplication::quit);
    panel.addAction(quitShortcut);

    releaseUpdater_.start();

    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        item_ = new QSystemTrayIcon(menuMark(), this);
        item_->setToolTip(QStringLiteral("Ondalis"));
        item_->setContextMenu(menu_.get());
        connect(item_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason why) {
            if (why == QSystemTrayIcon::Trigger) toggle();
        });
        item_->show();
    }

    root_ = new PanelRoot(c, &panel);
    auto* layout = new QVBoxLayout(&panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(root_);
    connect(&panel, &AttachedPanel::resignedKey, this, &Delegate::windowDidResignKey);

    QPointer<Delegate> self(this);
    c.resizeRGB = [self]() {
        if (self) self->anchor();
    };

    qApp->installEventFilter(this);

    // Clicks elsewhere dismiss the panel; the global monitor also sees this program's own
    // windows, so clicks on the panel and the tray icon are left to them.
    if (MouseMonitor* mice = platform().mouseMonitor()) {
        outsideClick_ = mice->addMouseDownMonitor([self](int) {
            if (!self || !self->panel.isVisible()) return;
            const QPoint at = QCursor::pos();
            if (self->panel.geometry().contains(at)) return;
            if (self->item_ && self->item_->geometry().contains(at)) return;
            self->dismissPanel();
        });
    }

    connect(&platform().events(), &Events::screenParametersChanged, this, &Delegate::anchor);
    connect(qApp, &QGuiApplication::screenAdded, this, &Delegate::anchor);
    connect(qApp, &QGuiApplication::screenRemoved, this, &Delegate::anchor);

    anchorTimer_ = platform().scheduler().repeating(0.45, [self]() {
        if (self) self->track();
    });

    c.refresh();
}

bool Delegate::buttonAndScreen(Rect& button, Rect& visible, QRect& primary) const
{
    const QScreen* primaryScreen = QGuiApplication::primaryScreen();
    if (!primaryScreen) return false;
    primary = primaryScreen->geometry();
    QRect qtButton = item_ ? item_->geometry() : QRect();
    if (qtButton.isEmpty()) {
        // No tray to hang under: the panel hangs from the top-right corner of the screen.
        const QRect g = primaryScreen->availableGeometry();
        qtButton = QRect(g.right() - 22, g.top() - 24, 22, 24);
    }
    const QScreen* screen = QGuiApplication::screenAt(qtButton.center());
    if (!screen) screen = primaryScreen;
    const QRect avail = screen->availableGeometry();
    const auto toBottomLeft = [&primary](const QRect& r) {
        return Rect(r.x() - primary.x(), primary.y() + primary.height() - r.y() - r.height(), r.width(), r.height());
    };
    button = toBottomLeft(qtButton);
    visible = toBottomLeft(avail);
    return true;
}

void Delegate::anchor()
{
    Rect button, visible;
    QRect primary;
    if (!buttonAndScreen(button, visible, primary)) return;
    const Rect f = anchorFrame(button, visible, wantedPanelHeight(c.showingPreferences, c.expandedRGB));
    const QRect target(int(f.minX()) + primary.x(),
                       int(std::lround(primary.y() + primary.height() - f.minY() - f.height())),
                       int(f.width()), int(std::lround(f.height())));
    if (panel.geometry() != target) panel.setGeometry(target);
}

void Delegate::present()
{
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
    if (!panel.isVisible() || c.showingPreferences || c.fileDialog || c.arranging || c.pendingLook->has_value() ||
        c.resetTarget->has_value() || c.seconds != 0)
        return;
    c.undoStep();
}

void Delegate::checkForDistributionUpdate()
{
    if (!releaseUpdater_.canCheckForUpdates()) return;
    panel.hide();
    releaseUpdater_.checkForUpdates();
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
        if (!self) return;
        if (self->panel.isVisible() && !self->panel.isActiveWindow() &&
            QGuiApplication::applicationState() != Qt::ApplicationActive)
            self->dismissPanel();
    });
}

void Delegate::applicationDidResignActive() { dismissPanel(); }

bool Delegate::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == &panel)
        return handleKey(static_cast<QKeyEvent*>(event));
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        c.dragKey = std::nullopt; // the next slider drag records a new undo entry
    return QObject::eventFilter(watched, event);
}

// The command key of the description is Control here; its control key is Meta.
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
