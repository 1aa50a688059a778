// The looks byte for byte: a fixed list must give the very bytes earlier versions stored
// in the book and wrote to export files, so files and stores written by one version read
// the same in another, and each must read back to the list.

#include "core/Tables.h"
#include "looks/LookBook.h"
#include "looks/PresetFile.h"

#include "FixedLooks.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <bit>
#include <cmath>
#include <random>
#include <QTimeZone>
#include <QUuid>

namespace {

using fixed::fixedLooks;

// Lowercase hex, as the expected digests below are written.
std::string sha256(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString();
}

TEST(LookBytes, FixedLooksGiveTheBytesEarlierVersionsWrote)
{
    // The digests hold only while fixedLooks() returns exactly the same looks, ids included; a
    // change there changes all three rows.
    const std::vector<Look> looks = fixedLooks();
    const std::optional<QByteArray> book = Look::encodeList(looks);
    const std::optional<QByteArray> exported = PresetFile{1, looks}.encode();
    const std::optional<QByteArray> compact = PresetFile{1, looks}.encode(false);
    // Encoding yields nothing on failure, so this has to stop the test before the values are
    // dereferenced below.
    ASSERT_TRUE(book && exported && compact);
    // The compact export is the book's array inside an object: {"presets": adds 11 bytes and
    // ,"version":1} adds 13, which takes 1612 to 1636.
    const struct {
        const char* name;
        QByteArray bytes;
        std::string sha256;
        qsizetype size;
    } cases[] = {
        {"book", *book, "c6a59c15f5fab578616dc82c8afedd7ab4e90795ad04da052780e0eab2fc5ba7", 1612},
        {"export", *exported, "a631c7e37ae591241a5a4e73de28391a7d62585676aacb366918975af300db2e", 5981},
        {"compact", *compact, "7efa48267418f68ffd10635cfa893c7431841bfcb95d3285eb946ccae5e078c5", 1636},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The size is checked beside the digest because it tells how far the output moved, while a
        // digest only tells that it differs.
        EXPECT_EQ(c.bytes.size(), c.size);
        EXPECT_EQ(sha256(c.bytes), c.sha256);
    }

    const std::optional<std::vector<Look>> fromBook = Look::decodeList(*book);
    ASSERT_TRUE(fromBook);
    EXPECT_EQ(*fromBook, looks);
    for (const QByteArray& file : {*exported, *compact}) {
        const std::optional<PresetFile> back = PresetFile::decode(file);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->presets, looks);
    }
}

// Random looks written directly against the same looks through Qt's document writer:
// numbers of every magnitude and bit pattern, texts of any UTF-16 units (controls, lone
// surrogates, pairs), empty and full part lists and workspaces.
TEST(LookBytes, DirectWritingMatchesQtsDocumentWriter)
{
    // The fixed seed repeats the same looks on every run, so a failure can be reproduced. Adding
    // or reordering draws changes everything generated after them.
    std::mt19937_64 random(20261227);
    const auto number = [&random]() {
        switch (random() % 5) {
        // Any 64 random bits read as a double, which also reaches subnormals and negative zero.
        // NaN and infinity are drawn again because they cannot be encoded.
        case 0: {
            double d;
            do d = std::bit_cast<double>(quint64(random())); while (!std::isfinite(d));
            return d;
        }
        // Whole numbers from -2^54 to 2^54 - 1, going past 2^53, where a double can no longer hold
        // every integer.
        case 1: return double(qint64(random() % (quint64(1) << 55)) - (qint64(1) << 54));
        // Decimal fractions with up to 11 places, for example 1234 / 10^2 = 12.34, where the
        // shortest digits matter.
        case 2: return double(qint64(random() % 2000001) - 1000000) / std::pow(10.0, double(random() % 12));
        // Powers of two from 2^-100 to 2^99 with either sign.
        case 3: return std::ldexp(1.0, int(random() % 200) - 100) * (random() % 2 ? 1 : -1);
        default: return std::pow(10.0, double(int(random() % 60) - 30));
        }
    };
    const auto text = [&random]() {
        QString s;
        const int n = int(random() % 12);
        for (int i = 0; i < n; ++i) {
            switch (random() % 4) {
            case 0: s += QChar(char16_t(random() % 0x80)); break;
            // The range 0xD800 to 0xDFFF holds only surrogates, so most of these stand alone or in
            // the wrong order and test how broken UTF-16 is written.
            case 1: s += QChar(char16_t(0xD800 + random() % 0x800)); break;
            case 2: s += QStringLiteral("모니터😀"); break;
            default: s += QChar(char16_t(random() % 0x10000)); break;
            }
        }
        return s;
    };
    const auto vector = [&]() {
        std::vector<double> v(random() % 18);
        for (double& x : v) x = number();
        return v;
    };
    std::vector<Look> looks;
    for (int i = 0; i < 300; ++i) {
        Look look{QUuid::createUuid(), text(), vector(), number(), std::nullopt, std::nullopt, std::nullopt};
        if (random() % 2) {
            // The list may have no entries. An empty part list is not the same as no part list,
            // and both must be written as Qt writes them.
            std::vector<ProfilePart> parts(random() % 3);
            for (ProfilePart& part : parts) part = ProfilePart{text(), text(), vector(), number()};
            look.parts = parts;
        }
        if (random() % 3 == 0) {
            Workspace w;
            // The countdown number goes into each key, so two displays of one workspace cannot
            // collide even when the random texts are equal.
            for (int d = int(random() % 3); d > 0; --d)
                w.displays[QStringLiteral("T%1").arg(d) + text()] = {text(), text(), qint64(random() % 200001) - 100000, qint64(random())};
            w.modes = random() % 2;
            w.divider = random() % 2;
            if (random() % 2) w.host = text();
            if (random() % 2) w.percent = qint64(random() % 100);
            look.workspace = w;
        }
        looks.push_back(std::move(look));
    }
    QJsonArray list;
    // The looks hold only finite numbers, so toJson() must give a value here.
    for (const Look& look : looks) list.append(*look.toJson());
    // QJsonObject keeps its keys sorted, so the direct writer has to put out its keys in the same
    // order to match.
    const QJsonObject file{{"presets", list}, {"version", 1}};
    EXPECT_EQ(*Look::encodeList(looks), QJsonDocument(list).toJson(QJsonDocument::Compact));
    const PresetFile exported{1, looks};
    EXPECT_EQ(*exported.encode(), QJsonDocument(file).toJson(QJsonDocument::Indented));
    EXPECT_EQ(*exported.encode(false), QJsonDocument(file).toJson(QJsonDocument::Compact));
    // One number at a time, so a difference names its number.
    for (int i = 0; i < 20000; ++i) {
        const double d = number();
        Look look{QUuid(), QString(), {d}, 1, std::nullopt, std::nullopt, std::nullopt};
        // An assertion, so the loop stops at the first difference; 17 significant digits identify
        // the double exactly.
        ASSERT_EQ(*Look::encodeList({look}), QJsonDocument(QJsonArray{*look.toJson()}).toJson(QJsonDocument::Compact))
            << QByteArray::number(d, 'g', 17).toStdString();
    }
    // Not finite: nothing to write.
    EXPECT_FALSE(Look::encodeList({Look{QUuid(), QString(), {std::nan("")}, 1, std::nullopt, std::nullopt, std::nullopt}}));
    // Here the infinity is the saturation, not an element of the values, so both places a number
    // can sit are covered.
    const PresetFile infinite{1, {Look{QUuid(), QString(), neutral, HUGE_VAL, std::nullopt, std::nullopt, std::nullopt}}};
    EXPECT_FALSE(infinite.encode());
}

} // namespace
