// The looks file: export and import through the controller, the merge's collision and limit
// rules, hostile files (each leaving the store's bytes, the list and the undo history as
// they were), and the store's own write that puts the previous bytes back on a mismatch.

#include "core/Control.h"
#include "looks/LookBook.h"
#include "looks/PresetFile.h"

#include "DefaultSceneIds.h"
#include "FixedLooks.h"
#include "SimFixture.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFileDialog>
#include <QTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QDir>
#include <QFileInfo>

namespace {

using scene::laptopToken;
using scene::with;

// Every call draws a new random id, so two looks built with the same name and values still differ
// by id.
Look single(const QString& name, std::vector<double> values = neutral)
{
    return Look{QUuid::createUuid(), name, std::move(values), 1, std::nullopt, std::nullopt, std::nullopt};
}

// The part's display name is its token in upper case, so one argument settles both; the 1 is the
// part's own sat.
ProfilePart part(const QString& token, std::vector<double> values = neutral)
{
    return ProfilePart{token, token.toUpper(), std::move(values), 1};
}

// The look's own values stay neutral and the settings sit in the parts. An empty vector gives
// parts that are present but empty, which is not the same as the nullopt in single(); the "no
// parts" case depends on that.
Look multi(const QString& name, std::vector<ProfilePart> parts)
{
    return Look{QUuid::createUuid(), name, neutral, 1, std::move(parts), std::nullopt, std::nullopt};
}

// Only for looks that toJson can express, since the result is dereferenced directly.
QJsonObject lookJson(const Look& look) { return *look.toJson(); }

// The version is a QJsonValue, not an int, so a test can pass 2, 1.5 or a string. The compact form
// matters as well: the overflow case searches for "sat":1 written without a space.
QByteArray fileBytes(const QJsonArray& presets, const QJsonValue& version = 1)
{
    return QJsonDocument(QJsonObject{{"version", version}, {"presets", presets}}).toJson(QJsonDocument::Compact);
}

class PresetFileTest : public SimTest {
protected:
    // The controller is a member, so it is already built when this body runs. It has to be
    // refreshed after the scene is loaded to work from that scene.
    PresetFileTest()
    {
        sim.loadDefaultScene();
        c.refresh();
    }

    // Truncates, so a loop can reuse the default name without leftovers from a longer file. The
    // QFile closes on return, which flushes the bytes before the caller opens the path.
    QString write(const QByteArray& bytes, const QString& name = QStringLiteral("file.json"))
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        // EXPECT and not ASSERT, because gtest's ASSERT macros can only be used in functions
        // returning void.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return path;
    }

    // The raw bytes under the key, not decoded looks, so a rewrite that decodes to the same list
    // would still show as a difference.
    QByteArray storedBytes() const { return store.dataForKey(LookBook::key); }

    QTemporaryDir dir;
    // A random suite name gives each test a store of its own. It is declared before the
    // controller, which is constructed from it.
    Defaults store = *Defaults::suite(QStringLiteral("QV.PresetFile.") + QUuid::createUuid().toString(QUuid::WithoutBraces));
    Control c{store};
};

} // namespace

TEST_F(PresetFileTest, ExportThenImportIntoAnEmptyStoreGivesEqualLooks)
{
    // The display key "a" matches the token of the look's only part; an import refuses a workspace
    // that names a display without a part.
    Workspace desk{{{QStringLiteral("a"), {QStringLiteral("1920 × 1080"), QStringLiteral("60 Hz"), 0, 0}}},
                   true, true, false, std::nullopt, std::nullopt, true, false};
    Look workspace = multi(QStringLiteral("책상"), {part(QStringLiteral("a"), with(neutral, 3, 5))});
    workspace.workspace = desk;
    Look calibrated = multi(QStringLiteral("Two"), {part(QStringLiteral("a")), part(QStringLiteral("b"), with(neutral, 6, 40))});
    calibrated.calibration = 721692800.1234567;
    // One plain look, one with parts and a calibration, and one with a workspace, so the optional
    // fields all make the round trip.
    const std::vector<Look> looks{single(QStringLiteral("밤"), with(neutral, 0, 61.25)), calibrated, workspace};
    ASSERT_TRUE(c.commit(looks));

    const QString path = dir.filePath(QStringLiteral("Quorvel-Presets.json"));
    c.exportFile(path);
    EXPECT_EQ(*c.status, QStringLiteral("프리셋 3개 내보냄"));
    QFile exported(path);
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    const QByteArray text = exported.readAll();
    // Pretty-printed with sorted keys.
    EXPECT_TRUE(text.contains("\n    \"presets\""));
    EXPECT_LT(text.indexOf("\"presets\""), text.indexOf("\"version\""));
    // Sorting applies inside nested objects too: these two keys belong to the workspace, and "dis"
    // comes before "div".
    EXPECT_LT(text.indexOf("\"displays\""), text.indexOf("\"divider\""));

    // A second controller on its own empty store, so whatever it ends up with can only have come
    // through the file.
    Control fresh{*Defaults::suite(QStringLiteral("QV.PresetFile.empty.") + QUuid::createUuid().toString(QUuid::WithoutBraces))};
    fresh.refresh();
    fresh.importFile(path);
    EXPECT_EQ(*fresh.status, QStringLiteral("프리셋 3개 가져옴"));
    EXPECT_EQ(*fresh.looks, looks);
    // The controller's list and the list read back from the store are checked separately, since an
    // import has to update both.
    EXPECT_EQ(*fresh.book.items(), looks);

    // The same file into the same list adds nothing.
    fresh.importFile(path);
    EXPECT_EQ(*fresh.status, QStringLiteral("이미 저장된 프리셋입니다."));
    EXPECT_EQ(fresh.looks->size(), 3u);

    // One undo step takes the whole import away.
    fresh.undoStep();
    // This also shows that the second import recorded no step: if it had, a single undo would lead
    // back to the same three looks.
    EXPECT_TRUE(fresh.looks->empty());
}

// A fixed list through the controller: the store and an export file get the very bytes
// earlier versions wrote, and the export replaces a file the user linked to in place, with
// the link and the file's mode kept.
TEST_F(PresetFileTest, ExportWritesTheBytesEarlierVersionsWroteThroughTheUsersLink)
{
    const auto sha256 = [](const QByteArray& bytes) {
        return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString();
    };
    // The list must be the same on every run. Looks from single() would not do, because their
    // random ids would change the bytes and so the hashes.
    ASSERT_TRUE(c.commit(fixed::fixedLooks()));
    EXPECT_EQ(sha256(storedBytes()), "c6a59c15f5fab578616dc82c8afedd7ab4e90795ad04da052780e0eab2fc5ba7");

    const QString target = write("old", QStringLiteral("target.json"));
    // Owner read and write plus group read, a mode a newly created file is unlikely to get by
    // default, so a replacement that lost the old mode would be noticed.
    ASSERT_TRUE(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
    // Read back instead of reusing the flags set above, because Qt also reports the current user's
    // permission bits, which were not in that set.
    const QFileDevice::Permissions mode = QFile::permissions(target);
    const QString link = dir.filePath(QStringLiteral("Quorvel-Presets.json"));
    ASSERT_TRUE(QFile::link(target, link));
    c.exportFile(link);
    EXPECT_EQ(*c.status, QStringLiteral("프리셋 4개 내보냄"));

    // The export was given the link, but the bytes are read from the target: they must have
    // arrived behind the link.
    QFile exported(target);
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    const QByteArray bytes = exported.readAll();
    EXPECT_EQ(bytes.size(), 5981);
    EXPECT_EQ(sha256(bytes), "a631c7e37ae591241a5a4e73de28391a7d62585676aacb366918975af300db2e");
    // Renaming a finished file over the link's own path would leave a plain file here and the
    // target still holding "old".
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(QFile::permissions(target), mode);
}

TEST_F(PresetFileTest, CollisionsRenewIdentitiesAndNumberNames)
{
    // Both looks share id and name and differ only in one value of part "b", so the merge has to
    // look inside the parts to tell them apart.
    const Look one = multi(QStringLiteral("One"), {part(QStringLiteral("a")), part(QStringLiteral("b"))});
    Look changed = one;
    (*changed.parts)[1].values = with(neutral, 13, 3);

    // The list already holds "one", so the file's first look is dropped as a duplicate. The second
    // has a known id but other content, so it is added with a new id and a numbered name: 1 + 0 +
    // 1 = 2 looks.
    const auto merged = PresetFile{1, {one, changed}}.merging({one});
    ASSERT_TRUE(merged);
    ASSERT_EQ(merged->size(), 2u);
    EXPECT_EQ((*merged)[0], one);
    EXPECT_NE((*merged)[1].id, one.id);
    EXPECT_EQ((*merged)[1].name, QStringLiteral("One 2"));

    // The same content under another id and calibration is a duplicate.
    Look copy = one;
    copy.id = QUuid::createUuid();
    copy.calibration = referenceSeconds(QDateTime::currentDateTimeUtc());
    const PresetFile copyFile{1, {copy}};
    EXPECT_EQ(copyFile.merging({one})->size(), 1u);

    // Two new looks of one name in one file.
    const PresetFile dupFile{1, {single("Dup", with(neutral, 0, 90)), single("Dup", with(neutral, 0, 80))}};
    const auto twice = dupFile.merging({});
    ASSERT_TRUE(twice);
    // Names are checked against looks taken earlier from the same file, not just against the
    // current list. The first comer keeps its name.
    EXPECT_EQ((*twice)[0].name, QStringLiteral("Dup"));
    EXPECT_EQ((*twice)[1].name, QStringLiteral("Dup 2"));

    // A taken name is cut to 33 characters and tried without a number first; only if that is taken
    // too does " 2" follow. Forty syllables thus become 33, then 33 + 2 = 35, within the limit of
    // 40. "One" is shorter than 33, so its cut is itself and it goes straight to "One 2".
    struct Cut { QString name; std::vector<QString> taken; QString expected; };
    const QString forty = QString(40, u'가');
    const QString thirtyThree = QString(33, u'가');
    const QString spaces = QString(33, u' ') + QStringLiteral("X");
    for (const Cut& k : {Cut{forty, {forty}, thirtyThree},
                         Cut{forty, {forty, thirtyThree}, thirtyThree + QStringLiteral(" 2")},
                         // A blank 33-character prefix numbers from the trimmed name instead.
                         Cut{spaces, {spaces}, QStringLiteral("X")},
                         Cut{spaces, {spaces, QStringLiteral("X")}, QStringLiteral("X 2")}}) {
        std::vector<Look> current;
        for (const QString& n : k.taken) current.push_back(single(n));
        // The changed first value matters: with neutral values the look would equal the taken one
        // of the same name and be skipped as a duplicate, never reaching the renaming.
        const PresetFile file{1, {single(k.name, with(neutral, 0, 77))}};
        const auto result = file.merging(current);
        ASSERT_TRUE(result) << k.name.toStdString();
        EXPECT_EQ(result->back().name, k.expected) << k.name.toStdString();
        EXPECT_FALSE(result->back().name.trimmed().isEmpty());
    }
}

TEST_F(PresetFileTest, LimitsOfOneLook)
{
    // Merging into an empty list rules out duplicates and name collisions, so the answer depends
    // on the look's own validity alone.
    const auto accepts = [](const Look& look) {
        const PresetFile file{1, {look}};
        return file.merging({}).has_value();
    };
    // Tokens t0, t1 and so on are distinct, because a repeated token is refused by itself and
    // would hide the limit on the count.
    const auto parts = [](int n) {
        std::vector<ProfilePart> out;
        for (int i = 0; i < n; ++i) out.push_back(part(QStringLiteral("t") + QString::number(i)));
        return out;
    };
    struct Case { const char* what; Look look; bool accepted; };
    const std::vector<double> short14(neutral.begin(), neutral.begin() + 14);
    const std::vector<double> short13(neutral.begin(), neutral.begin() + 13);
    Look withShortPart = multi("p", {part("a", short13)});
    Look badPart = multi("p", {ProfilePart{"a", "A", neutral, 2.01}});
    // Most limits come as a pair, the last accepted value and the first refused one: 40 and 41
    // characters, 64 and 65 parts, sat 2 and 2.01. Blank names are refused, yet spaces around a
    // real name are no obstacle. Short vectors are filled up, but an empty one is refused.
    const std::vector<Case> cases{
        {"40 syllables", single(QString(40, u'가')), true},
        {"41 syllables", single(QString(41, u'가')), false},
        {"spaces only", single(QStringLiteral("   ")), false},
        {"spaces kept", single(QStringLiteral(" A ")), true},
        {"empty values", single("e", {}), false},
        {"14 values padded", single("s", short14), true},
        {"13-value part padded", withShortPart, true},
        {"value out of range", single("r", with(neutral, 0, 101)), false},
        {"sat 2", Look{QUuid::createUuid(), "s", neutral, 2, std::nullopt, std::nullopt, std::nullopt}, true},
        {"sat 2.01", Look{QUuid::createUuid(), "s", neutral, 2.01, std::nullopt, std::nullopt, std::nullopt}, false},
        {"part sat 2.01", badPart, false},
        {"64 parts", multi("m", parts(64)), true},
        {"65 parts", multi("m", parts(65)), false},
        {"no parts", multi("m", {}), false},
        {"two parts one token", multi("m", {part("a"), part("a")}), false},
        {"empty token", multi("m", {part("")}), false},
        {"token 128", multi("m", {part(QString(128, u'k'))}), true},
        {"token 129", multi("m", {part(QString(129, u'k'))}), false},
        {"part name 256", multi("m", {ProfilePart{"a", QString(256, u'n'), neutral, 1}}), true},
        {"part name 257", multi("m", {ProfilePart{"a", QString(257, u'n'), neutral, 1}}), false},
    };
    for (const Case& k : cases) EXPECT_EQ(accepts(k.look), k.accepted) << k.what;
    Look paddedSource = single("pad", short14);
    const PresetFile padded{1, {paddedSource}};
    // The missing entries are filled from neutral: its first 14 values plus the padding equal
    // neutral again. The merged look carries the full vector, not the short one from the file.
    EXPECT_EQ(padded.merging({})->front().values, neutral);

    PresetFile thousand{1, {}};
    // These looks share neutral values, and ids do not count in the comparison, so it is the
    // differing names that keep them from being merged as duplicates.
    for (int i = 0; i < 1000; ++i) thousand.presets.push_back(single(QString::number(i)));
    EXPECT_EQ(thousand.merging({})->size(), 1000u);
    thousand.presets.push_back(single("1000"));
    // One look over the limit refuses the whole merge; the first 1000 are not taken on their own.
    EXPECT_FALSE(thousand.merging({}));
    const PresetFile none{1, {}};
    // A file without looks is a failure, not a merge that adds nothing.
    EXPECT_FALSE(none.merging({}));
    const PresetFile version2{2, {single("v")}};
    EXPECT_FALSE(version2.merging({}));
}

TEST_F(PresetFileTest, HostileFilesChangeNothing)
{
    const Look kept = single(QStringLiteral("Kept"), with(neutral, 0, 88));
    ASSERT_TRUE(c.commit({kept}));
    // Taken after the commit, so the bytes and the history length below describe a store that
    // already holds one look.
    const QByteArray before = storedBytes();
    const std::size_t history = c.history->size();
    // Guards the comparisons below, which would prove little if the store were empty from the
    // start.
    ASSERT_FALSE(before.isEmpty());

    // The base for the damaged looks: edited() copies it and replaces one key, so each such case
    // has a single reason to be refused.
    const QJsonObject valid = lookJson(single(QStringLiteral("Valid")));
    const auto edited = [&valid](const char* key, const QJsonValue& value) {
        QJsonObject o = valid;
        o.insert(QString::fromLatin1(key), value);
        return o;
    };
    // The only part has the token "a" while the workspace lists display "b", so the arrangement
    // refers to a display the look does not have.
    QJsonObject deskLook = lookJson(multi(QStringLiteral("Desk"), {part(QStringLiteral("a"))}));
    deskLook.insert("workspace", QJsonObject{{"displays", QJsonObject{{"b", QJsonObject{{"size", "1 × 1"}, {"hz", "60 Hz"}, {"x", 0}, {"y", 0}}}}},
                                             {"modes", true}, {"layout", true}, {"split", false}, {"divider", true}, {"roomy", false}});
    // Here the display does match the part "a", which leaves the origin x = 0.5 as the only thing
    // wrong.
    QJsonObject fractional = deskLook;
    fractional.insert("workspace", QJsonObject{{"displays", QJsonObject{{"a", QJsonObject{{"size", "1 × 1"}, {"hz", "60 Hz"}, {"x", 0.5}, {"y", 0}}}}},
                                               {"modes", true}, {"layout", true}, {"split", false}, {"divider", true}, {"roomy", false}});

    struct Hostile { const char* what; QByteArray bytes; };
    // The binary case passes its length, 10, because the NUL bytes would otherwise end the string
    // early. The overflow is patched into the text, as 1e999 does not fit in a double and could
    // not be put into a QJsonObject. In the poisoned case the valid first look must not be
    // imported either.
    const std::vector<Hostile> files{
        {"not JSON", "{\"version\": 1, \"presets\": ["},
        {"top-level array", "[]"},
        {"empty file", ""},
        {"binary", QByteArray("\x89PNG\r\n\x1a\n\0\0", 10)},
        {"version missing", QJsonDocument(QJsonObject{{"presets", QJsonArray{valid}}}).toJson()},
        {"version 2", fileBytes({valid}, 2)},
        {"version fractional", fileBytes({valid}, 1.5)},
        {"version a string", fileBytes({valid}, "1")},
        {"presets not an array", QJsonDocument(QJsonObject{{"version", 1}, {"presets", valid}}).toJson()},
        {"no looks", fileBytes({})},
        {"name a number", fileBytes({edited("name", 5)})},
        {"values a string", fileBytes({edited("values", "0,0")})},
        {"value a string", fileBytes({edited("values", QJsonArray{100, "x"})})},
        {"sat null", fileBytes({edited("sat", QJsonValue::Null)})},
        {"id not a UUID", fileBytes({edited("id", "not-a-uuid")})},
        {"id with braces", fileBytes({edited("id", "{" + valid["id"].toString() + "}")})},
        {"parts an object", fileBytes({edited("parts", QJsonObject{})})},
        {"part missing sat", fileBytes({edited("parts", QJsonArray{QJsonObject{{"token", "a"}, {"name", "A"}, {"values", QJsonArray{}}}})})},
        {"poisoned look after a valid one", fileBytes({valid, edited("values", QJsonArray{})})},
        {"numeric overflow", fileBytes({valid}).replace("\"sat\":1", "\"sat\":1e999")},
        {"calibration overflow", fileBytes({edited("calibration", 1e300)})},
        {"workspace pointing nowhere", fileBytes({deskLook})},
        {"workspace origin fractional", fileBytes({fractional})},
        {"workspace a string", fileBytes({edited("workspace", "desk")})},
    };
    for (const Hostile& h : files) {
        // Cleared on each round, so the message from the previous file cannot satisfy the check
        // for this one.
        c.status = QString();
        c.importFile(write(h.bytes));
        EXPECT_EQ(*c.status, QStringLiteral("가져오기 실패 · Ondalis JSON 파일을 확인하세요.")) << h.what;
        EXPECT_EQ(storedBytes(), before) << h.what;
        EXPECT_EQ(*c.looks, std::vector<Look>{kept}) << h.what;
        // A failed import must not add an undo step, even one that would change nothing.
        EXPECT_EQ(c.history->size(), history) << h.what;
    }

    // Size and kind: a folder, a missing file, one byte over the bound.
    const QString folder = dir.filePath(QStringLiteral("folder.json"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QByteArray big = fileBytes({valid});
    // Trailing spaces are legal JSON whitespace, so the padded file is still valid and its size,
    // maxBytes + 1, is the only reason to refuse it.
    big.append(QByteArray(PresetFile::maxBytes + 1 - big.size(), ' '));
    for (const QString& path : {folder, dir.filePath(QStringLiteral("missing.json")), write(big, "big.json")}) {
        c.status = QString();
        c.importFile(path);
        EXPECT_EQ(*c.status, QStringLiteral("가져오기 실패 · Ondalis JSON 파일을 확인하세요.")) << path.toStdString();
        EXPECT_EQ(storedBytes(), before);
    }
    // Exactly the bound is read.
    big.chop(1);
    c.importFile(write(big, "exact.json"));
    // One space less and the same content goes in, which shows that the refusal above was about
    // size alone.
    EXPECT_EQ(*c.status, QStringLiteral("프리셋 1개 가져옴"));

    // A file holding more than its size said when it was opened (a kernel file says 0) is
    // read on to its end.
    QFile kernel(QStringLiteral("/proc/self/cmdline"));
    ASSERT_TRUE(kernel.open(QIODevice::ReadOnly));
    const QByteArray whole = kernel.readAll();
    // States the premise: the reported size is 0 although bytes can be read. A reader that trusted
    // the size would return nothing.
    ASSERT_EQ(QFileInfo(kernel.fileName()).size(), 0);
    ASSERT_GT(whole.size(), 1);
    EXPECT_EQ(PresetFile::readBounded(kernel.fileName()), std::optional<QByteArray>(whole));
}

TEST_F(PresetFileTest, IntegralNumbersAreIntegersFractionalOnesAreNot)
{
    const QJsonObject look = lookJson(single(QStringLiteral("I")));
    // JSON has one number type, so 1.0 must count as the integer 1.
    ASSERT_TRUE(PresetFile::decode(fileBytes({look}, 1.0)));
    EXPECT_EQ(PresetFile::decode(fileBytes({look}, 1.0))->version, 1);
    EXPECT_FALSE(PresetFile::decode(fileBytes({look}, 1.25)));
    // 1e300 has no fractional part but lies far outside the range of an integer, so it has to be
    // refused and not converted.
    EXPECT_FALSE(PresetFile::decode(fileBytes({look}, 1e300)));
}

TEST_F(PresetFileTest, RefusedWhileTheStoreIsUnreadable)
{
    // Bytes that do not decode as a list of looks; the refresh then sets bookError, on which the
    // refusals below rest.
    store.set(LookBook::key, PlistValue(QByteArray("garbage")));
    c.refresh();
    ASSERT_TRUE(c.bookError);
    int asked = 0;
    // Counts its calls. The refusal must come before the user is asked for a file, for export and
    // import alike.
    Control::setTransferChooserForTesting([&asked](bool) -> std::optional<QString> {
        ++asked;
        return std::nullopt;
    });
    Control::setChartProgramForTesting(QStringLiteral("/bin/cat")); // a chart that runs
    c.chart = 2;
    c.transfer(true);
    c.transfer(false);
    // The chooser is set through a static function, so it would outlast this test and answer in
    // later ones if it were not reset.
    Control::setTransferChooserForTesting({});
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(*c.status, QStringLiteral("프리셋 읽기 오류"));
    // A transfer that goes ahead sets the chart to 0, as the next test shows. A refused one must
    // leave it alone, so the store is checked first.
    EXPECT_EQ(*c.chart, 2);
    c.chart = 0;
    Control::setChartProgramForTesting(QString());
    // The unreadable bytes stay as they are; neither direction may replace them with a new list.
    EXPECT_EQ(storedBytes(), QByteArray("garbage"));
}

TEST_F(PresetFileTest, TransferAsksForAFileAndACancelSaysNothing)
{
    ASSERT_TRUE(c.commit({single(QStringLiteral("A"))}));
    std::vector<bool> asked;
    std::optional<QString> answer;
    // Reads "answer" by reference, so the test steers later calls by assigning it: nullopt stands
    // for a cancel, a path for a choice.
    Control::setTransferChooserForTesting([&](bool importing) {
        asked.push_back(importing);
        // The flag has to be up while the chooser runs and down again afterwards, after a cancel
        // too.
        EXPECT_TRUE(c.fileDialog);
        return answer;
    });
    c.chart = 3;
    c.status = QStringLiteral("before");
    c.transfer(false);
    EXPECT_EQ(*c.status, QStringLiteral("before"));
    // The chart is closed before the question is asked, so it stays closed even though the user
    // cancelled.
    EXPECT_EQ(*c.chart, 0);
    EXPECT_FALSE(c.fileDialog);
    answer = dir.filePath(QStringLiteral("out.json"));
    c.transfer(false);
    EXPECT_EQ(*c.status, QStringLiteral("프리셋 1개 내보냄"));
    c.transfer(true);
    // The import reads the file just exported from this same list, so its one look is a duplicate
    // and nothing is added.
    EXPECT_EQ(*c.status, QStringLiteral("이미 저장된 프리셋입니다."));
    Control::setTransferChooserForTesting({});
    EXPECT_EQ(asked, (std::vector<bool>{false, false, true}));
    // An unwritable place is reported and leaves nothing half-written.
    c.exportFile(dir.filePath(QStringLiteral("no/such/folder/out.json")));
    // Missing parent folders are not created; the export fails instead.
    EXPECT_EQ(*c.status, QStringLiteral("내보내기 실패 · 저장 위치를 확인하세요."));
}

TEST_F(PresetFileTest, StoreWritePutsThePreviousBytesBackWhenTheReadBackDiffers)
{
    const LookBook book{store};
    ASSERT_TRUE(book.write({single(QStringLiteral("Old"))}));
    const QByteArray before = storedBytes();
    // 13 values are stored but read back padded to 17: a mismatch.
    const Look shortLook = single(QStringLiteral("Short"), std::vector<double>(neutral.begin(), neutral.begin() + 13));
    // The write stores the list, reads it back and compares. 13 values against 17 differ, so it
    // restores the earlier bytes and reports a mismatch.
    const auto result = book.write({shortLook});
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), LookBook::Error::Mismatch);
    EXPECT_EQ(storedBytes(), before);

    store.remove(LookBook::key);
    EXPECT_FALSE(book.write({shortLook}));
    // With no earlier value, going back means that the key is absent again, not that it holds an
    // empty list.
    EXPECT_FALSE(store.object(LookBook::key).isValid());

    // A part's short vector reads back padded too.
    ASSERT_TRUE(book.write({single(QStringLiteral("Old"))}));
    const QByteArray kept = storedBytes();
    const Look shortPart = multi(QStringLiteral("Part"), {part(laptopToken, std::vector<double>(neutral.begin(), neutral.begin() + 13))});
    // The first look would pass by itself, but the list is written as a whole, so one bad part
    // refuses both.
    const auto refused = book.write({single(QStringLiteral("Fine")), shortPart});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), LookBook::Error::Mismatch);
    EXPECT_EQ(storedBytes(), kept);
    // A name with a lone surrogate is stored as its escape and reads back whole.
    const Look surrogate = single(QStringLiteral("Half ") + QChar(char16_t(0xD800)));
    // UTF-8 cannot encode a lone surrogate. Written raw, it would come back as a replacement
    // character and the read-back comparison would fail.
    ASSERT_TRUE(book.write({surrogate}));
    ASSERT_TRUE(book.items());
    EXPECT_EQ(book.items()->front().name, surrogate.name);
}

TEST_F(PresetFileTest, MigratedNamesStayWithinFortyCharacters)
{
    const LookBook book{store};
    // The older form kept one plain array of 13 numbers per display, under "preset." and the
    // token.
    PlistValue::Array values;
    for (std::size_t i = 0; i < 13; ++i) values.emplace_back(neutral[i]);
    const QString title = QString(60, u'모');
    // Both tokens get the same title, so the second migration runs into the name the first one
    // made.
    for (const char* token : {"x", "y"}) {
        store.set(QStringLiteral("preset.") + token, PlistValue(values));
        ASSERT_TRUE(book.migrate(QString::fromLatin1(token), title));
    }
    const auto looks = *book.items();
    ASSERT_EQ(looks.size(), 2u);
    // The label before the title takes 5 characters, so the cut keeps 28 of the title's 60. The
    // first look gets these 33 without a number; the second adds " 2" and has 35.
    const QString prefix = (QStringLiteral("기존 · ") + title).left(33);
    EXPECT_EQ(looks[0].name, prefix);
    EXPECT_EQ(looks[1].name, prefix + QStringLiteral(" 2"));
    // What was migrated can be exported and imported again.
    ASSERT_TRUE(c.commit(looks));
    const QString path = dir.filePath(QStringLiteral("m.json"));
    c.exportFile(path);
    Control other{*Defaults::suite(QStringLiteral("QV.PresetFile.other.") + QUuid::createUuid().toString(QUuid::WithoutBraces))};
    other.importFile(path);
    EXPECT_EQ(*other.status, QStringLiteral("프리셋 2개 가져옴"));
}

TEST_F(PresetFileTest, ExportDialogOffersJsonUnderTheDefaultName)
{
    ASSERT_TRUE(c.commit({single(QStringLiteral("A"))}));
    const QString target = dir.filePath(QStringLiteral("Quorvel-Presets.json"));
    QStringList filters;
    QString proposed;
    bool seen = false;
    // Answers the dialog once it is up: records what it offers and saves into the folder.
    std::function<void()> answer = [&]() {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            // The dialog may exist before it is shown; answering only a visible one keeps the
            // recorded filters and name those the user would see.
            if (!dialog || !dialog->isVisible()) continue;
            seen = true;
            filters = dialog->nameFilters();
            proposed = dialog->selectedFiles().value(0);
            dialog->setDirectory(dir.path());
            dialog->selectFile(target);
            // Called by name because accept() is protected in QFileDialog.
            QMetaObject::invokeMethod(dialog, "accept");
            return;
        }
        // No dialog yet, so look again in 10 ms. The function captures itself by reference, which
        // holds while the test body is waiting in transfer().
        QTimer::singleShot(10, answer);
    };
    // Must be queued before transfer(), which does not return until the dialog is answered; the
    // timer fires inside the dialog's event loop.
    QTimer::singleShot(0, answer);
    c.transfer(false);
    EXPECT_TRUE(seen);
    EXPECT_EQ(filters, QStringList{QStringLiteral("JSON (*.json)")});
    EXPECT_TRUE(proposed.endsWith(QStringLiteral("Quorvel-Presets.json"))) << proposed.toStdString();
    EXPECT_EQ(*c.status, QStringLiteral("프리셋 1개 내보냄"));
    EXPECT_TRUE(QFile::exists(target));
    EXPECT_FALSE(c.fileDialog);
}
