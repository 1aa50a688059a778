// Global hot keys: passive key grabs on the root window.

#include "X11DesktopState.h"

HotKeyError X11Desktop::registerHotKey(int key, quint32 modifiers, std::function<void()> pressed, HotKeyID& id)
{
    id = 0;
    if (!pressed || !d_->x) return HotKeyError::Failure;
    unsigned keycode = 0, xModifiers = 0;
    switch (d_->x->grabKey(key, modifiers, &keycode, &xModifiers)) {
    case X11Connection::GrabResult::Grabbed: break;
    case X11Connection::GrabResult::Taken: return HotKeyError::Taken;
    case X11Connection::GrabResult::UnknownKey: return HotKeyError::UnknownKey;
    case X11Connection::GrabResult::Failed: return HotKeyError::Failure;
    }
    // The server lets one client grab a combination twice; two registrations of ours
    // would then share one grab and the first release would end both.
    for (const auto& [other, hotKey] : d_->hotKeys)
        if (hotKey.keycode == keycode && hotKey.modifiers == xModifiers) return HotKeyError::Taken;
    id = d_->nextHotKey++;
    d_->hotKeys[id] = State::HotKey{keycode, xModifiers, std::move(pressed), false};
    return HotKeyError::Success;
}

void X11Desktop::unregisterHotKey(HotKeyID id)
{
    const auto it = d_->hotKeys.find(id);
    if (it == d_->hotKeys.end()) return;
    if (d_->x) d_->x->ungrabKey(it->second.keycode, it->second.modifiers);
    d_->hotKeys.erase(it);
}
