// Perceived lengths of look names: texts of plain characters are counted by units, every
// other text by its grapheme clusters; both must count as the boundary finder does.

#include "looks/Graphemes.h"

#include <gtest/gtest.h>

#include <QTextBoundaryFinder>
#include <random>

namespace {

int clusters(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() != -1) ++count;
    return count;
}

TEST(Graphemes, PerceivedLengthCountsClustersOfEveryKindOfText)
{
    const struct {
        QString text;
        int length;
    } cases[] = {
        {QString(), 0},
        {QStringLiteral("프리셋 12"), 6},
        {QStringLiteral("~ 힣가 ~"), 6},
        {QStringLiteral("가\u11A8"), 1},          // a syllable and a trailing jamo
        {QStringLiteral("\u1100가"), 1},          // a leading jamo and a syllable
        {QStringLiteral("e\u0301x"), 2},          // a combining mark
        {QStringLiteral("a\r\nb"), 3},            // CR LF counts once
        {QStringLiteral("a\tb"), 3},
        {QStringLiteral("👍🏽!"), 2},              // a modifier
        {QStringLiteral("🇰🇷🇯🇵"), 2},             // two flags
        {QStringLiteral("a\u200Db"), 2},          // a joiner extends the character before it
        {QStringLiteral("é\u00A0ü"), 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(perceivedLength(c.text), c.length);
        EXPECT_EQ(perceivedLength(c.text), clusters(c.text));
    }

    // Plain characters mixed with every kind that joins or stands next to them.
    const char16_t alphabet[] = {u'a', u' ', u'~', 0xAC00, 0xD7A3, 0xD7A4, 0xABFF, 0x1100, 0x1161, 0x11A8,
                                 0x0301, 0x200D, u'\r', u'\n', 0xFE0F, 0xD83D, 0xDE00, 0x0E33};
    std::mt19937 random(19);
    for (int i = 0; i < 3000; ++i) {
        QString text;
        for (int n = int(random() % 8); n > 0; --n) text += QChar(alphabet[random() % std::size(alphabet)]);
        ASSERT_EQ(perceivedLength(text), clusters(text)) << text.toStdString();
    }
}

} // namespace
