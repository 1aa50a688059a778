// The "CTM" output property: reading and writing a display output's colour matrix.

#include "X11Connection.h"
#include "X11ConnectionTrap.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

// Reads and replaces the 18 items of an output's "CTM" property. Both directions look the atom up
// without creating it and work inside a trap, so an unknown atom or an X error comes back as none
// or false. A write takes exactly 18 items and replaces the whole list.
std::optional<std::vector<unsigned long>> X11Connection::readCtm(Xid output)
{
    if (!isAlive()) return std::nullopt;
    Trap trap(*this);
    // Only looked up, never created: an output without the property must stay without it.
    const Atom property = XInternAtom(dpy_, "CTM", True);
    if (property == 0) return std::nullopt;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const int status = XRRGetOutputProperty(dpy_, output, property, 0, 18, False, False, AnyPropertyType,
                                            &type, &format, &count, &after, &data);
    std::optional<std::vector<unsigned long>> items;
    if (status == 0 && trap.sync() == 0 && type != 0 && format == 32 && data) {
        const auto* longs = reinterpret_cast<const long*>(data);
        items.emplace();
        // Where long has 64 bits, Xlib sign-extends the items, so the mask cuts each back to 32
        // bits: -1 becomes 0xffffffff.
        for (unsigned long i = 0; i < count; ++i) items->push_back((unsigned long)(longs[i]) & 0xffffffffUL);
    }
    if (data) XFree(data);
    return items;
}

bool X11Connection::writeCtm(Xid output, const std::vector<unsigned long>& items)
{
    if (!isAlive() || items.size() != 18) return false;
    Trap trap(*this);
    const Atom property = XInternAtom(dpy_, "CTM", True);
    if (property == 0) return false;
    long data[18];
    for (int i = 0; i < 18; ++i) data[i] = long(items[std::size_t(i)]);
    // Goes out ahead of the matrix, so that a waiting record is never behind the change it belongs
    // to.
    sendQueuedRecords();
    XRRChangeOutputProperty(dpy_, output, property, XA_INTEGER, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(data), 18);
    return trap.sync() == 0;
}
