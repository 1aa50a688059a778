/*
 * Turns window events into the panel's signals and keeps the flag behind heldFocus(). Each show
 * clears that flag, and either an activation or a native focus message sets it again, so it covers
 * one showing at a time.
 */
#include "AttachedPanel.h"

#include "panel/RoundedShape.h"
#include "platform/qt/WindowFocus.h"
#include "platform/qt/WindowLevels.h"

#include <QEvent>

AttachedPanel::AttachedPanel(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("AttachedPanel"));
    setWindowTitle(QStringLiteral("Ondalis"));
    setAttribute(Qt::WA_TranslucentBackground);
    // Closing must not destroy the object, since the same panel is shown again later.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFocusPolicy(Qt::StrongFocus);
    resize(356, 710);
    RoundedShape::attach(this, 16);
}

bool AttachedPanel::event(QEvent* e)
{
    switch (e->type()) {
    case QEvent::WindowDeactivate:
        emit resignedKey();
        break;
    case QEvent::WindowActivate:
        heldFocus_ = true;
        emit becameKey();
        break;
    case QEvent::Show:
        heldFocus_ = false;
        // Before the window is mapped, so the window manager takes it on every desktop.
        WindowLevels::joinAllDesktops(this);
        break;
    default:
        break;
    }
    // The base class runs first, so listeners to shown and hidden find its handling done; the two
    // focus signals go out before it.
    const bool handled = QWidget::event(e);
    if (e->type() == QEvent::Show) emit shown();
    else if (e->type() == QEvent::Hide) emit hidden();
    return handled;
}

bool AttachedPanel::nativeEvent(const QByteArray& eventType, void* message, qintptr* result)
{
    if (WindowFocus::receivesFocus(eventType, message)) heldFocus_ = true;
    return QWidget::nativeEvent(eventType, message, result);
}
