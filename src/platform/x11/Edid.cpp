#include "Edid.h"

namespace {

// The text of a display descriptor: up to 13 characters, ended by a line feed, padded with
// spaces.
QString descriptorText(const unsigned char* d)
{
    QByteArray text(reinterpret_cast<const char*>(d + 5), 13);
    const int end = text.indexOf('\n');
    if (end >= 0) text.truncate(end);
    return QString::fromLatin1(text).trimmed();
}

}

std::optional<Edid> Edid::parse(const QByteArray& bytes)
{
    static const unsigned char header[8] = {0x00, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x00};
    if (bytes.size() < 128) return std::nullopt;
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData());
    for (int i = 0; i < 8; ++i)
        if (b[i] != header[i]) return std::nullopt;
    unsigned sum = 0;
    for (int i = 0; i < 128; ++i) sum += b[i];
    if (sum % 256 != 0) return std::nullopt;

    Edid e;
    // Three letters of five bits each, 1 = 'A', big-endian.
    const unsigned id = (unsigned(b[8]) << 8) | b[9];
    for (int shift : {10, 5, 0}) {
        const unsigned letter = (id >> shift) & 0x1f;
        if (letter < 1 || letter > 26) return std::nullopt;
        e.vendor += QChar(char('A' + letter - 1));
    }
    e.product = quint16(b[10] | (b[11] << 8));
    e.serial = quint32(b[12]) | (quint32(b[13]) << 8) | (quint32(b[14]) << 16) | (quint32(b[15]) << 24);
    for (int offset = 54; offset + 18 <= 126; offset += 18) {
        const unsigned char* d = b + offset;
        if (d[0] != 0 || d[1] != 0) continue; // a timing, not a descriptor
        if (d[3] == 0xfc) e.monitorName = descriptorText(d);
        else if (d[3] == 0xff) e.serialText = descriptorText(d);
    }
    return e;
}
