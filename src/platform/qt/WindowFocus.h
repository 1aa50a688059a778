#pragma once

// The window system's own word that a window got the keyboard focus. Qt turns focus changes
// into window activation, but says nothing when the focus comes back to the window it still
// counts as focused: a window hidden and shown again before the loss of its focus was
// reported (Qt waits a moment for the focus to return before it reports that) gets the focus
// back without any activation event.

class QByteArray;

namespace WindowFocus {

// Whether the native event a window received (QWidget::nativeEvent) gives it the keyboard
// focus. Always false where the window system reports no such events (the offscreen one).
bool receivesFocus(const QByteArray& eventType, const void* message);

} // namespace WindowFocus
