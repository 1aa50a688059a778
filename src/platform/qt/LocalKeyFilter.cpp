#include "LocalKeyFilter.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWindow>
#include <vector>

LocalKeyFilter::LocalKeyFilter()
{
    if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

LocalKeyFilter::~LocalKeyFilter()
{
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

void LocalKeyFilter::add(quint64 id, std::function<bool(int key)> pressed) { monitors_[id] = std::move(pressed); }

bool LocalKeyFilter::remove(quint64 id) { return monitors_.erase(id) > 0; }

bool LocalKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    // A press reaches the window first and then each widget on its way; the window's copy
    // is the one that counts, so a press is seen once.
    if (event->type() != QEvent::KeyPress || monitors_.empty() || !qobject_cast<QWindow*>(watched)) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    std::vector<quint64> ids;
    for (const auto& [id, fn] : monitors_) ids.push_back(id);
    for (quint64 id : ids) {
        auto it = monitors_.find(id);
        if (it == monitors_.end()) continue;
        const auto fn = it->second; // may remove itself
        if (fn(key)) return true;
    }
    return false;
}
