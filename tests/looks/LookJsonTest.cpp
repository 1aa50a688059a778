// The JSON form of looks, parts and workspaces: what is written, what reads back, and which
// documents are refused as a whole.

#include "looks/Look.h"
#include "looks/StrictJson.h"

#include "core/Tables.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace {

// "저녁" written with its precomposed syllables and as decomposed jamo.
const QString eveningComposed = QString::fromUtf8("\xEC\xA0\x80\xEB\x85\x81");
// Five UTF-16 units where the composed form has two. QString's own comparison goes by code units,
// so the two constants differ there and match only once both are normalized.
const QString eveningDecomposed = QString::fromUtf16(u"\u110C\u1165\u1102\u1167\u11A8");

// Takes the vector by value, so the shared neutral table stays untouched and the caller gets a
// changed copy. The index is not checked, so i has to lie below v.size().
std::vector<double> with(std::vector<double> v, std::size_t i, double x)
{
    v[i] = x;
    return v;
}

// Builds a look with parts, calibration and workspace all present, and host and percent set inside
// the workspace, so a field lost while writing or reading shows up as an inequality. Each call
// reads the clock again, so two calls need not give equal looks; tests copy one result instead.
Look fullLook()
{
    Workspace w;
    w.displays[QStringLiteral("A")] = {QStringLiteral("1920 × 1080"), QStringLiteral("60 Hz"), -1920, 0};
    // The two spaces in the size text must survive, and y does not fit in 32 bits (123456789012 is
    // above 4294967295), so origins have to keep a wider integer through JSON.
    w.displays[QStringLiteral("B")] = {QStringLiteral("1512 × 982  HiDPI"), QStringLiteral("자동"), 0, 123456789012};
    w.modes = true;
    w.split = true;
    w.host = QStringLiteral("A");
    w.percent = 70;
    w.divider = true;

    Look look;
    look.name = eveningComposed;
    // 0.1 + 0.2 is the double 0.30000000000000004, not 0.3. A writer that rounds to fewer digits
    // would change it, which the exact comparisons below would catch.
    look.values = with(neutral, 1, 0.1 + 0.2);
    look.sat = 0.4;
    look.parts = std::vector<ProfilePart>{
        {QStringLiteral("A"), QStringLiteral("맥북"), neutral, 1},
        {QStringLiteral("B"), QStringLiteral("외장"), with(neutral, 13, -5), 0.8},
    };
    // A clock reading with sub-second digits.
    double now = referenceSeconds(QDateTime::currentDateTimeUtc());
    // If the clock happens to stand on a whole second, a fraction is added; otherwise a writer
    // that drops fractions could pass unnoticed.
    if (now == std::floor(now)) now += 0.123;
    look.calibration = now;
    look.workspace = w;
    return look;
}

// Encodes a list holding just this look. A refused encoding is recorded as a test failure and
// gives empty bytes, so the caller goes on without dereferencing an empty optional.
QByteArray one(const Look& look)
{
    auto bytes = Look::encodeList({look});
    EXPECT_TRUE(bytes);
    return bytes.value_or(QByteArray());
}

} // namespace

TEST(LookJson, EveryFieldRoundTripsExactly)
{
    const Look look = fullLook();
    // Guards the fixture itself: without a fractional part the calibration check below would prove
    // little.
    ASSERT_NE(*look.calibration, std::floor(*look.calibration));
    const QByteArray bytes = one(look);
    const auto back = Look::decodeList(bytes);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->size(), 1u);
    EXPECT_EQ(back->front(), look);
    EXPECT_EQ(*back->front().calibration, *look.calibration);
    EXPECT_EQ(back->front().values[1], 0.1 + 0.2); // not just close: the same double
    EXPECT_EQ(back->front().id, look.id);

    // Shortest texts, upper-case UUID, plain UTF-8, no spaces.
    EXPECT_TRUE(bytes.contains("\"sat\":0.4"));
    // This is the start of the neutral vector with index 1 replaced: whole numbers carry no
    // decimal point, and the sum keeps all its 17 digits.
    EXPECT_TRUE(bytes.contains("[100,0.30000000000000004,0,0,100,"));
    EXPECT_TRUE(bytes.contains(StrictJson::uuidText(look.id).toUtf8()));
    // Compared with its own upper-cased form because the id differs from run to run, so no fixed
    // text could be expected here.
    EXPECT_EQ(StrictJson::uuidText(look.id), StrictJson::uuidText(look.id).toUpper());
    EXPECT_TRUE(bytes.contains(eveningComposed.toUtf8()));
    // These patterns look for spacing after a key or a comma. They work because none of the texts
    // in fullLook contains a comma followed by a space; adding such a text there would break this
    // check.
    EXPECT_FALSE(bytes.contains("\": ") || bytes.contains(", "));
    EXPECT_FALSE(bytes.contains('\n'));
}

TEST(LookJson, CalibrationIsSecondsSince2001)
{
    Look look;
    look.name = QStringLiteral("x");
    look.values = neutral;
    // One and a half seconds past midnight UTC on 1 January 2001, so the number written has to be
    // 1.5.
    look.calibration = referenceSeconds(QDateTime(QDate(2001, 1, 1), QTime(0, 0, 1, 500), QTimeZone::utc()));
    EXPECT_TRUE(one(look).contains("\"calibration\":1.5"));

    // Negative seconds lie before 2001: -86400 goes back one day to midnight on 31 December 2000,
    // and the remaining -0.25 takes off another 250 ms. The empty values array also shows that
    // reading does not check the vector's length.
    const QByteArray stored = "[{\"id\":\"7A3E0C52-1B8D-4F6A-9E21-3C5D7B9F0A14\",\"name\":\"x\","
                              "\"values\":[],\"sat\":1,\"calibration\":-86400.25}]";
    const auto back = Look::decodeList(stored);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back->front().calibration,
              referenceSeconds(QDateTime(QDate(2000, 12, 31), QTime(0, 0, 0, 0), QTimeZone::utc()).addMSecs(-250)));
}

TEST(LookJson, CalibrationFromAnOutsideFileKeepsEveryDigit)
{
    // Instants a clock of whole milliseconds never gives; written back, each reads as itself.
    for (const char* seconds : {"12345.6789", "0.0001", "-0.5e-9", "803456789.1234567"}) {
        const QByteArray stored = "[{\"id\":\"7A3E0C52-1B8D-4F6A-9E21-3C5D7B9F0A14\",\"name\":\"x\","
                                  "\"values\":[],\"sat\":1,\"calibration\":"
            + QByteArray(seconds) + "}]";
        const auto read = Look::decodeList(stored);
        ASSERT_TRUE(read) << seconds;
        const QByteArray written = one(read->front());
        // The number is read with Qt's own parser rather than decodeList, so a digit lost in
        // writing is seen by itself and cannot be hidden by a matching loss in reading.
        const double kept = QJsonDocument::fromJson(written).array().at(0)[QStringLiteral("calibration")].toDouble();
        // strtod gives the double nearest to the source text, so equality here means that neither
        // decoding nor encoding moved the value.
        EXPECT_EQ(kept, std::strtod(seconds, nullptr)) << seconds << " written as " << written.constData();
        const auto back = Look::decodeList(written);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->front(), read->front()) << seconds;
    }
}

TEST(LookJson, AbsentOptionalsAreLeftOut)
{
    Look look;
    look.name = QStringLiteral("x");
    look.values = neutral;
    const QJsonObject o = *look.toJson();
    // QJsonObject returns its keys sorted, so the expected list is alphabetical whatever order the
    // fields were inserted in. Unset parts, calibration and workspace must have no key at all, not
    // a null one.
    EXPECT_EQ(o.keys(), (QStringList{"id", "name", "sat", "values"}));

    Workspace w;
    w.displays[QStringLiteral("a")] = {};
    w.layout = true;
    // The five flags are written even where nothing set them, since a reader refuses a workspace
    // that lacks one such as roomy. Only the unset host and percent are left out.
    EXPECT_EQ(w.toJson().keys(), (QStringList{"displays", "divider", "layout", "modes", "roomy", "split"}));
}

// JSON has no spelling for NaN or infinity, so a look holding one cannot be written faithfully.
// The three bad looks place such a number in the main values, in the saturation and inside a part,
// because each is a separate place to check.
TEST(LookJson, NonFiniteNumbersRefuseTheEncoding)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    Look good = fullLook();
    Look badValue = good;
    badValue.values[3] = nan;
    Look badSat = good;
    badSat.sat = inf;
    Look badPart = good;
    (*badPart.parts)[1].values[0] = -inf;
    for (const Look& bad : {badValue, badSat, badPart}) {
        EXPECT_FALSE(bad.toJson());
        // One bad look refuses the whole list.
        EXPECT_FALSE(Look::encodeList({good, bad}));
    }
    // Shows that the refusals above came from the bad numbers and not from something else in the
    // fixture.
    EXPECT_TRUE(Look::encodeList({good}));
}

namespace {
// One row of the table below: document is the text of a single list element and decodes is the
// expected verdict. The name becomes part of the test's name, so it must be unique and made of
// letters, digits or underscores.
struct ReadCase {
    std::string name;
    QByteArray document;
    bool decodes;
};

// Left without its closing brace so that a case can append more members before closing it. The
// lower-case id shows that reading accepts either case, although writing gives upper case.
const QByteArray head = "{\"id\":\"7a3e0c52-1b8d-4f6a-9e21-3c5d7b9f0a14\",\"name\":\"n\",\"values\":[1,2.5],\"sat\":1";
// Starts with a comma to follow head, and leaves the workspace object open and without roomy. A
// case therefore ends in two braces, one for the workspace and one for the look.
const QByteArray workspaceHead = ",\"workspace\":{\"displays\":{\"a\":{\"size\":\"s\",\"hz\":\"h\",\"x\":0,\"y\":-5}},"
                                 "\"modes\":true,\"layout\":false,\"split\":false,\"divider\":false";

class LookRead : public ::testing::TestWithParam<ReadCase> {};
} // namespace

TEST_P(LookRead, AcceptsOrRefusesTheWholeDocument)
{
    const ReadCase& c = GetParam();
    // The case's look follows a good one: a refusal must take the whole list.
    const QByteArray list = "[" + head + "}," + c.document + "]";
    EXPECT_EQ(Look::decodeList(list).has_value(), c.decodes) << list.constData();
}

// Most refusals change one thing in an otherwise readable look, so the name tells which rule
// failed. Numbers are checked for range as well as type: 1e19 is beyond the largest signed 64-bit
// integer, 9223372036854775807, and 50.5 is not a whole percent. Null passes for an optional field
// but not for name. The closing lambda turns the case name into the last part of the test name.
INSTANTIATE_TEST_SUITE_P(
    Look, LookRead,
    ::testing::Values(
        ReadCase{"Plain", head + "}", true},
        ReadCase{"KeysInAnyOrderUnknownIgnored", "{\"extra\":[null],\"sat\":2,\"values\":[],\"name\":\"n\",\"id\":\"7A3E0C52-1B8D-4F6A-9E21-3C5D7B9F0A14\"}", true},
        ReadCase{"NullOptionals", head + ",\"parts\":null,\"calibration\":null,\"workspace\":null}", true},
        ReadCase{"MissingId", "{\"name\":\"n\",\"values\":[],\"sat\":1}", false},
        ReadCase{"NullName", "{\"id\":\"7A3E0C52-1B8D-4F6A-9E21-3C5D7B9F0A14\",\"name\":null,\"values\":[],\"sat\":1}", false},
        ReadCase{"SatAsText", "{\"id\":\"7A3E0C52-1B8D-4F6A-9E21-3C5D7B9F0A14\",\"name\":\"n\",\"values\":[],\"sat\":\"1\"}", false},
        ReadCase{"IdWithBraces", "{\"id\":\"{7A3E0C52-1B8D-4F6A-9E21-3C5D7B9F0A14}\",\"name\":\"n\",\"values\":[],\"sat\":1}", false},
        ReadCase{"IdWithoutHyphens", "{\"id\":\"7A3E0C521B8D4F6A9E213C5D7B9F0A14\",\"name\":\"n\",\"values\":[],\"sat\":1}", false},
        ReadCase{"IdNotHex", "{\"id\":\"7A3E0C52-1B8D-4F6A-9E21-3C5D7B9F0A1G\",\"name\":\"n\",\"values\":[],\"sat\":1}", false},
        ReadCase{"ValueAsText", "{\"id\":\"7A3E0C52-1B8D-4F6A-9E21-3C5D7B9F0A14\",\"name\":\"n\",\"values\":[1,\"2\"],\"sat\":1}", false},
        ReadCase{"ValuesAsNumber", "{\"id\":\"7A3E0C52-1B8D-4F6A-9E21-3C5D7B9F0A14\",\"name\":\"n\",\"values\":1,\"sat\":1}", false},
        ReadCase{"PartsNotArray", head + ",\"parts\":{}}", false},
        ReadCase{"PartWithoutSat", head + ",\"parts\":[{\"token\":\"A\",\"name\":\"A\",\"values\":[]}]}", false},
        ReadCase{"PartTokenNumber", head + ",\"parts\":[{\"token\":1,\"name\":\"A\",\"values\":[],\"sat\":1}]}", false},
        ReadCase{"CalibrationText", head + ",\"calibration\":\"2024\"}", false},
        ReadCase{"CalibrationUnrepresentable", head + ",\"calibration\":1e300}", false},
        ReadCase{"Workspace", head + workspaceHead + ",\"roomy\":true,\"host\":null,\"percent\":null}}", true},
        ReadCase{"WorkspaceWithoutRoomy", head + workspaceHead + "}}", false},
        ReadCase{"WorkspaceModesText", head + ",\"workspace\":{\"displays\":{},\"modes\":\"true\",\"layout\":false,\"split\":false,\"divider\":false,\"roomy\":false}}", false},
        ReadCase{"WorkspacePercentFraction", head + workspaceHead + ",\"roomy\":true,\"percent\":50.5}}", false},
        ReadCase{"WorkspaceOriginOutOfRange", head + ",\"workspace\":{\"displays\":{\"a\":{\"size\":\"s\",\"hz\":\"h\",\"x\":1e19,\"y\":0}},\"modes\":true,\"layout\":false,\"split\":false,\"divider\":false,\"roomy\":false}}", false},
        ReadCase{"WorkspaceScreenWithoutHz", head + ",\"workspace\":{\"displays\":{\"a\":{\"size\":\"s\",\"x\":0,\"y\":0}},\"modes\":true,\"layout\":false,\"split\":false,\"divider\":false,\"roomy\":false}}", false},
        ReadCase{"NotAnObject", "[]", false}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return info.param.name; });

TEST(LookJson, NullOptionalsReadAsAbsent)
{
    // mid(1) drops the comma that workspaceHead starts with, because the text before it already
    // ends in one; a doubled comma would make the document invalid.
    const auto back = Look::decodeList("[" + head + ",\"parts\":null,\"calibration\":null," + workspaceHead.mid(1)
                                       + ",\"roomy\":true,\"host\":null,\"percent\":null}}]");
    ASSERT_TRUE(back);
    const Look& look = back->front();
    EXPECT_FALSE(look.parts);
    EXPECT_FALSE(look.calibration);
    ASSERT_TRUE(look.workspace);
    EXPECT_FALSE(look.workspace->host);
    EXPECT_FALSE(look.workspace->percent);
    EXPECT_EQ(look.workspace->displays.at("a").y, -5);
    // The two stored numbers come back as they are: reading neither pads the vector nor refuses it
    // for being short.
    EXPECT_EQ(look.values, (std::vector<double>{1, 2.5}));
    EXPECT_EQ(look.kind(), QStringLiteral("작업 환경"));
    // Valid JSON, but the top level has to be an array; the next line is not JSON at all. Both
    // give no list rather than an empty one.
    EXPECT_FALSE(Look::decodeList("{}"));
    EXPECT_FALSE(Look::decodeList("not json"));
}

TEST(LookEquality, TextsByCanonicalEquivalenceEverythingElseExactly)
{
    const Look a = fullLook();
    Look b = a;
    b.name = eveningDecomposed;
    (*b.parts)[0] = ProfilePart{QStringLiteral("A"), QStringLiteral("맥북").normalized(QString::NormalizationForm_D), neutral, 1};
    // Confirms that the two names really differ for QString, so the equality on the next line can
    // hold only through normalization. The first part's name is decomposed too, so parts need the
    // same treatment.
    ASSERT_NE(a.name, b.name); // different code units
    EXPECT_EQ(a, b);

    Look otherId = a;
    otherId.id = QUuid::createUuid();
    Look otherTime = a;
    // A millisecond is far coarser than the spacing of doubles at this size, so the sum is certain
    // to be a different number.
    otherTime.calibration = *a.calibration + 0.001;
    Look noTime = a;
    noTime.calibration.reset();
    Look otherSat = a;
    (*otherSat.parts)[1].sat = 0.81;
    Look nanValue = a;
    nanValue.values[2] = std::nan("");
    Look otherRoomy = a;
    otherRoomy.workspace->roomy = true;
    Look partsSwapped = a;
    // Same parts in another order: the order is part of a look's identity, unlike the order in
    // which displays were added to a workspace.
    std::swap((*partsSwapped.parts)[0], (*partsSwapped.parts)[1]);
    for (const Look& other : {otherId, otherTime, noTime, otherSat, nanValue, otherRoomy, partsSwapped})
        EXPECT_FALSE(a == other);
    // NaN is unequal to itself, and the comparison must not take a shortcut for an object compared
    // with itself.
    EXPECT_FALSE(nanValue == nanValue);
}

TEST(WorkspaceEquality, MapOrderDoesNotMatter)
{
    Workspace one;
    one.modes = true;
    one.displays.emplace(QStringLiteral("b"), Workspace::Screen{QStringLiteral("s"), QStringLiteral("h"), 1, 2});
    one.displays.emplace(QStringLiteral("a"), Workspace::Screen{QStringLiteral("s"), QStringLiteral("h"), 3, 4});
    Workspace two;
    two.modes = true;
    two.displays.emplace(QStringLiteral("a"), Workspace::Screen{QStringLiteral("s"), QStringLiteral("h"), 3, 4});
    two.displays.emplace(QStringLiteral("b"), Workspace::Screen{QStringLiteral("s"), QStringLiteral("h"), 1, 2});
    EXPECT_EQ(one, two);
    // A single differing coordinate in one screen is enough to make the workspaces unequal.
    two.displays[QStringLiteral("b")].y = 3;
    EXPECT_FALSE(one == two);
    // Restored first, so that the empty host set next is the one remaining difference.
    two.displays[QStringLiteral("b")].y = 2;
    two.host = QString();
    EXPECT_FALSE(one == two); // an empty host is not an absent one
}
