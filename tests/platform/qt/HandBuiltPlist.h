/*
 * Assembles a binary property list from finished objects, so that tests can make references and
 * contents an encoder would refuse. The other functions make single objects, which handBuilt joins
 * in order, and a reference is simply an index into that list. Nothing is checked: a wrong index
 * goes into the file as it is.
 */
#pragma once

// Binary property lists built by hand, for shapes no encoder writes: 4-byte offsets and
// references; each object is given as its bytes.

#include <QByteArray>
#include <QString>
#include <QtEndian>
#include <bit>
#include <initializer_list>
#include <vector>

inline QByteArray handBuilt(const std::vector<QByteArray>& objects)
{
    QByteArray out("bplist00");
    std::vector<quint32> offsets;
    for (const QByteArray& o : objects) {
        offsets.push_back(quint32(out.size()));
        out += o;
    }
    const quint64 table = quint64(out.size());
    for (quint32 o : offsets) {
        const quint32 be = qToBigEndian(o);
        out.append(reinterpret_cast<const char*>(&be), 4);
    }
    // The trailer is 32 bytes: 6 zeros, the two widths of 4, then the object count, the root's
    // index 0 and the table's position, 8 bytes each.
    out += QByteArray(6, '\0');
    out += char(4);
    out += char(4);
    for (quint64 v : {quint64(objects.size()), quint64(0), table}) {
        const quint64 be = qToBigEndian(v);
        out.append(reinterpret_cast<const char*>(&be), 8);
    }
    return out;
}

inline QByteArray arrayOf(std::initializer_list<quint32> refs)
{
    // The count shares a byte with the type, so at most 14 references fit.
    QByteArray o(1, char(0xA0 | refs.size()));
    for (quint32 r : refs) {
        const quint32 be = qToBigEndian(r);
        o.append(reinterpret_cast<const char*>(&be), 4);
    }
    return o;
}

inline QByteArray dictOf(std::initializer_list<quint32> keys, std::initializer_list<quint32> values)
{
    // Only the keys are counted, so values must be equally many.
    QByteArray o(1, char(0xD0 | keys.size()));
    for (auto list : {keys, values})
        for (quint32 r : list) {
            const quint32 be = qToBigEndian(r);
            o.append(reinterpret_cast<const char*>(&be), 4);
        }
    return o;
}

inline QByteArray utf16(const QString& text)
{
    QByteArray o(1, char(0x60 | text.size()));
    for (const QChar c : text) {
        o += char(c.unicode() >> 8);
        o += char(c.unicode() & 0xFF);
    }
    return o;
}

inline QByteArray dateObject(double v)
{
    QByteArray o(1, char(0x33));
    const quint64 be = qToBigEndian(std::bit_cast<quint64>(v));
    o.append(reinterpret_cast<const char*>(&be), 8);
    return o;
}

