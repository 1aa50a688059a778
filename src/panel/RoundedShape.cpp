/*
 * Gives a window rounded corners by an X11 shape mask when no compositor runs, and removes the
 * mask when one does. An event filter makes that choice again at every show and resize, as the
 * mask is cut for one size and a compositor may start or quit in between.
 */
#include "RoundedShape.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPainterPath>
#include <QRegion>
#include <QWidget>

#include <X11/Xlib.h>

RoundedShape::RoundedShape(QWidget* window, qreal radius) : QObject(window), radius_(radius)
{
    window->installEventFilter(this);
}

void RoundedShape::attach(QWidget* window, qreal radius)
{
    // The window is the parent and deletes the filter with itself.
    new RoundedShape(window, radius);
}

bool RoundedShape::compositorRuns()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return compositorRuns(x11 ? x11->display() : nullptr);
}

bool RoundedShape::compositorRuns(Display* display)
{
    if (!display) return false;
    // A compositor owns one selection per screen, `_NET_WM_CM_S0` for screen 0.
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(DefaultScreen(display));
    const Atom selection = XInternAtom(display, name.constData(), False);
    return XGetSelectionOwner(display, selection) != None;
}

void RoundedShape::apply(QWidget* window, qreal radius, bool composited)
{
    if (composited) {
        window->clearMask();
        return;
    }
    QPainterPath path;
    path.addRoundedRect(QRectF(window->rect()), radius, radius);
    window->setMask(QRegion(path.toFillPolygon().toPolygon()));
}

bool RoundedShape::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show || event->type() == QEvent::Resize)
        if (auto* window = qobject_cast<QWidget*>(watched)) apply(window, radius_, compositorRuns());
    // The event is only observed, so the window still receives it.
    return QObject::eventFilter(watched, event);
}
