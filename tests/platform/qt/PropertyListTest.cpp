/*
 * Checks reading and writing property lists from both sides: values pass through encodeBinary and
 * decode and must come back equal in type and bits, while invalid, damaged, cyclic or oversized
 * input must give an empty optional. samples() supplies the round trip, and its last entry is also
 * the encoding that gets damaged byte by byte. Files of a chosen layout come from handBuilt, where
 * object 0 is the root and containers name their parts by index. Later tests hold encoder and
 * decoder to the same limits and compare reading through BinaryView with the decoded value.
 */
#include "platform/qt/PropertyList.h"

#include "HandBuiltPlist.h"
#include "platform/qt/PlistNode.h"

#include <QTemporaryFile>
#include <QTimeZone>
#include <QtEndian>
#include <bit>
#include <cmath>
#include <limits>
#include <string_view>
#include <unistd.h>
#include <gtest/gtest.h>

namespace {

using Array = PlistValue::Array;
using Dictionary = PlistValue::Dictionary;

// The zone is fixed to UTC so that the expected instants do not shift with the time zone of the
// machine running the tests.
QDateTime utc(int y, int mo, int d, int h, int mi, int s, int ms)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), QTimeZone::utc());
}

struct Sample {
    // Names the sample in failure traces and is also its key in the combined dictionary of the
    // round trip, so two samples with one name would leave only one of them there.
    const char* what;
    PlistValue value;
};

// The nested entry has to stay last: GarbageAndHostileShapesDecodeToNothing takes samples().back()
// as its valid file, and needs one with containers, text, numbers and data in it to damage.
std::vector<Sample> samples()
{
    // A quiet NaN with extra low bits set. An ordinary comparison says a NaN differs even from
    // itself, so this sample passes only if equality looks at the bits and the payload survives
    // the file.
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
        // Compared apart from the value so that a real that came back as an integer, 1.0 as 1 for
        // instance, is reported as a change of type.
        EXPECT_EQ(back->type(), s.value.type());
        EXPECT_TRUE(*back == s.value); // reals compare bit for bit
        all.emplace(QString::fromLatin1(s.what), s.value);
    }
    // Everything at once, as the root dictionary a defaults file holds.
    const auto back = PropertyList::decode(PropertyList::encodeBinary(PlistValue(all)).value_or(QByteArray()));
    // A failed encoding arrives here as empty bytes, which decode refuses, so it shows up as a
    // missing value and not as an exception.
    ASSERT_TRUE(back.has_value());
    EXPECT_TRUE(*back == PlistValue(all));
    // As doubles, -0.0 and 0.0 compare equal; the sign bit is what tells whether the minus came
    // through.
    EXPECT_TRUE(std::signbit((*back)["-0.0"].toReal()));
}

TEST(PropertyList, RefusesWhatItCannotWriteFaithfully)
{
    // Wraps an integer in 600 arrays. The nesting limit lies somewhere between this and the 200
    // nested dictionaries that LargeSoundListsStillDecode expects to pass.
    PlistValue deep = 1;
    for (int i = 0; i < 600; ++i)
        deep = Array{deep};
    // One bad part refuses the whole tree, however deep it sits: the encoder may not drop the
    // entry or write a substitute for it. A lone surrogate is half of a UTF-16 pair and stands for
    // no character.
    const std::vector<Sample> refused = {
        {"invalid", PlistValue()},
        {"invalid in an array", Array{1, PlistValue()}},
        {"invalid in a dictionary", Dictionary{{"a", Dictionary{{"b", PlistValue()}}}}},
        {"text with NUL", QString(QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b"))},
        {"key with NUL", Dictionary{{QString(QStringLiteral("a") + QChar(u'\0')), 1}}},
        {"lone surrogate", QString(QChar(0xD800))},
        {"invalid date", QDateTime()},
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
    // The base64 text AGEA is the values 0, 6, 4, 0 of six bits each, which regroup into the three
    // bytes 00 61 00: the letter a between two NULs. The date in the text has no fraction, hence 0
    // milliseconds.
    const PlistValue expected = Dictionary{
        {"n", -5}, {"r", 0.1}, {"s", QString::fromUtf8("화면에 적용됨")}, {"b", true},
        {"d", QByteArray("\0a\0", 3)}, {"t", utc(2024, 2, 29, 13, 5, 7, 0)}, {"a", Array{1, Array{}}}};
    const auto decoded = PropertyList::decode(xml);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_TRUE(*decoded == expected);
}

TEST(PropertyList, GarbageAndHostileShapesDecodeToNothing)
{
    const QByteArray valid = PropertyList::encodeBinary(samples().back().value).value();

    std::vector<QByteArray> chain; // 100000 arrays, each holding the next
    // Object i - 1 refers to object i, so the loop makes 99999 links and the empty array after it
    // closes the chain at index 99999. A decoder that calls itself once per level without a limit
    // could exhaust the stack here.
    for (quint32 i = 1; i < 100000; ++i)
        chain.push_back(arrayOf({i}));
    chain.push_back(arrayOf({}));
    std::vector<QByteArray> doubling; // 2^40 leaves from 41 objects
    // Each of the 40 arrays names the next one twice, so the number of paths doubles per level
    // while the file grows by one small object. Visiting every path would never finish in
    // practice.
    for (quint32 i = 1; i <= 40; ++i)
        doubling.push_back(arrayOf({i, i}));
    doubling.push_back(arrayOf({}));
    const QByteArray deepXml = "<plist>" + QByteArray("<array>").repeated(1000000)
        + QByteArray("</array>").repeated(1000000) + "</plist>";

    // In the hand-built entries the numbers are object indices in the order listed. Reference 0 in
    // object 0 is therefore a loop of one, and reference 7 in a file of one object points at
    // nothing.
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
        {"array as a key", handBuilt({dictOf({1}, {2}), arrayOf({}), utf16(QStringLiteral("v"))})},
        {"dictionary as a key", handBuilt({dictOf({1}, {2}), dictOf({}, {}), utf16(QStringLiteral("v"))})},
    };
    for (const auto& [what, bytes] : garbage) {
        SCOPED_TRACE(what);
        EXPECT_FALSE(PropertyList::decode(bytes).has_value());
    }

    // Every single damaged byte of a real encoding: no crash, and whatever still decodes is a
    // value that can be written again.
    for (qsizetype i = 0; i < valid.size(); ++i) {
        // The three masks flip the lowest bit, the highest bit and all bits, so a length, type or
        // index byte is moved by one, moved far, and inverted.
        for (const char flip : {'\x01', '\x80', '\xff'}) {
            QByteArray damaged = valid;
            damaged[i] = char(damaged[i] ^ flip);
            // Damage inside a text or number may well leave a readable file with another value, so
            // decoding is allowed to succeed. The rule is that the decoder never yields a value
            // the encoder would refuse.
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
    // Dividing by 65535 spreads the 65536 entries over 0 to 1 with both ends exact. Most of the
    // values between are not exact in binary, so a loss of precision would show.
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

// A read of the wrong type gives zero, false or something empty instead of an error, and looking
// up a missing key, or a key in something that is no dictionary, gives an invalid value. A caller
// that must tell a stored 0 from a mismatch has to check the type first.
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

TEST(PropertyList, KeysAndTextsWithNulAreRefused)
{
    const QString nulKey = QStringLiteral("a") + QChar(u'\0');
    // The dictionary's key is object 1 and its value object 2, the integer 1 written as the bytes
    // 10 01. Both keys in this test are two characters long, so the two files differ only in the
    // second character.
    const QByteArray file = handBuilt({dictOf({1}, {2}), utf16(nulKey), QByteArray("\x10\x01", 2)});
    EXPECT_LT(file.size(), 80);
    EXPECT_FALSE(PropertyList::decode(file).has_value());
    // The same file with an ordinary key decodes, so the refusal is the NUL's.
    const QByteArray plain = handBuilt({dictOf({1}, {2}), utf16(QStringLiteral("ab")), QByteArray("\x10\x01", 2)});
    const auto v = PropertyList::decode(plain);
    ASSERT_TRUE(v.has_value());
    EXPECT_TRUE(*v == PlistValue(Dictionary{{"ab", 1}}));

    // The XML form has to refuse the same key when the NUL is spelled as a character reference.
    const QByteArray xml = "<plist><dict><key>a&#0;</key><true/></dict></plist>";
    EXPECT_FALSE(PropertyList::decode(xml).has_value());
}

TEST(PropertyList, XmlNestingCountsOnlyRealElements)
{
    // Closing tags hidden in comments, CDATA and processing instructions do not make deep
    // nesting pass: 180000 real levels are refused.
    QByteArray deep = "<plist>";
    // A scan that merely counted tags would see each opening followed by a closing and never get
    // deeper than one level, though no array has really ended.
    for (int i = 0; i < 180000; ++i) deep += "<array><!--</array>-->";
    deep += QByteArray("</array>").repeated(180000) + "</plist>";
    EXPECT_FALSE(PropertyList::decode(deep).has_value());
    QByteArray cdata = "<plist>";
    for (int i = 0; i < 180000; ++i) cdata += "<array><?pi </array>?>";
    EXPECT_FALSE(PropertyList::decode(cdata).has_value());

    // And what sits in them is not a value.
    const QByteArray tricky = "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><!-- <integer>9</integer> -->"
                              "<string><![CDATA[<b>&]]></string><?note <dict>?><integer>3</integer></array></plist>";
    const auto v = PropertyList::decode(tricky);
    ASSERT_TRUE(v.has_value());
    // CDATA inside a string is literal text, so its markup characters are kept, while the 9 in the
    // comment and the dict in the processing instruction leave nothing behind.
    EXPECT_TRUE(*v == PlistValue(Array{"<b>&", 3}));

    // Declared entities could expand a few bytes into gigabytes of text.
    const QByteArray entities = "<?xml version=\"1.0\"?><!DOCTYPE plist [<!ENTITY a \"aaaaaaaaaa\">]>"
                                "<plist><string>&a;&a;</string></plist>";
    // This text would expand to only 20 characters, far below any size limit, so it is the
    // declaration itself that is refused.
    EXPECT_FALSE(PropertyList::decode(entities).has_value());
}

TEST(PropertyList, SharedObjectsCannotExpandBeyondTheLimits)
{
    // 22 arrays that each hold the next one twice: 130 bytes for 4 million values.
    std::vector<QByteArray> doubling;
    for (quint32 i = 1; i <= 22; ++i) doubling.push_back(arrayOf({i, i}));
    doubling.push_back(QByteArray("\x10\x07", 2));
    EXPECT_FALSE(PropertyList::decode(handBuilt(doubling)).has_value());

    // 1 MB of data used 1000 times would be a gigabyte.
    QByteArray blob(1, char(0x4F));
    // The 0x4F before it marks data whose length follows as an integer object, and 0x12 marks an
    // integer of four bytes. The length must then be big-endian, hence the conversion before its
    // raw bytes are appended.
    blob += char(0x12);
    const quint32 len = qToBigEndian(quint32(1 << 20));
    blob.append(reinterpret_cast<const char*>(&len), 4);
    blob += QByteArray(1 << 20, 'x');
    QByteArray many(1, char(0xAF));
    // The same long form for an array: 0x11 marks a two-byte integer, and 03 e8 is 1000. The loop
    // then adds 1000 four-byte references, all to object 1, the blob.
    many += "\x11\x03\xe8";
    for (int i = 0; i < 1000; ++i) many.append("\0\0\0\1", 4);
    EXPECT_FALSE(PropertyList::decode(handBuilt({many, blob})).has_value());

    // A container used twice: no writer shares arrays or dictionaries.
    EXPECT_FALSE(PropertyList::decode(handBuilt({arrayOf({1, 1}), arrayOf({})})).has_value());

    // Shared texts and numbers are what other writers produce, and they read as plain copies.
    std::vector<QByteArray> shared{arrayOf({1, 2, 1, 2, 1}), utf16(QString::fromUtf8("공유")), QByteArray("\x10\x07", 2)};
    const auto v = PropertyList::decode(handBuilt(shared));
    ASSERT_TRUE(v.has_value());
    const PlistValue text = QString::fromUtf8("공유");
    const PlistValue expected = Array{text, 7, text, 7, text};
    EXPECT_TRUE(*v == expected);
    // Writing the value again gives a file of our own from one that shared its objects. An empty
    // optional never equals a value, so a failed decode fails the check without being
    // dereferenced.
    EXPECT_TRUE(PropertyList::decode(PropertyList::encodeBinary(*v).value()) == expected);
}

TEST(PropertyList, WhatTheReaderRefusesIsNeverWritten)
{
    // A tree just over each limit cannot be encoded, so no file is written that would be
    // moved aside at the next start.
    const PlistValue bigData = QByteArray(qsizetype(PropertyList::maxPayloadBytes) + 1, 'x');
    // Text counts two bytes per character, even plain ASCII, so half the payload limit plus one
    // character is just over it.
    const PlistValue bigText = QString(qsizetype(PropertyList::maxPayloadBytes / 2) + 1, u'x');
    // The array is a value too: maxNodes items make maxNodes + 1 nodes, and the maxNodes - 1 items
    // below make exactly maxNodes. The parentheses matter, since braces would build a list of the
    // two arguments.
    const PlistValue manyValues = Array(size_t(PropertyList::maxNodes), PlistValue(true));
    for (const PlistValue* v : {&bigData, &bigText, &manyValues}) EXPECT_FALSE(PropertyList::encodeBinary(*v).has_value());
    // One less fits, and reads back.
    const PlistValue justData = QByteArray(qsizetype(PropertyList::maxPayloadBytes), 'x');
    const PlistValue justValues = Array(size_t(PropertyList::maxNodes - 1), PlistValue(true));
    for (const PlistValue* v : {&justData, &justValues}) {
        const auto bytes = PropertyList::encodeBinary(*v);
        ASSERT_TRUE(bytes.has_value());
        EXPECT_TRUE(PropertyList::decode(*bytes) == *v);
    }
}

TEST(PropertyList, EveryFiniteDateRoundTripsExactly)
{
    // Dates count seconds from the start of 2001. 2^31 seconds are about 68 years, so a signed
    // 32-bit count reaches from late 1932 to early 2069, and the values below step just past both
    // ends.
    const double before1932 = -2147483648.5; // just before the 32-bit second count ends
    const std::vector<double> seconds = {
        0.0, -0.0, before1932, -2147483649.0, 2147483648.0, 1e15, -1e15, 1e300, -1e300,
        std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest(),
        std::numeric_limits<double>::denorm_min(), -0.000001, 0.123456789,
    };
    for (const double s : seconds) {
        SCOPED_TRACE(s);
        const PlistValue date = PlistValue::date(s);
        const auto bytes = PropertyList::encodeBinary(Dictionary{{"t", date}});
        ASSERT_TRUE(bytes.has_value());
        const auto back = PropertyList::decode(*bytes);
        ASSERT_TRUE(back.has_value());
        EXPECT_TRUE((*back)["t"] == date);
        // Compares bits because 0.0 and -0.0 are equal as doubles, and the list holds both.
        EXPECT_EQ(std::bit_cast<quint64>((*back)["t"].dateSeconds()), std::bit_cast<quint64>(s));
    }
    // Instants QDateTime holds come back to the millisecond, far outside 1932...2069 too.
    for (const QDateTime& t : {utc(1, 1, 1, 0, 0, 0, 1), utc(1900, 6, 1, 12, 0, 0, 999), utc(9999, 12, 31, 23, 59, 59, 999)}) {
        // Year 9999 is about 2.5e11 seconds from 2001, where neighbouring doubles lie some 31
        // microseconds apart. A millisecond can therefore be recovered, provided the conversion
        // rounds to the nearest one and does not cut off.
        const auto back = PropertyList::decode(PropertyList::encodeBinary(PlistValue(t)).value());
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->toDate(), t) << t.toString(Qt::ISODateWithMs).toStdString();
    }
    // A date that is not an instant is neither read nor written.
    for (const double s : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        EXPECT_FALSE(PropertyList::encodeBinary(PlistValue::date(s)).has_value());
        EXPECT_FALSE(PropertyList::decode(handBuilt({dateObject(s)})).has_value());
    }
}

TEST(PropertyList, XmlDataIsDecodedAsItComesAndAFileReadsAsItsBytes)
{
    QByteArray blob;
    // Since 7 is odd, the low byte of i * 7 takes all 256 values in every run of 256 bytes, so the
    // whole base64 alphabet gets used.
    for (int i = 0; i < 120000; ++i) blob += char(i * 7);
    // 120000 divides by 3, so this is 160000 characters without padding. The pieces cut at 40000,
    // 90000 and 120000 join up to exactly the same text.
    const QByteArray base64 = blob.toBase64();
    // The string after the data shows that the reader goes on at the right element once the data
    // ends, and that the predefined entities still work although declared ones are refused.
    const auto xml = [](const QByteArray& data) {
        return "<plist><dict><key>d</key><data>" + data + "</data><key>s</key><string>&lt;x&gt;</string></dict></plist>";
    };
    // Spread over the reader's chunks, broken by a comment, a CDATA section and line breaks.
    const QByteArray spread = base64.first(40000) + "<!-- note -->\n" + base64.sliced(40000, 50000) + "<![CDATA["
        + base64.sliced(90000, 30000) + "]]>\r\n\t" + base64.sliced(120000);
    // The insertions come after 4000 characters, a whole number of base64 groups of four, so the
    // refusal is due to what was inserted and not to a broken group. The cut at 100000 falls
    // inside the data.
    const struct {
        const char* what;
        QByteArray document;
        bool decodes;
    } cases[] = {
        {"whole", xml(base64), true},
        {"spread", xml(spread), true},
        {"an element inside the data", xml(base64.first(4000) + "<true/>" + base64.sliced(4000)), false},
        {"text after the padding", xml("AA==" + base64), false},
        {"a character outside base64", xml(base64.first(4000) + "*" + base64.sliced(4000)), false},
        {"cut short", xml(base64).first(100000), false},
    };
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto decoded = PropertyList::decode(c.document);
        ASSERT_EQ(decoded.has_value(), c.decodes);
        if (c.decodes) {
            EXPECT_EQ((*decoded)["d"].toData(), blob);
            EXPECT_EQ((*decoded)["s"].toString(), "<x>");
        }
        // One file serves all cases. It is emptied first so that a shorter document keeps no tail
        // of a longer one, and flushed because decodeFile reads through the descriptor and would
        // miss what QFile still buffers.
        ASSERT_TRUE(file.resize(0) && file.seek(0) && file.write(c.document) == c.document.size() && file.flush());
        // Writing left the descriptor's offset at the end of the document, so it is moved back for
        // a read from the start.
        ASSERT_EQ(::lseek(file.handle(), 0, SEEK_SET), 0);
        const auto fromFile = PropertyList::decodeFile(file.handle(), c.document.size());
        ASSERT_EQ(fromFile.has_value(), c.decodes);
        if (c.decodes) EXPECT_TRUE(*fromFile == *decoded);
    }
}

TEST(PropertyList, TighterLimitsRefuseBothWays)
{
    // At most 100 nodes and 1000 bytes of payload, in that order.
    const PropertyList::Limits small{100, 1000};
    // The key counts as a node: dictionary, key, array and 97 integers make exactly 100, and one
    // integer more makes 101. In tooLarge the data alone fills the 1000 bytes and the key's text
    // goes over.
    const PlistValue fits = Dictionary{{"a", Array(size_t(97), PlistValue(1))}};
    const PlistValue tooMany = Dictionary{{"a", Array(size_t(98), PlistValue(1))}};
    const PlistValue tooLarge = Dictionary{{"a", QByteArray(1000, 'x')}};
    EXPECT_TRUE(PropertyList::encodeBinary(fits, small));
    EXPECT_FALSE(PropertyList::encodeBinary(tooMany, small));
    EXPECT_FALSE(PropertyList::encodeBinary(tooLarge, small));
    // The default limits write and read both values, so the files are sound and only the tighter
    // limits turn them down.
    for (const PlistValue& v : {tooMany, tooLarge}) {
        const QByteArray bytes = PropertyList::encodeBinary(v).value();
        EXPECT_TRUE(PropertyList::decode(bytes));
        EXPECT_FALSE(PropertyList::decode(bytes, small));
    }
    const QByteArray xml = "<plist><array>" + QByteArray("<true/>").repeated(100) + "</array></plist>";
    EXPECT_TRUE(PropertyList::decode(xml));
    EXPECT_FALSE(PropertyList::decode(xml, small));
}

namespace {

// Builds a real as the binary format stores it: the marker 0x23, then the eight bytes of the
// double, most significant first.
QByteArray realObject(double v)
{
    QByteArray o(1, char(0x23));
    const quint64 be = qToBigEndian(std::bit_cast<quint64>(v));
    o.append(reinterpret_cast<const char*>(&be), 8);
    return o;
}

} // namespace

// Reals are read straight from their markers in place and while decoding; at the edges of
// what a reader accepts, reading in place must agree with the decoded value.
TEST(PropertyList, RealsReadInPlaceAsTheyDecode)
{
    // Numbers in other encodings than realObject's: a four-byte real holding 1 and a one-byte
    // integer holding 2. A table that mixes them in has to be read item by item.
    const QByteArray singleOne("\x22\x3f\x80\x00\x00", 5);
    const QByteArray integerTwo("\x10\x02", 2);
    const struct {
        const char* what;
        QByteArray bytes;
        // Empty means that numbers() must return false, because the root is no array or an item is
        // no number.
        std::optional<std::vector<float>> numbers; // of the root array, when it is one
        bool decodes = true;
    } cases[] = {
        {"a table", handBuilt({arrayOf({1, 2, 3}), realObject(0.25), realObject(-0.0), realObject(1e300)}),
         std::vector<float>{0.25f, -0.0f, float(1e300)}},
        {"a table in reverse", handBuilt({arrayOf({3, 2, 1}), realObject(0.25), realObject(-0.0), realObject(1e300)}),
         std::vector<float>{float(1e300), -0.0f, 0.25f}},
        {"one real used three times", handBuilt({arrayOf({1, 1, 1}), realObject(0.5)}), std::vector<float>{0.5f, 0.5f, 0.5f}},
        {"other numbers among the reals",
         handBuilt({arrayOf({1, 2, 3, 1}), realObject(0.5), singleOne, integerTwo}), std::vector<float>{0.5f, 1, 2, 0.5f}},
        {"a text among the reals", handBuilt({arrayOf({1, 2}), realObject(0.5), utf16(QStringLiteral("x"))}), std::nullopt},
        {"a real that runs into the offset table",
         handBuilt({arrayOf({1, 2}), realObject(0.5), realObject(0.5).left(8)}), std::nullopt, false},
        {"a real as a key", handBuilt({dictOf({1}, {1}), realObject(0.5)}), std::nullopt, false},
        {"a real shared by a dictionary and a table",
         handBuilt({dictOf({1, 2}, {3, 4}), utf16(QStringLiteral("a")), utf16(QStringLiteral("b")), realObject(2), arrayOf({3, 3})}),
         std::nullopt},
        {"a real at the root", handBuilt({realObject(0.75)}), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<PlistValue> decoded = PropertyList::decode(c.bytes);
        const std::optional<PropertyList::BinaryView> view = PropertyList::BinaryView::open(c.bytes);
        EXPECT_EQ(decoded.has_value(), c.decodes);
        // Opening a view and decoding must accept the same files. The shortened real is the last
        // object, so its eighth value byte would have to come from the offset table, and both have
        // to notice.
        ASSERT_EQ(decoded.has_value(), view.has_value());
        if (!decoded) continue;
        EXPECT_EQ(decoded->isArray(), view->isArray(view->root()));
        EXPECT_EQ(decoded->isDictionary(), view->isDictionary(view->root()));
        if (decoded->isNumber()) {
            EXPECT_EQ(view->number(view->root()), decoded->toReal());
        }
        if (decoded->isDictionary()) {
            // Every member reads in place as it decoded, reals kept apart from the tables
            // that share them.
            ASSERT_EQ(view->size(view->root()), decoded->toDictionary().size());
            for (std::size_t i = 0; i < view->size(view->root()); ++i) {
                // Looked up by the key the view reports, not by position, so the test does not
                // depend on the decoded dictionary keeping the file's order.
                const PlistValue& member = (*decoded)[view->key(view->root(), i)];
                const PropertyList::BinaryView::Ref ref = view->member(view->root(), i);
                EXPECT_EQ(view->isArray(ref), member.isArray());
                EXPECT_EQ(view->number(ref), member.isNumber() ? std::optional<double>(member.toReal()) : std::nullopt);
            }
        }
        // Only a table as writers lay it out is read as one run of bytes.
        EXPECT_EQ(view->laidOutReals(view->root()) != nullptr, std::string_view(c.what) == "a table");
        const auto single = [](double v) { return float(v); };
        std::vector<float> numbers, throughNode;
        const bool read = view->numbers(view->root(), numbers, single);
        EXPECT_EQ(read, c.numbers.has_value());
        // The unary plus turns the captureless lambda into a plain function pointer. ViewNode has
        // to give the same answer and the same numbers as the view it wraps.
        EXPECT_EQ(PropertyList::ViewNode(*view, view->root()).numbers(throughNode, +single), read);
        if (!c.numbers || !read) continue;
        EXPECT_EQ(throughNode, numbers);
        ASSERT_EQ(numbers.size(), c.numbers->size());
        for (std::size_t i = 0; i < numbers.size(); ++i) {
            // Bits again, because the tables hold -0.0f, which an ordinary comparison takes for
            // 0.0f.
            EXPECT_EQ(std::bit_cast<quint32>(numbers[i]), std::bit_cast<quint32>((*c.numbers)[i]));
            EXPECT_EQ(decoded->toArray()[i].toReal(), view->number(view->item(view->root(), i)));
        }
    }
}
