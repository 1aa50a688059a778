/*
 * Exercises the store through its public handles and compares three views of it: the handle that
 * wrote, a handle after the loaded domains are forgotten, and the file's own bytes. Forgetting
 * stands in for a restart, so a check after it proves that a value reached the disk. The later
 * tests put damaged, oversized or leftover files in the folder before the first access, since
 * loading is when the store sorts them out.
 */
#include "DefaultsFixture.h"

#include "HandBuiltPlist.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QProcess>
#include <QTimeZone>
#include <QUuid>
#include <functional>
#include <QCoreApplication>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <gtest/gtest.h>

namespace {

TEST_F(DefaultsTest, BoolForKeyReadsBooleansNumbersAndTexts)
{
    // Any number but zero is true, and 0.5 shows that it is not cut to an integer first. Texts
    // count only when they spell yes, true or 1 in the forms listed; other texts, data and arrays
    // give false even when what they hold looks true.
    const std::vector<std::pair<PlistValue, bool>> cases = {
        {true, true}, {false, false}, {0, false}, {2, true}, {-1, true}, {0.0, false},
        {0.5, true}, {"YES", true}, {"yes", true}, {"True", true}, {"1", true}, {"0", false},
        {"no", false}, {"hello", false}, {QByteArray("1"), false}, {PlistValue::Array{true}, false},
    };
    Defaults store = Defaults::standard();
    for (const auto& [value, expected] : cases) {
        store.set("k", value);
        EXPECT_EQ(store.boolForKey("k"), expected) << store.object("k").toString().toStdString();
    }
    store.remove("k");
    EXPECT_FALSE(store.boolForKey("k"));
    EXPECT_FALSE(store.object("k").isValid());
}

TEST_F(DefaultsTest, ValuesKeepTheirTypesAcrossARestart)
{
    // The length is given because the NUL after the first six characters would otherwise end the
    // data there.
    const QByteArray blob("bplist\0\x01\xff", 9);
    {
        Defaults store = Defaults::standard();
        store.set("restoreOriginal", "hello");
        store.set("lastAdjustments", blob);
        store.set("count", 7);
        store.set("gain", 0.1);
        store.set("nested", Dictionary{{QString::fromUtf8("화면"), PlistValue::Array{1, "a"}}});
    }
    Defaults::forgetLoadedDomainsForTesting(); // as a new run would start

    const Defaults store = Defaults::standard();
    EXPECT_TRUE(store.object("restoreOriginal").isString());
    EXPECT_EQ(store.stringForKey("restoreOriginal"), "hello");
    EXPECT_FALSE(store.boolForKey("restoreOriginal"));
    // A text is not converted to data: asking for the wrong type gives an empty result, not the
    // bytes of the text.
    EXPECT_TRUE(store.dataForKey("restoreOriginal").isEmpty());
    EXPECT_EQ(store.dataForKey("lastAdjustments"), blob);
    EXPECT_TRUE(store.object("count") == PlistValue(7));
    EXPECT_TRUE(store.object("gain") == PlistValue(0.1));
    EXPECT_TRUE(store.object("nested")[QString::fromUtf8("화면")] == PlistValue(PlistValue::Array{1, "a"}));
    // The keys come back sorted, not in the order in which they were set.
    EXPECT_EQ(store.keys(), (std::vector<QString>{"count", "gain", "lastAdjustments", "nested", "restoreOriginal"}));

    // On disk: one binary property list whose root dictionary holds the same values.
    EXPECT_EQ(store.filePath(), folder() + "/Quorvel.plist");
    const QByteArray file = contents(store.filePath());
    EXPECT_TRUE(file.startsWith("bplist00"));
    const auto root = PropertyList::decode(file);
    ASSERT_TRUE(root.has_value());
    EXPECT_EQ((*root)["lastAdjustments"].toData(), blob);
}

TEST_F(DefaultsTest, RejectedValuesChangeNothing)
{
    Defaults store = Defaults::standard();
    store.set("k", 1);
    const QByteArray before = contents(store.filePath());
    {
        Warnings warnings;
        // The invalid element sits inside the array, so the check has to go into containers. An
        // invalid value at the top level means removal instead, as the last step shows.
        EXPECT_FALSE(store.set("k", PlistValue::Array{1, PlistValue()}));
        EXPECT_FALSE(store.set("other", QString(QChar(u'\0'))));
        EXPECT_EQ(Warnings::collected().size(), 2);
    }
    EXPECT_TRUE(store.object("k") == PlistValue(1));
    EXPECT_FALSE(store.object("other").isValid());
    // Comparing the bytes shows that neither refusal touched the file, beyond the value in memory
    // staying 1.
    EXPECT_EQ(contents(store.filePath()), before);

    EXPECT_TRUE(store.set("k", PlistValue())); // an invalid value removes the key
    EXPECT_TRUE(store.keys().empty());
}

TEST_F(DefaultsTest, HandlesToOneSuiteShareTheirWrites)
{
    const QString name = uniqueSuite();
    // Two handles made separately must see each other's changes at once, with no reload in
    // between, so they work on one shared domain.
    Defaults a = Defaults::suite(name).value();
    Defaults b = Defaults::suite(name).value();
    a.set("resumeLast", true);
    EXPECT_TRUE(b.boolForKey("resumeLast"));
    b.set("resumeLast", false);
    EXPECT_TRUE(a.object("resumeLast") == PlistValue(false));
    b.remove("resumeLast");
    EXPECT_FALSE(a.object("resumeLast").isValid());
    EXPECT_EQ(a.name(), name);
    EXPECT_EQ(a.filePath(), folder() + "/" + name + ".plist");
}

TEST_F(DefaultsTest, StandardDomainAndSuiteAreSeparateFiles)
{
    Defaults standard = Defaults::standard();
    Defaults suite = Defaults::suite(uniqueSuite()).value();
    standard.set("expandedRGB", true);
    suite.set("expandedRGB", false);
    // Both handles stay usable after this and load their domains again from disk, so the values
    // below come from the two files.
    Defaults::forgetLoadedDomainsForTesting();

    EXPECT_NE(standard.filePath(), suite.filePath());
    EXPECT_TRUE(Defaults::standard().object("expandedRGB") == PlistValue(true));
    EXPECT_TRUE(suite.object("expandedRGB") == PlistValue(false));
    EXPECT_TRUE((*PropertyList::decode(contents(suite.filePath())))["expandedRGB"] == PlistValue(false));

    // Another config folder is another set of domains.
    QTemporaryDir other;
    useConfig(other.path());
    EXPECT_FALSE(Defaults::standard().object("expandedRGB").isValid());
    EXPECT_EQ(Defaults::standard().filePath(), other.path() + "/Quorvel/Quorvel.plist");
}

TEST_F(DefaultsTest, RemovePersistentDomainDeletesTheSuite)
{
    const QString name = uniqueSuite();
    Defaults suite = Defaults::suite(name).value();
    Defaults other = Defaults::suite(name).value();
    Defaults standard = Defaults::standard();
    suite.set("confirmChanges", false);
    standard.set("confirmChanges", false);
    ASSERT_TRUE(QFile::exists(suite.filePath()));
    ASSERT_FALSE(other.keys().empty());

    EXPECT_TRUE(Defaults::removePersistentDomain(name));
    EXPECT_FALSE(QFile::exists(suite.filePath()));
    // The second handle was made before the removal and has to see the emptied domain too, not a
    // copy of its own.
    EXPECT_TRUE(other.keys().empty());
    Defaults::forgetLoadedDomainsForTesting();
    EXPECT_TRUE(Defaults::suite(name)->keys().empty());

    // The standard domain is not a suite and is never removed this way.
    EXPECT_FALSE(Defaults::removePersistentDomain("Quorvel"));
    // Joined to the folder as a path, this name would lead back to the standard file, so names
    // have to be checked before any path is built from them.
    EXPECT_FALSE(Defaults::removePersistentDomain("../Quorvel/Quorvel"));
    EXPECT_TRUE(QFile::exists(standard.filePath()));
    EXPECT_TRUE(standard.object("confirmChanges") == PlistValue(false));
}

TEST_F(DefaultsTest, SuiteNamesThatAreNotPlainFileNamesAreRefused)
{
    // The length limit is 200 and counts UTF-8 bytes: 200 letters x pass below and 201 fail, while
    // 70 Korean letters of 3 bytes each make 210 and fail too. The last name is half of a
    // surrogate pair, which has no UTF-8 form.
    const std::vector<QString> refused = {
        "", "Quorvel", "..", ".hidden", "../escape", "a/b", "a\\b",
        QString(QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b")), "line\nbreak",
        QString(201, u'x'), QString(70, QChar(0xD654)) /* 210 bytes of UTF-8 */, QString(QChar(0xDC00)),
    };
    for (const QString& name : refused)
        EXPECT_FALSE(Defaults::suite(name).has_value()) << name.toStdString();
    for (const QString& name : {uniqueSuite(), QString("QV.x"), QString(200, u'x'), QString::fromUtf8("설정")}) {
        const auto suite = Defaults::suite(name);
        ASSERT_TRUE(suite.has_value()) << name.toStdString();
        EXPECT_EQ(QFileInfo(suite->filePath()).absolutePath(), folder());
    }
}

// A preferences file whose only fault is deep inside: every hostile shape found against the
// store, each small.
std::vector<std::pair<const char*, QByteArray>> hostileStores()
{
    const QString nulKey = QStringLiteral("resumeLast") + QChar(u'\0');
    QByteArray hiddenDepth = "<plist><dict><key>a</key>";
    // Each round opens one array and puts a closing tag in a comment. A plain count of tags stays
    // level, while the real nesting grows to 180000.
    for (int i = 0; i < 180000; ++i) hiddenDepth += "<array><!--</array>-->";
    hiddenDepth += QByteArray("</array>").repeated(180000) + "</dict></plist>";
    // In the hand-built lists object 0 is the root dictionary, which takes object 1 as its key and
    // object 2 as its value.
    return {
        {"NUL in a key", handBuilt({dictOf({1}, {2}), utf16(nulKey), QByteArray("\x09", 1)})},
        {"nesting hidden from a tag count", hiddenDepth},
        {"shared references expanding to millions", [&] {
             std::vector<QByteArray> objects{dictOf({1}, {2}), utf16("k")};
             // Objects 2 to 24 are arrays that each name the next object twice, and object 25 is a
             // number. The 23 levels double each time, so 26 small objects unfold to 2^23 =
             // 8388608 values if shared ones are copied.
             for (quint32 i = 3; i <= 25; ++i) objects.push_back(arrayOf({i, i}));
             objects.push_back(QByteArray("\x10\x07", 2));
             return handBuilt(objects);
         }()},
    };
}

TEST_F(DefaultsTest, UnreadableFileIsMovedAsideNeverOverwritten)
{
    std::vector<std::pair<const char*, QByteArray>> unreadable = {
        {"garbage", QByteArray("not a property list \0\xff", 23)},
        {"root not a dictionary", PropertyList::encodeBinary(PlistValue::Array{1}).value()},
    };
    for (auto& hostile : hostileStores()) unreadable.push_back(std::move(hostile));
    for (const auto& [what, bytes] : unreadable) {
        SCOPED_TRACE(what);
        QDir(folder()).removeRecursively();
        Defaults::forgetLoadedDomainsForTesting();
        const QString path = folder() + "/Quorvel.plist";
        write(path, bytes);

        // Installed before the first access, because the warning comes while the file is loaded. A
        // new collector for each case starts from an empty list.
        Warnings warnings;
        Defaults store = Defaults::standard();
        EXPECT_TRUE(store.keys().empty());
        const QStringList aside = QDir(folder()).entryList({"Quorvel.plist.unreadable-*"}, QDir::Files);
        // Stops the test here when nothing was moved aside, as front() below needs an entry.
        ASSERT_EQ(aside.size(), 1);
        const QString asidePath = folder() + "/" + aside.front();
        EXPECT_EQ(contents(asidePath), bytes);
        ASSERT_EQ(Warnings::collected().size(), 1);
        EXPECT_TRUE(Warnings::collected().front().contains(path));
        EXPECT_TRUE(Warnings::collected().front().contains(asidePath));

        store.set("resumeLast", true);
        // The later save must go to a new file at the old path and leave the moved one untouched,
        // byte for byte.
        EXPECT_EQ(contents(asidePath), bytes);
        const auto fresh = PropertyList::decode(contents(path));
        ASSERT_TRUE(fresh.has_value());
        EXPECT_TRUE(*fresh == PlistValue(Dictionary{{"resumeLast", true}}));
    }
}

} // namespace

TEST_F(DefaultsTest, AFileBeyondTheStoreLimitsIsMovedAsideUnread)
{
    const QString path = folder() + "/Quorvel.plist";
    // The elements alone fill the limit on nodes, and the array and dictionary around them take
    // the file past it.
    const PlistValue manyValues = PlistValue::Array(size_t(Defaults::fileLimits.nodes), PlistValue(0.5));
    const std::vector<std::pair<const char*, std::function<void()>>> cases = {
        {"larger than the file limit", [&] {
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             ASSERT_TRUE(f.resize(Defaults::maxFileBytes + 1)); // sparse: nothing to read is written
         }},
        {"more values than a store holds", [&] {
             write(path, PropertyList::encodeBinary(Dictionary{{"many", manyValues}}).value());
         }},
    };
    for (const auto& [what, make] : cases) {
        SCOPED_TRACE(what);
        QDir(folder()).removeRecursively();
        QDir().mkpath(folder());
        Defaults::forgetLoadedDomainsForTesting();
        make();
        Defaults store = Defaults::standard();
        EXPECT_TRUE(store.keys().empty());
        EXPECT_EQ(QDir(folder()).entryList({"Quorvel.plist.unreadable-*"}, QDir::Files).size(), 1);
        // Moving the file aside frees the path, so the store can save again; the reload proves
        // that this save reached the disk.
        EXPECT_TRUE(store.set("confirmChanges", false));
        Defaults::forgetLoadedDomainsForTesting();
        EXPECT_TRUE(Defaults::standard().object("confirmChanges") == PlistValue(false));
    }
    // Nor is such a store ever written.
    Warnings warnings;
    EXPECT_FALSE(Defaults::standard().set("many", manyValues));
    // The data alone is as large as the whole file may be, which leaves no room for the format
    // around it. The next line gives up 4096 bytes for that and for the keys, and fits.
    EXPECT_FALSE(Defaults::standard().set("big", QByteArray(Defaults::maxFileBytes, 'x')));
    EXPECT_TRUE(Defaults::standard().set("fits", QByteArray(Defaults::maxFileBytes - 4096, 'x')));
}

TEST_F(DefaultsTest, DatesOfAnyCenturyAreKeptAndLaterSavesStillWork)
{
    const QDateTime old(QDate(1900, 1, 1), QTime(0, 0), QTimeZone::utc());
    const QDateTime far(QDate(2500, 7, 1), QTime(12, 30, 0, 250), QTimeZone::utc());
    // Half a second below -2^31, so neither a signed 32-bit count nor whole seconds could hold it.
    const PlistValue justBefore1932 = PlistValue::date(-2147483648.5);
    {
        Defaults store = Defaults::standard();
        EXPECT_TRUE(store.set("old", old));
        EXPECT_TRUE(store.set("far", far));
        EXPECT_TRUE(store.set("edge", justBefore1932));
    }
    Defaults::forgetLoadedDomainsForTesting();
    Defaults store = Defaults::standard();
    EXPECT_EQ(store.object("old").toDate(), old);
    EXPECT_EQ(store.object("far").toDate(), far);
    EXPECT_TRUE(store.object("edge") == justBefore1932);
    // Saving another key writes the loaded dates out again, so they have to survive a second
    // encoding as well as the first.
    EXPECT_TRUE(store.set("lastAdjustments", QByteArray("memory")));
    Defaults::forgetLoadedDomainsForTesting();
    EXPECT_EQ(Defaults::standard().dataForKey("lastAdjustments"), QByteArray("memory"));
    EXPECT_TRUE(Defaults::standard().object("edge") == justBefore1932);
}

TEST_F(DefaultsTest, TemporaryFilesOfEndedWritesAreRemovedAtStart)
{
    // Named after live processes (pid 1 always runs, and so does this one), but no writer
    // holds them: the writes that made them were cut off.
    const QString stale = folder() + QStringLiteral("/Quorvel.plist.partial-1-abc");
    // Belongs to another domain, yet loading the standard one removes it: the sweep covers the
    // folder, not just one store's files.
    const QString staleSuite = folder() + QStringLiteral("/QV.x.plist.partial-%1-def").arg(QCoreApplication::applicationPid());
    const QString writing = folder() + QStringLiteral("/Quorvel.plist.partial-ghi");
    const QString unrelated = folder() + QStringLiteral("/notes.txt");
    for (const QString& p : {stale, staleSuite, writing, unrelated}) write(p, "x");
    write(folder() + "/Quorvel.plist", PropertyList::encodeBinary(Dictionary{{"resumeLast", true}}).value());
    // A write in progress, of this or another process, holds its temporary file locked.
    const int held = ::open(QFile::encodeName(writing).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    // A flock lock belongs to the opened file, not to the process, so the store's own attempt to
    // lock this file is refused even though the test runs in the same process. It must be held
    // before the first access, which starts the sweep.
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    Defaults store = Defaults::standard();
    EXPECT_TRUE(store.boolForKey("resumeLast"));
    EXPECT_FALSE(QFile::exists(stale));
    EXPECT_FALSE(QFile::exists(staleSuite));
    EXPECT_TRUE(QFile::exists(writing));
    EXPECT_TRUE(QFile::exists(unrelated));

    // A write leaves only the file itself.
    EXPECT_TRUE(store.set("resumeLast", false));
    // The locked file is the only one left: the save removed its own temporary file and did not
    // touch the one still held.
    EXPECT_EQ(QDir(folder()).entryList({"Quorvel.plist.partial-*"}, QDir::Files), QStringList{QFileInfo(writing).fileName()});
    ::close(held);
}
