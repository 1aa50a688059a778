// The direct looks reader against Qt's document and the strict getters, on inputs where a
// JSON reader most easily parts ways: each must be taken or refused as the table says, by
// both paths alike, with the very same values.

#include "DocumentDecode.h"
#include "looks/JsonWriter.h"
#include "looks/StrictJson.h"

#include <gtest/gtest.h>

namespace {

// A bare member without a comma or braces; oneLook adds those around it.
const char* const id = R"("id":"5B0E7C41-8D2A-4F36-B1C9-0A6E3D2F7B00")";
// Seventeen zeros. Rows that spell out a whole look use an empty list instead and are still taken,
// so the reader does not check the length here.
const char* const vector17 = "[0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0]";

// One look with the given members after a valid id, name and vector.
QByteArray oneLook(const QByteArray& members, const QByteArray& sat = "1")
{
    // The extra members go last, after a good id, name, values and sat. Since the last of equal
    // keys counts, a member given here replaces the good one: "sat":"x","sat":2 makes three sats,
    // 1, "x" and 2, and the look is taken with 2. The text for sat is pasted in as it stands, so
    // it can also be malformed, such as 01 or a bare minus.
    return "[{" + QByteArray(id) + R"(,"name":"a","values":)" + vector17 + ",\"sat\":" + sat
        + (members.isEmpty() ? QByteArray() : "," + members) + "}]";
}

// The workspace object is left open on purpose: a row may append percent or host, and must then
// add the closing brace itself. Rows that change something inside call replace on a copy, because
// replace edits its array in place and changes every match. A search text must therefore stay
// unique here: "x":0 and "A":{ each occur once. Renaming or reordering members can leave a replace
// without a match, and the row would then test the plain workspace.
const QByteArray workspace = R"("workspace":{"displays":{"A":{"size":"1 × 1","hz":"60 Hz","x":0,"y":-5}},)"
                             R"("modes":true,"layout":false,"split":false,"divider":false,"roomy":false)";

// One row of the table: a label for failure messages, the raw bytes of a look list, and the
// expected verdict.
struct Case {
    const char* what;
    // Kept as a byte array because a row can hold a nul byte or broken UTF-8. A literal converted
    // to QByteArray ends at its first nul, so the nul row builds that byte with QByteArray(1,
    // '\0').
    QByteArray bytes;
    // Speaks of the bytes read as a bare list. The same bytes inside a looks file may get another
    // verdict, since they sit one level deeper there and no longer open the input.
    bool taken;
};

// Nesting rows count every open bracket and brace, and 1024 levels are the most that is taken. An
// extra value in a look starts below 2 levels (list, look), in a part below 4 and in a screen
// below 5. So 1020 brackets in a part make 1024 and pass, while 1021 make 1025 and fail; in a
// screen the pair is 1019 and 1020. The row of 1024 bare brackets is within the limit but is
// refused because its element is a list and not a look.
std::vector<Case> cases()
{
    // Number rows sit on either side of a rounding step. 2.5e-324 is just over half the smallest
    // subnormal and rounds up to it, so it is taken, while 1e-400 would vanish to zero and is
    // refused. An origin of -9223372036854775809 rounds as a double to -2^63, which a 64-bit
    // integer holds; 9223372036854775808 is 2^63, one too many. Display keys are compared twice: a
    // key with a leading mark and plain "A" are two keys to the parser, yet both become the token
    // A.
    return {
        {"plain look", oneLook(""), true},
        {"empty list", "[]", true},
        {"byte order mark", "\xEF\xBB\xBF" + oneLook(""), true},
        {"spaces around", " \t\r\n" + oneLook("") + "\n ", true},
        {"trailing bytes", oneLook("") + "x", false},
        {"trailing nul", oneLook("") + QByteArray(1, '\0'), false},
        {"top object", "{}", false},
        {"top number", "1", false},
        {"trailing comma", "[" + oneLook("").mid(1, oneLook("").size() - 2) + ",]", false},
        {"duplicate sat, last good", oneLook(R"("sat":"x","sat":2)"), true},
        {"duplicate sat, last bad", oneLook(R"("sat":2,"sat":"x")"), false},
        {"escaped key overrides", oneLook(R"("n\u0061me":"b")"), true},
        {"null optional", oneLook(R"("parts":null,"calibration":null,"workspace":null)"), true},
        {"unknown key of any kind", oneLook(R"("extra":[{"x":[1e300,-0.0,"\ud800"]},true,null])"), true},
        {"unknown key bad number", oneLook(R"("extra":1e400)"), false},
        {"unknown key bad utf-8", oneLook("\"extra\":\"\xC0\x80\""), false},
        {"unknown key surrogate in utf-8", oneLook("\"extra\":\"\xED\xA0\x80\""), false},
        {"lone surrogate escape in name", oneLook(R"("name":"\udc00x")"), true},
        {"surrogate pair escape", oneLook(R"("name":"\ud83d\ude00")"), true},
        {"bad escape hex", oneLook(R"("name":"\u12g4")"), false},
        {"unknown escape stands for itself", oneLook(R"("name":"\q")"), true},
        {"escaped high byte", oneLook("\"name\":\"\\\xFF\""), true},
        {"control character in name", oneLook("\"name\":\"a\x01\""), true},
        {"noncharacter", oneLook("\"name\":\"\xEF\xBF\xBE\""), true},
        {"beyond U+10FFFF", oneLook("\"name\":\"\xF4\x90\x80\x80\""), false},
        {"negative zero sat", oneLook("", "-0.0"), true},
        {"leading dot", oneLook("", ".5"), true},
        {"trailing dot", oneLook("", "1."), true},
        {"leading zero", oneLook("", "01"), false},
        {"bare minus", oneLook("", "-"), false},
        {"plus sign", oneLook("", "+1"), false},
        {"exponent without digits", oneLook("", "1e"), false},
        {"huge sat", oneLook("", "1e400"), false},
        {"tiny sat", oneLook("", "1e-400"), false},
        {"subnormal sat", oneLook("", "4.9e-324"), true},
        {"NaN word", oneLook("", "NaN"), false},
        {"calibration at bound", oneLook(R"("calibration":9e15)"), true},
        {"calibration beyond bound", oneLook(R"("calibration":-9.000000000000002e15)"), false},
        {"calibration as text", oneLook(R"("calibration":"1")"), false},
        {"braced id", R"([{"id":"{5B0E7C41-8D2A-4F36-B1C9-0A6E3D2F7B00}","name":"a","values":[],"sat":1}])", false},
        {"id without hyphens", R"([{"id":"5B0E7C418D2A4F36B1C90A6E3D2F7B00aaaa","name":"a","values":[],"sat":1}])", false},
        {"escaped id", R"([{"id":"5B0E7C41\u002d8D2A-4F36-B1C9-0A6E3D2F7B00","name":"a","values":[],"sat":1}])", true},
        {"part", oneLook(R"("parts":[{"token":"A","name":"n","values":[1.5],"sat":0}])"), true},
        {"part missing sat", oneLook(R"("parts":[{"token":"A","name":"n","values":[1.5]}])"), false},
        {"parts not a list", oneLook(R"("parts":{})"), false},
        {"workspace", oneLook(workspace + "}"), true},
        {"workspace percent and host", oneLook(workspace + R"(,"percent":50.0,"host":"A"})"), true},
        {"workspace fractional origin", oneLook(QByteArray(workspace).replace("\"x\":0", "\"x\":0.5") + "}"), false},
        {"workspace origin 2^63", oneLook(QByteArray(workspace).replace("\"x\":0", "\"x\":9223372036854775808") + "}"), false},
        {"workspace origin -2^63 as double", oneLook(QByteArray(workspace).replace("\"x\":0", "\"x\":-9223372036854775809") + "}"), true},
        {"workspace origin of 16 digits below zero", oneLook(QByteArray(workspace).replace("\"x\":0", "\"x\":-9007199254740993") + "}"), true},
        {"workspace origin by exponent", oneLook(QByteArray(workspace).replace("\"x\":0", "\"x\":1e3") + "}"), true},
        {"workspace duplicate display", oneLook(QByteArray(workspace).replace("\"A\":{", "\"A\":5,\"A\":{") + "}"), true},
        {"workspace escaped duplicate display", oneLook(QByteArray(workspace).replace("}},", R"(},"\u0041":7},)") + "}"), false},
        {"workspace missing switch", oneLook(QByteArray(workspace).replace(",\"roomy\":false", "") + "}"), false},
        {"nesting at the limit", QByteArray(1024, '[') + QByteArray(1024, ']'), false},
        {"nesting past the limit", oneLook("\"x\":" + QByteArray(1023, '[') + QByteArray(1023, ']')), false},
        {"nesting within the limit", oneLook("\"x\":" + QByteArray(1021, '[') + QByteArray(1021, ']')), true},
        {"truncated", oneLook("").chopped(1), false},
        {"truncated literal", "[{\"x\":nul", false},
        {"literal misspelt", oneLook(R"("x":nulL)"), false},
        {"nothing", "", false},
        {"byte order mark alone", "\xEF\xBB\xBF", false},
        {"spaces alone", " \n", false},
        {"open bracket alone", "[", false},
        {"second look bad", "[" + oneLook("").mid(1, oneLook("").size() - 2) + ",{}," + oneLook("").mid(1), false},
        // Later equal keys replace earlier ones inside every kind of record.
        {"duplicate part token", oneLook(R"("parts":[{"token":1,"name":"n","values":[],"sat":0,"token":"A"}])"), true},
        {"duplicate part values, last bad", oneLook(R"("parts":[{"token":"A","name":"n","values":[1],"sat":0,"values":"x"}])"), false},
        {"escaped part key", oneLook(R"("parts":[{"t\u006fken":"A","name":"n","values":[],"sat":0}])"), true},
        {"duplicate parts, last empty", oneLook(R"("parts":[{}],"parts":[])"), true},
        {"duplicate parts, last null", oneLook(R"("parts":[{}],"parts":null)"), true},
        {"duplicate workspace, last null", oneLook(R"("workspace":{},"workspace":null)"), true},
        {"duplicate workspace displays", oneLook(QByteArray(workspace).replace("\"displays\":{", "\"displays\":7,\"displays\":{") + "}"), true},
        {"duplicate workspace switch", oneLook(QByteArray(workspace).replace("\"modes\":true", "\"modes\":1,\"modes\":true") + "}"), true},
        {"escaped workspace key", oneLook(QByteArray(workspace).replace("\"modes\":true", "\"m\\u006fdes\":true") + "}"), true},
        {"duplicate screen origin", oneLook(QByteArray(workspace).replace("\"x\":0", "\"x\":0.5,\"x\":3") + "}"), true},
        {"null screen", oneLook(QByteArray(workspace).replace("\"A\":{", "\"B\":null,\"A\":{") + "}"), false},
        {"duplicate calibration, last null", oneLook(R"("calibration":"x","calibration":null)"), true},
        {"duplicate key, earlier number out of range", oneLook(R"("sat":1e400,"sat":1)"), false},
        {"duplicate values, earlier not numbers", oneLook(R"("values":[1,"a",[2]],"values":[3])"), true},
        {"values element nested", oneLook(R"("values":[1,[2]])"), false},
        {"values element null", oneLook(R"("values":[null])"), false},
        {"values with spaces", oneLook(R"("values": [ 1 , 2.5 ,-3 ] )"), true},
        {"values trailing comma", oneLook(R"("values":[1,])"), false},
        {"values missing comma", oneLook(R"("values":[1 2])"), false},
        // Numbers at the edges of what a double and a 64-bit integer hold.
        {"largest double", oneLook("", "1.7976931348623157e308"), true},
        {"past the largest double", oneLook("", "1.7976931348623159e308"), false},
        {"smallest subnormal rounds up", oneLook("", "2.5e-324"), true},
        {"sixteen digits after the point", oneLook("", "0.1234567890123456"), true},
        {"seventeen significant digits", oneLook("", "1.0000000000000002"), true},
        {"long run of digits", oneLook("", "123456789012345678901234567890"), true},
        {"upper-case exponent with sign", oneLook("", "1E+2"), true},
        {"minus zero integer", oneLook("", "-0"), true},
        {"workspace origin 2^63-1", oneLook(QByteArray(workspace).replace("\"x\":0", "\"x\":9223372036854775807") + "}"), true},
        {"workspace origin -2^63", oneLook(QByteArray(workspace).replace("\"x\":0", "\"x\":-9223372036854775808") + "}"), true},
        {"workspace origin 2^53+1", oneLook(QByteArray(workspace).replace("\"x\":0", "\"x\":9007199254740993") + "}"), true},
        {"workspace origin as 1.0e0", oneLook(QByteArray(workspace).replace("\"x\":0", "\"x\":1.0e0") + "}"), true},
        {"workspace percent fractional", oneLook(workspace + R"(,"percent":50.5})"), false},
        // Ids and texts.
        {"lower-case id", R"([{"id":"5b0e7c41-8d2a-4f36-b1c9-0a6e3d2f7b00","name":"a","values":[],"sat":1}])", true},
        {"all-zero id", R"([{"id":"00000000-0000-0000-0000-000000000000","name":"a","values":[],"sat":1}])", true},
        {"id with a byte beyond ASCII", "[{\"id\":\"5B0E7C41-8D2A-4F36-B1C9-0A6E3D2F7B\xC3\xA9\",\"name\":\"a\",\"values\":[],\"sat\":1}]", false},
        {"id as number", R"([{"id":5,"name":"a","values":[],"sat":1}])", false},
        {"name in Hangul", oneLook("\"name\":\"\xED\x94\x84\xEB\xA6\xAC\xEC\x85\x8B 1\""), true},
        {"name of four-byte characters", oneLook("\"name\":\"\xF0\x9F\x98\x80\""), true},
        {"name of every sequence length at its bounds",
         oneLook("\"name\":\"a\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF\xC3\xA9z\""), true},
        {"overlong two-byte", oneLook("\"name\":\"\xC1\xBF\""), false},
        {"overlong three-byte", oneLook("\"name\":\"\xE0\x9F\xBF\""), false},
        {"cut sequence before quote", oneLook("\"name\":\"\xE4\xB8\""), false},
        {"stray continuation byte", oneLook("\"name\":\"\x80\""), false},
        {"escaped slash and quote", oneLook(R"("name":"\/\"\\")"), true},
        {"escaped nul", oneLook(R"("name":"a\u0000b")"), true},
        {"cut unicode escape", oneLook(R"("name":"\u12")"), false},
        {"escape then bad utf-8", oneLook("\"name\":\"\\n\xC0\x80\""), false},
        {"escape then Hangul", oneLook("\"name\":\"\\n\xED\x94\x84\""), true},
        // Qt's conversion from UTF-8 drops a byte order mark that opens a text, so a string
        // read from its bytes must do the same.
        {"id opened by a byte order mark", R"([{"id":")" "\xEF\xBB\xBF" R"(5B0E7C41-8D2A-4F36-B1C9-0A6E3D2F7B00","name":"a","values":[],"sat":1}])", true},
        // A parsed key keeps its bytes, the mark included: it is another key than "sat".
        {"key opened by a byte order mark", oneLook("\"\xEF\xBB\xBFsat\":2"), true},
        {"key opened by a byte order mark, value bad", oneLook("\"\xEF\xBB\xBFsat\":\"x\""), true},
        {"byte order mark opening an escaped text", oneLook("\"name\":\"\xEF\xBB\xBF\\n\""), true},
        {"byte order mark after an escape", oneLook("\"name\":\"\\n\xEF\xBB\xBF\""), true},
        {"two byte order marks", oneLook("\"name\":\"\xEF\xBB\xBF\xEF\xBB\xBFx\""), true},
        {"byte order mark inside a text", oneLook("\"name\":\"a\xEF\xBB\xBF\""), true},
        {"escaped byte order mark", oneLook(R"("name":"\ufeffx")"), true},
        {"display token opened by a byte order mark", oneLook(QByteArray(workspace).replace("\"A\":{", "\"\xEF\xBB\xBF\x41\":5,\"A\":{") + "}"), false},
        {"two keys of one display token", oneLook(QByteArray(workspace).replace("\"A\":{", "\"A\":{\"size\":\"2\",\"hz\":\"h\",\"x\":1,\"y\":1},\"\xEF\xBB\xBF\x41\":{") + "}"), true},
        {"two keys of one token beyond the basic plane", oneLook(QByteArray(workspace).replace("\"A\":{", "\"\xEF\xBB\xBF\xF0\x9F\x98\x80\":{\"size\":\"2\",\"hz\":\"h\",\"x\":1,\"y\":1},\"\xF0\x9F\x98\x80\":{") + "}"), true},
        {"escaped and raw mark in display keys", oneLook(QByteArray(workspace).replace("\"A\":{", "\"\\ufeffA\":5,\"\xEF\xBB\xBF\x41\":{") + "}"), true},
        {"key with bad utf-8", oneLook("\"\xFF\":1"), false},
        {"key not a string", oneLook("x:1"), false},
        {"missing colon", oneLook(R"("x" 1)"), false},
        {"missing value", oneLook(R"("x":)"), false},
        // Nesting counted through every kind of record up to where the extra value sits.
        {"nesting in a part within the limit", oneLook(R"("parts":[{"token":"A","name":"n","values":[],"sat":0,"x":)" + QByteArray(1020, '[') + QByteArray(1020, ']') + "}]"), true},
        {"nesting in a part past the limit", oneLook(R"("parts":[{"token":"A","name":"n","values":[],"sat":0,"x":)" + QByteArray(1021, '[') + QByteArray(1021, ']') + "}]"), false},
        {"nesting in a screen within the limit", oneLook(QByteArray(workspace).replace("\"x\":0", "\"z\":" + QByteArray(1019, '[') + QByteArray(1019, ']') + ",\"x\":0") + "}"), true},
        {"nesting in a screen past the limit", oneLook(QByteArray(workspace).replace("\"x\":0", "\"z\":" + QByteArray(1020, '[') + QByteArray(1020, ']') + ",\"x\":0") + "}"), false},
        {"objects nested in an unknown key", oneLook("\"x\":" + QByteArray("{\"a\":").repeated(1022) + "1" + QByteArray(1022, '}')), true},
        {"objects nested past the limit", oneLook("\"x\":" + QByteArray("{\"a\":").repeated(1023) + "1" + QByteArray(1023, '}')), false},
    };
}

// A look of every kind of member, with escapes, duplicates and text beyond ASCII.
QByteArray richSample()
{
    return oneLook(R"("n\u0061me":"\ud800\q\u0041","parts":[{"token":"A","name":")" "\xED\x94\x84" R"(","values":[-0.0,.5,1.,1e3],"sat":0}],)"
                   R"("calibration":9e15,)" + workspace + R"(,"host":"A","percent":50.0})", "0.9")
        + "\n";
}

// Each row is checked twice: the direct reader against the table, then its result against the
// document path. The first check is needed because two readers that agree could still both be
// wrong.
TEST(JsonReaderTest, TakesAndRefusesAsTheDocumentPathWithTheSameValues)
{
    // The expectations in this loop are not fatal, so one bad row does not hide the rows after it.
    for (const Case& c : cases()) {
        // Adds the row's label to any failure below, which would otherwise show only the same few
        // lines for every row.
        SCOPED_TRACE(c.what);
        const auto direct = JsonReader::lookList(c.bytes);
        const auto reference = DocumentDecode::lookList(c.bytes);
        EXPECT_EQ(direct.has_value(), c.taken);
        // Compares the whole optional results and not only their presence, so a value read
        // differently fails even where both paths take the input.
        EXPECT_TRUE(DocumentDecode::identical(direct, reference));
        // The same look inside a looks file.
        const QByteArray file = "{\"version\":1,\"presets\":" + c.bytes + "}";
        // Only agreement is asked for here, not the table's verdict. A list of exactly 1024 levels
        // becomes 1025 inside the file's object, and a byte order mark that opened the input now
        // stands in the middle of it.
        EXPECT_TRUE(DocumentDecode::identical(JsonReader::looksFile(file), DocumentDecode::looksFile(file)));
    }
}

// Cut anywhere, the sample is refused by both paths alike: no prefix is a whole document.
TEST(JsonReaderTest, RefusesTheSampleCutAtEveryByte)
{
    // Bare and inside a file, the whole sample must be taken first. Otherwise the loops below
    // would pass for nothing, since every cut of a refused text is refused too; hence the fatal
    // ASSERT checks.
    const QByteArray sample = richSample();
    ASSERT_TRUE(JsonReader::lookList(sample).has_value());
    ASSERT_TRUE(DocumentDecode::identical(JsonReader::lookList(sample), DocumentDecode::lookList(sample)));
    const QByteArray file = "{\"version\":1,\"presets\":" + sample + "}";
    ASSERT_TRUE(JsonReader::looksFile(file).has_value());
    // Stops one short of the last possible cut: a cut at size - 1 removes just the final newline
    // and leaves a complete list, which is taken. Cut 0 is the empty input.
    for (qsizetype cut = 0; cut + 1 < sample.size(); ++cut) {
        SCOPED_TRACE(cut);
        const QByteArray head = sample.left(cut);
        EXPECT_FALSE(JsonReader::lookList(head).has_value());
        EXPECT_FALSE(DocumentDecode::lookList(head).has_value());
    }
    // Here the last byte is the closing brace, so even the cut at size - 1 leaves an unfinished
    // object and the loop can run to the end. The sample's newline now lies before that brace and
    // needs no exception.
    for (qsizetype cut = 0; cut < file.size(); ++cut) {
        SCOPED_TRACE(cut);
        EXPECT_FALSE(JsonReader::looksFile(file.left(cut)).has_value());
        EXPECT_FALSE(DocumentDecode::looksFile(file.left(cut)).has_value());
    }
}

// Covers the outer object: both keys must be there, in either order, and a later equal key
// replaces an earlier one.
TEST(JsonReaderTest, LooksFileKeysAsTheDocumentPath)
{
    // The version must be a whole number that fits 64 bits: 1.0 and 2^63-1 are taken, 1.5 and 2^63
    // are not. Its value is not limited to 1, as the row ending in version 2 shows. A bad look
    // under an earlier "presets" does no harm when a later one replaces it, but 1e400 is refused
    // even under an unknown key.
    const std::vector<std::pair<QByteArray, bool>> files = {
        {R"({"presets":[],"version":1})", true},
        {R"({"presets":[],"version":1.0})", true},
        {R"({"presets":[],"version":1.5})", false},
        {R"({"presets":[],"version":null})", false},
        {R"({"presets":[]})", false},
        {R"({"presets":{},"version":1})", false},
        {R"({"version":"1","presets":[],"version":2})", true},
        {R"([])", false},
        {R"({"presets":[{}],"presets":[],"version":1})", true},
        {R"({"presets":[],"presets":[{}],"version":1})", false},
        {R"({"pre\u0073ets":[],"v\u0065rsion":1})", true},
        {R"({"presets":[],"version":9223372036854775807})", true},
        {R"({"presets":[],"version":9223372036854775808})", false},
        {R"({"presets":[],"version":1,"extra":{"a":[1,{"b":null}]}})", true},
        {R"({"presets":[],"version":1,"extra":1e400})", false},
        {R"({"presets":[],"version":1} )", true},
        {R"({"presets":[],"version":1}})", false},
    };
    for (const auto& [bytes, taken] : files) {
        // The rows have no labels, so the input itself names the failing one.
        SCOPED_TRACE(bytes.toStdString());
        const auto direct = JsonReader::looksFile(bytes);
        EXPECT_EQ(direct.has_value(), taken);
        EXPECT_TRUE(DocumentDecode::identical(direct, DocumentDecode::looksFile(bytes)));
    }
}

} // namespace

namespace {

// An id is read from its digits straight: it must give what QUuid's own parser gives, in
// either letter case, and nothing for any other form.
TEST(StrictJsonUuid, ReadsCanonicalTextAsQUuidParsesIt)
{
    // Beside both letter cases, these put set bits at the ends of the groups, where a digit
    // shifted to the wrong place would show. The all-zero text is a valid id and must give a
    // value.
    const char* const canonical[] = {
        "5B0E7C41-8D2A-4F36-B1C9-0A6E3D2F7B00", "5b0e7c41-8d2a-4f36-b1c9-0a6e3d2f7b00",
        "5b0E7c41-8D2a-4f36-B1c9-0a6E3d2F7b00", "00000000-0000-0000-0000-000000000000",
        "FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF", "01234567-89AB-CDEF-fedc-ba9876543210",
        "80000000-0001-8000-00FF-FF0000000001",
    };
    for (const char* text : canonical) {
        SCOPED_TRACE(text);
        // QUuid::fromString returns a null id for text it can't parse, which equals the all-zero
        // id. The results below are optionals, and an empty one never equals an id, so a refusal
        // can't pass for that null id.
        const QUuid expected = QUuid::fromString(QLatin1StringView(text));
        EXPECT_EQ(StrictJson::uuid(QString::fromLatin1(text)), expected);
        // The same text goes in as UTF-16 and as Latin-1, since both argument types are accepted
        // and must agree.
        EXPECT_EQ(StrictJson::uuid(QLatin1StringView(text)), expected);
    }
    // Fresh random ids go out as text and back, through the project's own writer and through Qt's,
    // whose text has lower-case digits.
    for (int i = 0; i < 64; ++i) {
        const QUuid id = QUuid::createUuid();
        EXPECT_EQ(StrictJson::uuid(StrictJson::uuidText(id)), id);
        EXPECT_EQ(StrictJson::uuid(id.toString(QUuid::WithoutBraces)), id);
    }
    // The first four have the wrong length: 38, 32, 35 and 37 characters instead of 36. The others
    // have 36 but one wrong character: a plus where a hyphen belongs, or a space, G or colon where
    // a digit belongs. G and the colon come right after F and 9 in ASCII, so a range check that is
    // off by one would let them in.
    const char* const refused[] = {
        "{5B0E7C41-8D2A-4F36-B1C9-0A6E3D2F7B00}", "5B0E7C418D2A4F36B1C90A6E3D2F7B00",
        "5B0E7C41-8D2A-4F36-B1C9-0A6E3D2F7B0", "5B0E7C41-8D2A-4F36-B1C9-0A6E3D2F7B000",
        "5B0E7C41-8D2A-4F36-B1C9+0A6E3D2F7B00", "5B0E7C41-8D2A-4F36-B1C9-0A6E3D2F7B0G",
        "5B0E7C4 -8D2A-4F36-B1C9-0A6E3D2F7B00", "5B0E7C41-8D2A-4F36-B1C9-0A6E3D2F7B0:",
    };
    // A refusal must be an empty optional for both text types, not a null id.
    for (const char* text : refused) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(StrictJson::uuid(QString::fromLatin1(text)).has_value());
        EXPECT_FALSE(StrictJson::uuid(QLatin1StringView(text)).has_value());
    }
}

} // namespace
