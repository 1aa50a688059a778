// Key monitors on X11: this program's own key presses through the application's event
// filter, the others' through XInput 2 raw key presses, which the server reports whichever
// window has the focus without taking the key from it.

#include "X11DesktopState.h"

KeyMonitorID X11Desktop::addLocalKeyMonitor(std::function<bool(int key)> pressed)
{
    if (!pressed) return 0;
    if (!d_->localKeys) d_->localKeys = std::make_unique<LocalKeyFilter>();
    const KeyMonitorID id = d_->nextKeyMonitor++;
    d_->localKeys->add(id, std::move(pressed));
    return id;
}

KeyMonitorID X11Desktop::addGlobalKeyMonitor(std::function<void(int key)> pressed)
{
    if (!pressed || !d_->x) return 0;
    if (d_->globalKeys.empty() && !d_->x->selectRawKeys(true)) return 0;
    const KeyMonitorID id = d_->nextKeyMonitor++;
    d_->globalKeys[id] = std::move(pressed);
    return id;
}

void X11Desktop::removeKeyMonitor(KeyMonitorID id)
{
    if (d_->localKeys && d_->localKeys->remove(id)) return;
    if (!d_->globalKeys.erase(id)) return;
    if (d_->globalKeys.empty() && d_->x) d_->x->selectRawKeys(false);
}
