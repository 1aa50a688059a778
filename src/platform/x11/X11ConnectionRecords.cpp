// Records on the root window: properties of 8-bit items that the server drops when it ends.

#include "X11Connection.h"
#include "X11ConnectionTrap.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {
constexpr long maxRecordLongs = (1 << 20) / 4;
}

std::optional<QByteArray> X11Connection::rootRecord(const QString& name)
{
    if (!isAlive()) return std::nullopt;
    Trap trap(*this);
    const Atom property = XInternAtom(dpy_, name.toLatin1().constData(), True);
    if (property == 0) return std::nullopt;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(dpy_, root_, property, 0, maxRecordLongs, False, XA_CARDINAL, &type,
                                          &format, &count, &after, &data);
    std::optional<QByteArray> bytes;
    if (status == 0 && trap.sync() == 0 && type == XA_CARDINAL && format == 8 && after == 0)
        bytes = QByteArray(reinterpret_cast<const char*>(data), qsizetype(count));
    if (data) XFree(data);
    return bytes;
}

bool X11Connection::setRootRecord(const QString& name, const QByteArray& bytes)
{
    if (!isAlive()) return false;
    Trap trap(*this);
    queuedRecords_.erase(name);
    const Atom property = recordAtom(name);
    if (property == 0) return false;
    if (bytes.isEmpty()) XDeleteProperty(dpy_, root_, property);
    else
        XChangeProperty(dpy_, root_, property, XA_CARDINAL, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(bytes.constData()), int(bytes.size()));
    return trap.sync() == 0;
}

unsigned long X11Connection::recordAtom(const QString& name)
{
    // Looked up by the record's own name: a drag sends the record at every step, and the
    // name's conversion for the general table would cost more than the lookup.
    const auto it = recordAtoms_.find(name);
    if (it != recordAtoms_.end()) return it->second;
    const unsigned long a = atom(name.toLatin1().constData());
    if (a != 0) recordAtoms_.emplace(name, a);
    return a;
}

void X11Connection::queueRootRecord(const QString& name, QByteArray bytes)
{
    queuedRecords_[name] = std::move(bytes);
    lookServesQueued_ = isAlive() && emptyLookAt_ == NextRequest(dpy_);
}

void X11Connection::sendQueuedRecords()
{
    for (const auto& [name, bytes] : queuedRecords_) {
        const Atom property = recordAtom(name);
        if (property == 0) continue;
        XChangeProperty(dpy_, root_, property, XA_CARDINAL, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(bytes.constData()), int(bytes.size()));
    }
    queuedRecords_.clear();
}
