#include "platform/qt/PropertyList.h"

#include <QTimeZone>
#include <QtEndian>
#include <bit>
#include <cmath>
#include <limits>
#include <gtest/gtest.h>

namespace {

using Array = PlistValue::Array;
using Dictionary = PlistValue::Dictionary;

QDateTime utc(int y, int mo, int d, int h, int mi, int s, int ms)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), QTimeZone::utc());
}

struct Sample {
    const char* what;
    PlistValue value;
};

std::vector<Sample> samples()
{
    const double nanWithPayload = std::bit_cast<double>(quint64(0x7ff8000000012345));
    return {
        {"true", true},
        {"false", false},
        {"zero", 0},
        {"negative", -1},
        {"int64 min", std::numeric_limits<qint64>::min()},
        {"int64 max", std::numeric_limits<qint64>::max()},
        {"uint32 max", std::numeric_limits<quint32>::max()},
        {"0.1", 0.1},
        {"1e-300", 1e-300},
        {"-0.0", -0.0},
        {"1.0 stays a real", 1.0},
        {"1/3", 1.0 / 3.0},
        {"max double", std::numeric_limits<double>::max()},
        {"lowest double", std::numeric_limits<double>::lowest()},
        {"denormal", std::numeric_limits<double>::denorm_min()},
        {"minus infinity", -std::numeric_limits<double>::infinity()},
        {"nan payload", nanWithPayload},
        {"empty text", QString()},
        {"ascii", "resumeLast"},
        {"korean", QString::fromUtf8("화면에 적용됨")},
        {"beyond the BMP", QString::fromUtf8("채도 😀 é\u0301")},
        {"data with NULs", QByteArray("\0a\0\xff\0", 5)},
        {"empty data", QByteArray()},
        {"date with milliseconds", utc(2024, 2, 29, 13, 5, 7, 123)},
        {"date before 2001", utc(1999, 12, 31, 23, 59, 58, 250)},
        {"empty array", Array{}},
        {"empty dictionary", Dictionary{}},
        {"nested", Dictionary{{QString::fromUtf8("토큰"), Array{1, 2.5, "x", Array{Dictionary{{"k", false}}}}},
                              {"data", QByteArray("\0", 1)}}},
    };
}

TEST(PropertyList, BinaryRoundTripKeepsTypesAndBits)
{
    Dictionary all;
    for (const Sample& s : samples()) {
        SCOPED_TRACE(s.what);
        const auto bytes = PropertyList::encodeBinary(s.value);
        ASSERT_TRUE(bytes.has_value());
        EXPECT_TRUE(bytes->startsWith("bplist00"));
        const auto back = PropertyList::decode(*bytes);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->type(), s.value.type());
        EXPECT_TRUE(*back == s.value); // reals compare bit for bit
        all.emplace(QString::fromLatin1(s.what), s.value);
    }
    // Everything at once, as the root dictionary a defaults file holds.
    const auto back = PropertyList::decode(PropertyList::encodeBinary(PlistValue(all)).value_or(QByteArray()));
    ASSERT_TRUE(back.has_value());
    EXPECT_TRUE(*back == PlistValue(all));
    EXPECT_TRUE(std::signbit((*back)["-0.0"].toReal()));
}

TEST(PropertyList, RefusesWhatItCannotWriteFaithfully)
{
    PlistValue deep = 1;
    for (int i = 0; i < 600; ++i)
        deep = Array{deep};
    const std::vector<Sample> refused = {
        {"invalid", PlistValue()},
        {"invalid in an array", Array{1, PlistValue()}},
        {"invalid in a dictionary", Dictionary{{"a", Dictionary{{"b", PlistValue()}}}}},
        {"text with NUL", QString(QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b"))},
        {"key with NUL", Dictionary{{QString(QStringLiteral("a") + QChar(u'\0')), 1}}},
        {"lone surrogate", QString(QChar(0xD800))},
        {"invalid date", QDateTime()},
        {"date beyond 32-bit seconds", utc(2100, 1, 1, 0, 0, 0, 0)},
        {"nesting too deep", deep},
    };
    for (const Sample& s : refused) {
        SCOPED_TRACE(s.what);
        EXPECT_FALSE(PropertyList::encodeBinary(s.value).has_value());
    }
}

TEST(PropertyList, DecodesXml)
{
    const QByteArray xml = QString::fromUtf8(R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict>
  <key>n</key><integer>-5</integer>
  <key>r</key><real>0.1</real>
  <key>s</key><string>화면에 적용됨</string>
  <key>b</key><true/>
  <key>d</key><data>AGEA</data>
  <key>t</key><date>2024-02-29T13:05:07Z</date>
  <key>a</key><array><integer>1</integer><array/></array>
</dict></plist>)").toUtf8();
    const PlistValue expected = Dictionary{
        {"n", -5}, {"r", 0.1}, {"s", QString::fromUtf8("화면에 적용됨")}, {"b", true},
        {"d", QByteArray("\0a\0", 3)}, {"t", utc(2024, 2, 29, 13, 5, 7, 0)}, {"a", Array{1, Array{}}}};
    const auto decoded = PropertyList::decode(xml);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_TRUE(*decoded == expected);
}

// A binary property list built by hand, for shapes no encoder writes: 4-byte offsets and
// references; each object is given as its bytes.
QByteArray handBuilt(const std::vector<QByteArray>& objects)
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
    out += QByteArray(6, '\0');
    out += char(4);
    out += char(4);
    for (quint64 v : {quint64(objects.size()), quint64(0), table}) {
        const quint64 be = qToBigEndian(v);
        out.append(reinterpret_cast<const char*>(&be), 8);
    }
    return out;
}

QByteArray arrayOf(std::initializer_list<quint32> refs)
{
    QByteArray o(1, char(0xA0 | refs.size()));
    for (quint32 r : refs) {
        const quint32 be = qToBigEndian(r);
        o.append(reinterpret_cast<const char*>(&be), 4);
    }
    return o;
}

TEST(PropertyList, GarbageAndHostileShapesDecodeToNothing)
{
    const QByteArray valid = PropertyList::encodeBinary(samples().back().value).value();

    std::vector<QByteArray> chain; // 100000 arrays, each holding the next
    for (quint32 i = 1; i < 100000; ++i)
        chain.push_back(arrayOf({i}));
    chain.push_back(arrayOf({}));
    std::vector<QByteArray> doubling; // 2^40 leaves from 41 objects
    for (quint32 i = 1; i <= 40; ++i)
        doubling.push_back(arrayOf({i, i}));
    doubling.push_back(arrayOf({}));
    const QByteArray deepXml = "<plist>" + QByteArray("<array>").repeated(1000000)
        + QByteArray("</array>").repeated(1000000) + "</plist>";

    const std::vector<std::pair<const char*, QByteArray>> garbage = {
        {"empty", QByteArray()},
        {"text", "garbage!"},
        {"magic only", "bplist00"},
        {"magic and noise", QByteArray("bplist00") + QByteArray(64, '\xff')},
        {"truncated", valid.left(valid.size() - 1)},
        {"broken xml", "<plist><dict><key>a</key>"},
        {"self-reference", handBuilt({arrayOf({0})})},
        {"cycle of two", handBuilt({arrayOf({1}), arrayOf({0})})},
        {"reference past the end", handBuilt({arrayOf({7})})},
        {"100000 levels", handBuilt(chain)},
        {"exponential sharing", handBuilt(doubling)},
        {"1000000 xml levels", deepXml},
    };
    for (const auto& [what, bytes] : garbage) {
        SCOPED_TRACE(what);
        EXPECT_FALSE(PropertyList::decode(bytes).has_value());
    }

    // Every single damaged byte of a real encoding: no crash, and whatever still decodes is a
    // value that can be written again.
    for (qsizetype i = 0; i < valid.size(); ++i) {
        for (const char flip : {'\x01', '\x80', '\xff'}) {
            QByteArray damaged = valid;
            damaged[i] = char(damaged[i] ^ flip);
            if (const auto v = PropertyList::decode(damaged)) {
                EXPECT_TRUE(PropertyList::encodeBinary(*v).has_value()) << "byte " << i;
            }
        }
    }
}

TEST(PropertyList, LargeSoundListsStillDecode)
{
    // The longest curve table a stored adjustment may hold, and nesting well inside the limit.
    Array table;
    for (int i = 0; i < 65536; ++i)
        table.push_back(double(i) / 65535.0);
    PlistValue nested = QString::fromUtf8("바닥");
    for (int i = 0; i < 200; ++i)
        nested = Dictionary{{"n", nested}};
    const PlistValue value = Dictionary{{"table", table}, {"nested", nested}};
    const auto bytes = PropertyList::encodeBinary(value);
    ASSERT_TRUE(bytes.has_value());
    const auto back = PropertyList::decode(*bytes);
    ASSERT_TRUE(back.has_value());
    EXPECT_TRUE(*back == value);
}

TEST(PlistValue, ReadsAreTypedExactly)
{
    const PlistValue integer = 3;
    const PlistValue real = 3.0;
    const PlistValue text = "3";
    EXPECT_FALSE(integer == real);
    EXPECT_EQ(integer.toReal(), 3.0); // integers convert to reals
    EXPECT_EQ(real.toInteger(), 0);   // reals do not convert to integers
    EXPECT_FALSE(text.toBool());
    EXPECT_TRUE(text.toData().isEmpty());
    EXPECT_FALSE(PlistValue(1).toBool());
    EXPECT_FALSE(PlistValue(0.0) == PlistValue(-0.0));
    const PlistValue dict = Dictionary{{"a", true}};
    EXPECT_TRUE(dict["a"].toBool());
    EXPECT_FALSE(dict["b"].isValid());
    EXPECT_FALSE(text["a"].isValid());
}

} // namespace
