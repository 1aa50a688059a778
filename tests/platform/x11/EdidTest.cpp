// EDID identity: the parts a display token is made of, and blocks that are not EDID.

#include "EdidBlock.h"
#include "platform/x11/Edid.h"

#include <gtest/gtest.h>

TEST(Edid, ReadsTheIdentityOfABaseBlock)
{
    const std::optional<Edid> e = Edid::parse(edidBlock());
    ASSERT_TRUE(e);
    EXPECT_EQ(e->vendor, QStringLiteral("DEL"));
    EXPECT_EQ(e->product, 0x4123);
    EXPECT_EQ(e->serial, 0x01020304u);
    EXPECT_EQ(e->monitorName, QStringLiteral("U2720Q"));
    EXPECT_EQ(e->serialText, QStringLiteral("CN0ABC123"));

    // Extension blocks after the first do not matter.
    EXPECT_TRUE(Edid::parse(edidBlock() + QByteArray(128, '\x02')));
}

TEST(Edid, RefusesBlocksThatAreNotEdid)
{
    QByteArray badHeader = edidBlock();
    badHeader[1] = 0;
    QByteArray badSum = edidBlock();
    badSum[20] = char(badSum[20] + 1);
    const QByteArray cases[] = {QByteArray(), edidBlock().left(127), badHeader, badSum};
    for (const QByteArray& c : cases) EXPECT_FALSE(Edid::parse(c));
}
