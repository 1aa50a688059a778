// The direct looks reader against Qt's document and the strict getters, on inputs where a
// JSON reader most easily parts ways: each must be taken or refused as the table says, by
// both paths alike, with the very same values.

#include "DocumentDecode.h"
#include "looks/JsonWriter.h"

#include <gtest/gtest.h>

namespace {

const char* const id = R"("id":"5B0E7C41-8D2A-4F36-B1C9-0A6E3D2F7B00")";
const char* const vector17 = "[0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0]";

// One look with the given members after a valid id, name and vector.
QByteArray oneLook(const QByteArray& members, const QByteArray& sat = "1")
{
    return "[{" + QByteArray(id) + R"(,"name":"a","values":)" + vector17 + ",\"sat\":" + sat
        + (members.isEmpty() ? QByteArray() : "," + members) + "}]";
}

const QByteArray workspace = R"("workspace":{"displays":{"A":{"size":"1 × 1","hz":"60 Hz","x":0,"y":-5}},)"
                             R"("modes":true,"layout":false,"split":false,"divider":false,"roomy":false)";

struct Case {
    const char* what;
    QByteArray bytes;
    bool taken;
};

std::vector<Case> cases()
{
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
    };
}

TEST(JsonReaderTest, TakesAndRefusesAsTheDocumentPathWithTheSameValues)
{
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.what);
        const auto direct = JsonReader::lookList(c.bytes);
        const auto reference = DocumentDecode::lookList(c.bytes);
        EXPECT_EQ(direct.has_value(), c.taken);
        EXPECT_TRUE(DocumentDecode::identical(direct, reference));
        // The same look inside a looks file.
        const QByteArray file = "{\"version\":1,\"presets\":" + c.bytes + "}";
        EXPECT_TRUE(DocumentDecode::identical(JsonReader::looksFile(file), DocumentDecode::looksFile(file)));
    }
}

TEST(JsonReaderTest, LooksFileKeysAsTheDocumentPath)
{
    const std::vector<std::pair<QByteArray, bool>> files = {
        {R"({"presets":[],"version":1})", true},
        {R"({"presets":[],"version":1.0})", true},
        {R"({"presets":[],"version":1.5})", false},
        {R"({"presets":[],"version":null})", false},
        {R"({"presets":[]})", false},
        {R"({"presets":{},"version":1})", false},
        {R"({"version":"1","presets":[],"version":2})", true},
        {R"([])", false},
    };
    for (const auto& [bytes, taken] : files) {
        SCOPED_TRACE(bytes.toStdString());
        const auto direct = JsonReader::looksFile(bytes);
        EXPECT_EQ(direct.has_value(), taken);
        EXPECT_TRUE(DocumentDecode::identical(direct, DocumentDecode::looksFile(bytes)));
    }
}

} // namespace
