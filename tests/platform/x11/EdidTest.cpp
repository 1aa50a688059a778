// EDID identity: the parts a display token is made of, and blocks that are not EDID.

#include "platform/x11/Edid.h"

#include <gtest/gtest.h>

namespace {

// A 128-byte base block for manufacturer "DEL", product 0x4123, serial 0x01020304, with a
// monitor-name and a serial-text descriptor; the checksum makes the bytes sum to 0.
QByteArray block()
{
    QByteArray b(128, '\0');
    const unsigned char header[8] = {0x00, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x00};
    for (int i = 0; i < 8; ++i) b[i] = char(header[i]);
    const unsigned id = (('D' - 'A' + 1) << 10) | (('E' - 'A' + 1) << 5) | ('L' - 'A' + 1);
    b[8] = char(id >> 8);
    b[9] = char(id & 0xff);
    b[10] = char(0x23);
    b[11] = char(0x41);
    b[12] = 4;
    b[13] = 3;
    b[14] = 2;
    b[15] = 1;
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

}

TEST(Edid, ReadsTheIdentityOfABaseBlock)
{
    const std::optional<Edid> e = Edid::parse(block());
    ASSERT_TRUE(e);
    EXPECT_EQ(e->vendor, QStringLiteral("DEL"));
    EXPECT_EQ(e->product, 0x4123);
    EXPECT_EQ(e->serial, 0x01020304u);
    EXPECT_EQ(e->monitorName, QStringLiteral("U2720Q"));
    EXPECT_EQ(e->serialText, QStringLiteral("CN0ABC123"));

    // Extension blocks after the first do not matter.
    EXPECT_TRUE(Edid::parse(block() + QByteArray(128, '\x02')));
}

TEST(Edid, RefusesBlocksThatAreNotEdid)
{
    QByteArray badHeader = block();
    badHeader[1] = 0;
    QByteArray badSum = block();
    badSum[20] = char(badSum[20] + 1);
    const QByteArray cases[] = {QByteArray(), block().left(127), badHeader, badSum};
    for (const QByteArray& c : cases) EXPECT_FALSE(Edid::parse(c));
}
