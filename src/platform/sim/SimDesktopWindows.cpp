// Running applications, their windows, the window list and the Accessibility interface
// over them.

#include "SimDesktop.h"

namespace {
const QString axWindows = QStringLiteral("AXWindows");
const QString axPosition = QStringLiteral("AXPosition");
const QString axSize = QStringLiteral("AXSize");
const QString axSubrole = QStringLiteral("AXSubrole");
const QString axMinimized = QStringLiteral("AXMinimized");
const QString axFullScreen = QStringLiteral("AXFullScreen");
} // namespace

// ---- window list ----

std::optional<std::vector<WindowInfo>> SimDesktop::windowList(quint32 options, quint64 relativeToWindow) const
{
    Q_UNUSED(relativeToWindow); // every list here is the whole list, front to back
    // No list at all differs from an empty one: the caller gets nullopt when the fault is set, and
    // an empty vector when the options filter out every window.
    if (faults.windowListMissing) return std::nullopt;
    std::vector<WindowInfo> list;
    for (const SimWindow& w : windows) {
        if ((options & OnScreenOnly) && !w.onScreen) continue;
        // Desktop elements live below the normal window layer.
        if ((options & ExcludeDesktopElements) && w.layer < 0) continue;
        WindowInfo info;
        info.number = w.number;
        info.layer = w.layer;
        info.ownerPID = w.pid;
        info.bounds = w.frame;
        // The name comes from the app with the window's pid; with no such app the window is still
        // listed, with ownerName as WindowInfo starts it.
        for (const SimApp& a : apps)
            if (a.pid == w.pid) info.ownerName = a.name;
        list.push_back(info);
    }
    return list;
}

std::optional<ActivationPolicy> SimDesktop::activationPolicy(qint64 pid) const
{
    for (const SimApp& a : apps)
        if (a.pid == pid) return a.policy;
    return std::nullopt;
}

qint64 SimDesktop::currentProcessId() const { return ownPid; }

// ---- Accessibility ----

bool SimDesktop::isProcessTrusted() const { return trusted; }

// Returns the trust held on entry, so a call that gains trust through trustAfterPrompt still
// answers false; the next call answers true and leaves promptsShown alone.
bool SimDesktop::isProcessTrustedWithOptions(bool prompt)
{
    const bool wasTrusted = trusted;
    // The system shows its prompt only to a program it does not trust yet; the answer the
    // user gives there arrives after this call has returned.
    if (prompt && !trusted) {
        ++promptsShown;
        if (trustAfterPrompt) trusted = true;
    }
    return wasTrusted;
}

AXElement SimDesktop::createApplication(qint64 pid) { return AXElement{pid, 0}; }

// Finds the window an element stands for, or null for an application element, whose window is 0.
// Number and pid must both match, so a window's number under another pid finds nothing. The
// pointer leads into windows itself: a write through it changes the desktop.
SimWindow* SimDesktop::window(const AXElement& element)
{
    if (element.window == 0) return nullptr;
    for (SimWindow& w : windows)
        if (w.number == element.window && w.pid == element.pid) return &w;
    return nullptr;
}

// Clears value first, so every failure leaves it empty. Trust is checked before the element and
// the element before the attribute, which decides the error when several things are wrong at once.
AXError SimDesktop::copyAttributeValue(const AXElement& element, const QString& attribute, AXValue& value)
{
    value = std::monostate{};
    if (!trusted) return AXError::APIDisabled;
    if (element.window == 0) {
        if (!activationPolicy(element.pid)) return AXError::InvalidUIElement;
        if (attribute != axWindows) return AXError::AttributeUnsupported;
        std::vector<AXElement> list;
        // A window with listedInAX off is left out here although windowList can still report it.
        for (const SimWindow& w : windows)
            if (w.pid == element.pid && w.listedInAX) list.push_back(AXElement{w.pid, w.number});
        value = list;
        return AXError::Success;
    }

    const SimWindow* w = window(element);
    if (!w) return AXError::InvalidUIElement;
    if (attribute == axPosition) {
        value = w->frame.origin;
    } else if (attribute == axSize) {
        value = w->frame.size;
    } else if (attribute == axSubrole) {
        // An unset optional gives NoValue: the attribute is known but this window does not report
        // it. AttributeUnsupported is kept for names outside this chain.
        if (!w->subrole) return AXError::NoValue;
        value = *w->subrole;
    } else if (attribute == axMinimized) {
        if (!w->minimized) return AXError::NoValue;
        value = *w->minimized;
    } else if (attribute == axFullScreen) {
        if (!w->fullScreen) return AXError::NoValue;
        value = *w->fullScreen;
    } else {
        return AXError::AttributeUnsupported;
    }
    return AXError::Success;
}

AXError SimDesktop::setAttributeValue(const AXElement& element, const QString& attribute, const AXValue& value)
{
    // Recorded before any check, so axWrites also holds the writes that are refused below.
    axWrites.push_back(SimAXWrite{element, attribute, value});
    if (!trusted) return AXError::APIDisabled;
    if (element.window == 0) {
        if (!activationPolicy(element.pid)) return AXError::InvalidUIElement;
        return AXError::AttributeUnsupported;
    }
    SimWindow* w = window(element);
    if (!w) return AXError::InvalidUIElement;

    if (attribute == axPosition) {
        const Point* p = std::get_if<Point>(&value);
        if (!p) return AXError::IllegalArgument;
        // A window that will not move answers as if it had; only reading it back shows it.
        if (w->refusesMove) return AXError::Success;
        // A set landsAt overrides the requested point: with landsAt at (0, 25), a write of (100,
        // 200) succeeds and leaves the window at (0, 25).
        w->frame.origin = w->landsAt.value_or(*p);
        return AXError::Success;
    }
    if (attribute == axSize) {
        const Size* s = std::get_if<Size>(&value);
        if (!s || s->width < 0 || s->height < 0) return AXError::IllegalArgument;
        if (w->refusesMove) return AXError::Success;
        w->frame.size = *s;
        return AXError::Success;
    }
    if (attribute == axSubrole || attribute == axMinimized || attribute == axFullScreen)
        return AXError::CannotComplete; // read-only here
    return AXError::AttributeUnsupported;
}

AXError SimDesktop::setMessagingTimeout(const AXElement& element, float seconds)
{
    if (!trusted) return AXError::APIDisabled;
    // The negated comparison refuses NaN along with negative numbers; 0 is accepted.
    if (!(seconds >= 0)) return AXError::IllegalArgument;
    if (element.window == 0 ? !activationPolicy(element.pid) : !window(element))
        return AXError::InvalidUIElement;
    messagingTimeouts.emplace_back(element, seconds);
    return AXError::Success;
}
