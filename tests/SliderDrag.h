#pragma once

// Mouse input on an adjustment row's slider as a drag makes it, and a count of the paint
// events widgets get meanwhile: for the tests of what a slider step draws again.

#include "panel/DefaultSlider.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QObject>
#include <QPaintEvent>

#include <map>
#include <string>

inline void sendMouse(DefaultSlider* slider, QEvent::Type type, int x, Qt::MouseButtons buttons)
{
    const QPointF at(x, slider->height() / 2.0);
    QMouseEvent e(type, at, slider->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(slider, &e);
}

// A drag of the slider's thumb from `from` to `to` and back to `back`, one pixel a step,
// with `settle` run after each event.
template <typename Settle>
void drag(DefaultSlider* slider, int from, int to, int back, Settle settle)
{
    sendMouse(slider, QEvent::MouseButtonPress, from, Qt::LeftButton);
    settle();
    for (int x = from; x != to; x += to > from ? 1 : -1) {
        sendMouse(slider, QEvent::MouseMove, x, Qt::LeftButton);
        settle();
    }
    for (int x = to; x != back; x += back > to ? 1 : -1) {
        sendMouse(slider, QEvent::MouseMove, x, Qt::LeftButton);
        settle();
    }
    sendMouse(slider, QEvent::MouseButtonRelease, back, Qt::NoButton);
    settle();
}

// Paint events per widget, while installed on the application.
struct PaintCounter : QObject {
    std::map<const QObject*, int> paints;
    std::map<const QObject*, QRect> widest; // the widest area a paint event asked for
    std::map<const QObject*, QRect> last;   // the area of the last paint event
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) {
            ++paints[o];
            const QRect area = static_cast<QPaintEvent*>(e)->rect();
            if (area.width() > widest[o].width()) widest[o] = area;
            last[o] = area;
        }
        return false;
    }
    // The counts by class and object name ("Rail/", "QPushButton/").
    std::map<std::string, int> byKind() const
    {
        std::map<std::string, int> painted;
        for (const auto& [widget, count] : paints)
            painted[std::string(widget->metaObject()->className()) + "/" + widget->objectName().toStdString()] += count;
        return painted;
    }
};
