#pragma once

// A made-up EDID base block for tests: manufacturer "DEL", product 0x4123, the given serial
// number, monitor name "U2720Q" and serial text "CN0ABC123"; the checksum makes the bytes
// sum to 0.

#include <QByteArray>

inline QByteArray edidBlock(quint32 serial = 0x01020304)
{
    QByteArray b(128, '\0');
    const unsigned char header[8] = {0x00, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x00};
    for (int i = 0; i < 8; ++i) b[i] = char(header[i]);
    const unsigned id = (('D' - 'A' + 1) << 10) | (('E' - 'A' + 1) << 5) | ('L' - 'A' + 1);
    b[8] = char(id >> 8);
    b[9] = char(id & 0xff);
    b[10] = char(0x23);
    b[11] = char(0x41);
    for (int i = 0; i < 4; ++i) b[12 + i] = char((serial >> (8 * i)) & 0xff);
    auto descriptor = [&b](int offset, unsigned char tag, const char* text) {
        b[offset + 3] = char(tag);
        QByteArray t(text);
        t += '\n';
        while (t.size() < 13) t += ' ';
        for (int i = 0; i < 13; ++i) b[offset + 5 + i] = t[i];
    };
    descriptor(54, 0xfc, "U2720Q");
    descriptor(72, 0xff, "CN0ABC123");
    b[90] = char(0x01); // a detailed timing (non-zero pixel clock), not a descriptor
    unsigned sum = 0;
    for (int i = 0; i < 127; ++i) sum += quint8(b[i]);
    b[127] = char((256 - sum % 256) % 256);
    return b;
}
