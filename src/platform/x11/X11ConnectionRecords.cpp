// Records on the root window: properties of 8-bit items that the server drops when it ends.

#include "X11Connection.h"
#include "X11ConnectionTrap.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {
// XGetWindowProperty() counts its length in units of 4 bytes: 262144 of them make 1 MiB.
constexpr long maxRecordLongs = (1 << 20) / 4;
}

std::optional<QByteArray> X11Connection::rootRecord(const QString& name)
{
    if (!isAlive()) return std::nullopt;
    Trap trap(*this);
    // True looks the name up without creating it, so asking for an unknown record leaves no new
    // atom on the server.
    const Atom property = XInternAtom(dpy_, name.toLatin1().constData(), True);
    if (property == 0) return std::nullopt;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(dpy_, root_, property, 0, maxRecordLongs, False, XA_CARDINAL, &type,
                                          &format, &count, &after, &data);
    std::optional<QByteArray> bytes;
    // Bytes left over mean the record is longer than the limit; it is then rejected whole, not
    // returned cut off.
    if (status == 0 && trap.sync() == 0 && type == XA_CARDINAL && format == 8 && after == 0)
        bytes = QByteArray(reinterpret_cast<const char*>(data), qsizetype(count));
    if (data) XFree(data);
    return bytes;
}

bool X11Connection::setRootRecord(const QString& name, const QByteArray& bytes)
{
    if (!isAlive()) return false;
    Trap trap(*this);
    // Drops an older queued value, which would otherwise be sent later and overwrite this one.
    queuedRecords_.erase(name);
    const Atom property = atom(name.toLatin1().constData());
    if (property == 0) return false;
    if (bytes.isEmpty()) XDeleteProperty(dpy_, root_, property);
    else
        XChangeProperty(dpy_, root_, property, XA_CARDINAL, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(bytes.constData()), int(bytes.size()));
    return trap.sync() == 0;
}

// Sends nothing itself. Queuing a name three times before the next sendQueuedRecords() costs one
// request, with the last bytes.
void X11Connection::queueRootRecord(const QString& name, QByteArray bytes)
{
    QueuedRecord& record = queuedRecords_[name];
    record.bytes = std::move(bytes);
    record.waiting = true;
}

// Has neither an isAlive() check nor a Trap, so the caller must provide both, as writeGamma()
// does.
void X11Connection::sendQueuedRecords()
{
    for (auto& [name, record] : queuedRecords_) {
        if (!record.waiting) continue;
        if (record.atom == 0) record.atom = atom(name.toLatin1().constData());
        if (record.atom != 0)
            XChangeProperty(dpy_, root_, record.atom, XA_CARDINAL, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(record.bytes.constData()), int(record.bytes.size()));
        // The entry stays for its atom, which saves the lookup next time; only the bytes are
        // released.
        record.bytes = QByteArray();
        record.waiting = false;
    }
}
