// The store's file on disk as the user and other programs leave it: links and modes kept,
// changes made by someone else taken up, files that cannot be read left alone, and a kill
// at any moment of a write.

#include "DefaultsFixture.h"

#include <QRandomGenerator>
#include <QThread>
#include <csignal>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Follows links, because stat does, so for a store that is a link this is the mode of the file it
// points to. The mask drops the file type and keeps the permission bits. A path that cannot be
// examined gives 0, which equals none of the modes expected here.
mode_t modeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Decodes the file directly, past the store's memory, so a test sees what was really saved. A file
// that is missing, damaged or without a dictionary at its root gives an empty dictionary, so a
// check on the result has to ask for keys, not for emptiness.
PlistValue::Dictionary onDisk(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const auto root = PropertyList::decode(f.readAll());
    return root && root->isDictionary() ? root->toDictionary() : PlistValue::Dictionary{};
}

// Counts what the store tells the user, by kind.
struct Told {
    // The callback holds this object's address, so a Told must not be copied or moved. Registering
    // in the body matters too: problems that waited for a listener are delivered as soon as there
    // is one, and counts has to be constructed by then.
    Told()
    {
        id = Defaults::onProblem([this](Defaults::StoreProblem p) { ++counts[p]; });
    }
    ~Told() { Defaults::stopProblems(id); }
    std::map<Defaults::StoreProblem, int> counts;
    int id = 0;
};

} // namespace

TEST_F(DefaultsTest, AStoreThatIsALinkIsWrittenThroughAndKeepsItsMode)
{
    const QString path = folder() + "/Quorvel.plist";
    const QString elsewhere = config_.path() + "/dotfiles/quorvel/store.plist";
    const QByteArray start = PropertyList::encodeBinary(Dictionary{{"resumeLast", true}}).value();
    struct Case {
        const char* what;
        std::function<void()> make;
        QString target;  // where the contents must land
        // 0600 is also what a new store gets, so the cases with 0640 and 0604 are the ones that
        // tell a kept mode from a default one.
        mode_t mode;     // the mode it must keep
    };
    const std::vector<Case> cases = {
        {"a plain file of mode 0640", [&] { write(path, start); ::chmod(QFile::encodeName(path).constData(), 0640); }, path, 0640},
        {"an absolute link", [&] {
             write(elsewhere, start);
             ::chmod(QFile::encodeName(elsewhere).constData(), 0600);
             QFile::link(elsewhere, path);
         }, elsewhere, 0600},
        {"a chain of relative links", [&] {
             write(elsewhere, start);
             ::chmod(QFile::encodeName(elsewhere).constData(), 0604);
             // Each relative link is resolved from the folder that holds it: Quorvel.plist leads
             // to hop beside it, and hop leads out of folder() to dotfiles/quorvel/store.plist.
             ASSERT_EQ(::symlink("../dotfiles/quorvel/store.plist", QFile::encodeName(folder() + "/hop").constData()), 0);
             ASSERT_EQ(::symlink("hop", QFile::encodeName(path).constData()), 0);
         }, elsewhere, 0604},
        {"a link to a store still to be made", [&] {
             // Makes the folder of the target but not the target, so the link dangles until the
             // first write creates the file behind it.
             QDir().mkpath(QFileInfo(elsewhere).absolutePath());
             QFile::link(elsewhere, path);
         }, elsewhere, 0600},
        {"no store yet", [] {}, path, 0600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(folder()).removeRecursively();
        QDir(config_.path() + "/dotfiles").removeRecursively();
        QDir().mkpath(folder());
        // Memory is dropped after the old files are gone and before the case makes its own, so
        // that the store loads exactly what the case left.
        Defaults::forgetLoadedDomainsForTesting();
        c.make();
        // Taken before the store has written, because a write that renamed a new file over the
        // path would turn the link into a plain file.
        const bool wasLink = QFileInfo(path).isSymLink();

        Defaults store = Defaults::standard();
        ASSERT_TRUE(store.set("confirmChanges", false));
        EXPECT_EQ(QFileInfo(path).isSymLink(), wasLink);
        EXPECT_TRUE(onDisk(c.target)["confirmChanges"] == PlistValue(false));
        EXPECT_EQ(modeOf(c.target), c.mode);
        ASSERT_TRUE(store.set("confirmChanges", true)); // and at every later write
        EXPECT_EQ(QFileInfo(path).isSymLink(), wasLink);
        EXPECT_EQ(modeOf(c.target), c.mode);
        Defaults::forgetLoadedDomainsForTesting();
        // Reads back through the path itself, so a link must still lead the next start to the
        // saved contents.
        EXPECT_TRUE(Defaults::standard().object("confirmChanges") == PlistValue(true));
    }
}

TEST_F(DefaultsTest, AStoreChangedOnDiskKeepsTheKeysOfWhoeverChangedIt)
{
    const QString path = folder() + "/Quorvel.plist";
    // Plays the other program. Rewriting in place keeps the same file with new contents, while the
    // rename puts a different file at the path, so the store has to notice both kinds of change.
    const auto replace = [&](const Dictionary& values, bool inPlace) {
        const QByteArray bytes = PropertyList::encodeBinary(values).value();
        if (inPlace) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bytes);
        } else { // restored from a backup: a new file renamed into place
            write(path + ".restore", bytes);
            ASSERT_EQ(::rename(QFile::encodeName(path + ".restore").constData(), QFile::encodeName(path).constData()), 0);
        }
    };
    for (const bool inPlace : {false, true}) {
        SCOPED_TRACE(inPlace ? "rewritten in place" : "replaced by another file");
        QDir(folder()).removeRecursively();
        Defaults::forgetLoadedDomainsForTesting();
        Defaults store = Defaults::standard();
        ASSERT_TRUE(store.set("resumeLast", true));
        ASSERT_TRUE(store.set("splitDivider", 0.5));

        // The store last saved resumeLast true and splitDivider 0.5. Their file flips the first,
        // lacks the second and adds two keys. The next set must add only confirmChanges to it:
        // writing the whole memory back would undo their resumeLast and revive splitDivider.
        replace(Dictionary{{"resumeLast", false}, {"quorvel.looks.v1", QByteArray("[]")}, {"other", 7}}, inPlace);
        ASSERT_TRUE(store.set("confirmChanges", false));
        const Dictionary expected{{"resumeLast", false}, {"quorvel.looks.v1", QByteArray("[]")}, {"other", 7},
                                  {"confirmChanges", false}};
        EXPECT_TRUE(PlistValue(onDisk(path)) == PlistValue(expected)) << "splitDivider was removed by the other copy";
        EXPECT_TRUE(store.object("resumeLast") == PlistValue(false));
        EXPECT_FALSE(store.object("splitDivider").isValid());

        // A key this program removes is removed over theirs too.
        replace(Dictionary{{"other", 8}, {"confirmChanges", false}}, inPlace);
        store.remove("confirmChanges");
        EXPECT_TRUE(PlistValue(onDisk(path)) == PlistValue(Dictionary{{"other", 8}}));
    }

    // A new file that cannot be read stays whole; the change waits in memory and is written
    // over theirs once their file reads again.
    const QByteArray damaged("bplist00 damaged by a sync");
    write(path, damaged);
    {
        Warnings warnings;
        Told told;
        // The result is true although nothing reached the disk: it says that the value was
        // accepted in memory. The failed save shows only in the problem count and the warning.
        ASSERT_TRUE(Defaults::standard().set("expandedRGB", true));
        EXPECT_EQ(contents(path), damaged);
        EXPECT_EQ(told.counts[Defaults::StoreProblem::NotSaved], 1);
        EXPECT_EQ(Warnings::collected().size(), 1);
    }
    EXPECT_TRUE(Defaults::standard().boolForKey("expandedRGB"));
    replace(Dictionary{{"other", 9}}, false);
    // Saving this key also carries out the waiting change: expandedRGB, set while the file was
    // damaged, lands beside their other = 9.
    ASSERT_TRUE(Defaults::standard().set("selectedChartOnly", true));
    EXPECT_TRUE(PlistValue(onDisk(path)) == PlistValue(Dictionary{{"other", 9}, {"expandedRGB", true}, {"selectedChartOnly", true}}));

    // The store deleted by someone else: what this program changed since is all there is.
    QFile::remove(path);
    // Keys saved earlier, such as expandedRGB, must not come back from memory; only the key set
    // after the deletion is written.
    ASSERT_TRUE(Defaults::standard().set("resumeLast", true));
    EXPECT_TRUE(PlistValue(onDisk(path)) == PlistValue(Dictionary{{"resumeLast", true}}));
}

TEST_F(DefaultsTest, AKillAtAnyMomentOfAWriteLeavesTheOldOrTheNewStore)
{
    const QString path = folder() + "/Quorvel.plist";
    // A store of some size, so a write takes long enough to be cut in every phase.
    const QByteArray big(2 << 20, 'm');
    {
        Defaults store = Defaults::standard();
        ASSERT_TRUE(store.set("lastAdjustments", big));
        // Both keys are on disk before the first fork, so the count of two holds even when a child
        // dies before its first write.
        ASSERT_TRUE(store.set("round", 0));
    }
    // The fixed seed repeats the same delays on each run, though the scheduler still decides where
    // in a write each one falls.
    QRandomGenerator random(7);
    for (int kill = 0; kill < 24; ++kill) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The fork copied the parent's loaded domains; dropping them makes the child start
            // from the file as the last kill left it.
            Defaults::forgetLoadedDomainsForTesting();
            Defaults store = Defaults::standard();
            // Has no end of its own, so the child never returns into the test framework; only
            // SIGKILL stops it.
            for (int round = 1;; ++round) store.set("round", round);
        }
        QThread::usleep(random.bounded(2000u, 40000u));
        ::kill(child, SIGKILL);
        // Waiting makes sure that the child is gone, and with it its open files and locks, before
        // the disk is examined.
        int status = 0;
        ::waitpid(child, &status, 0);

        const Dictionary disk = onDisk(path);
        // A torn file decodes to an empty dictionary and fails here with size 0. It is an
        // assertion because the lookups below need both keys.
        ASSERT_EQ(disk.size(), 2u) << "after kill " << kill;
        EXPECT_EQ(disk.at("lastAdjustments").toData(), big);
        EXPECT_TRUE(disk.at("round").isInteger());
        // The next start removes what the cut-off write left.
        Defaults::forgetLoadedDomainsForTesting();
        EXPECT_TRUE(Defaults::standard().object("round").isInteger());
        EXPECT_TRUE(QDir(folder()).entryList({"Quorvel.plist.partial-*"}, QDir::Files).isEmpty());
    }
}

TEST_F(DefaultsTest, AStoreThatCannotBeReadStaysInPlaceAndIsNeverWritten)
{
    const QString path = folder() + "/Quorvel.plist";
    const QByteArray kept = PropertyList::encodeBinary(Dictionary{{"resumeLast", true}}).value();
    struct Case {
        const char* what;
        std::function<void()> make;
        bool asOtherUser = false; // root reads every file: a permission is tested as nobody
    };
    const std::vector<Case> cases = {
        {"a folder", [&] { ASSERT_TRUE(QDir().mkpath(path)); }},
        {"a link loop", [&] {
             // The link names itself, so opening it fails without ever reaching a file.
             ASSERT_EQ(::symlink("Quorvel.plist", QFile::encodeName(path).constData()), 0);
         }},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); }},
        {"a link to /dev/zero", [&] { ASSERT_TRUE(QFile::link("/dev/zero", path)); }},
        {"a file without read permission", [&] {
             // Mode 0200 allows writing but not reading. Both folders are opened to everyone so
             // that nobody could rename or add files there: that the entries stay the same is then
             // the store's choice, not a lack of permission.
             write(path, kept);
             ::chmod(QFile::encodeName(path).constData(), 0200);
             ::chmod(QFile::encodeName(folder()).constData(), 0777);
             ::chmod(QFile::encodeName(config_.path()).constData(), 0777);
         }, true},
    };
    const auto entries = [&] {
        // The System filter is needed to list FIFOs and links that lead nowhere, and Hidden shows
        // any dot file left behind.
        return QDir(folder()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(folder()).removeRecursively();
        QDir().mkpath(folder());
        Defaults::forgetLoadedDomainsForTesting();
        c.make();
        const QStringList before = entries();

        // Run as nobody where the test runs as root; the result comes back as the exit code.
        const auto check = [&]() -> int {
            Warnings warnings;
            Told told;
            Defaults store = Defaults::standard(); // a FIFO would block here for ever
            if (!store.keys().empty()) return 1;
            if (!store.set("confirmChanges", false) || !store.set("resumeLast", false)) return 2;
            if (store.object("confirmChanges") != PlistValue(false)) return 3;
            if (told.counts[Defaults::StoreProblem::Unreadable] != 1 || told.counts.size() != 1) return 4;
            if (Warnings::collected().size() != 3) return 5; // at the read and at each write
            return 0;
        };
        int result = 0;
        if (c.asOtherUser && ::geteuid() == 0) {
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            // The group is changed first, as the process may no longer do so once it has given up
            // root. 9 means the switch failed. _exit skips the destructors, which would otherwise
            // delete the parent's temporary folder.
            if (child == 0) _exit(::setgid(65534) == 0 && ::setuid(65534) == 0 ? check() : 9);
            int status = 0;
            ::waitpid(child, &status, 0);
            result = WIFEXITED(status) ? WEXITSTATUS(status) : 10;
        } else {
            result = check();
        }
        EXPECT_EQ(result, 0);
        EXPECT_EQ(entries(), before) << "nothing renamed, nothing added";
        if (c.asOtherUser) {
            EXPECT_EQ(contents(path), kept);
            EXPECT_EQ(modeOf(path), 0200u);
        }
    }
    EXPECT_TRUE(QFileInfo("/dev/zero").isReadable());
}

TEST_F(DefaultsTest, AFailedWriteIsToldOnceAndLoggedEveryTime)
{
    // A plain file takes the folder's name, so the folder cannot be made and each save fails.
    write(folder(), "a file where the folder should be");
    Warnings warnings;
    Told told;
    Defaults store = Defaults::standard();
    EXPECT_TRUE(store.set("selectedChartOnly", true));
    EXPECT_TRUE(store.set("selectedChartOnly", false));
    EXPECT_FALSE(store.boolForKey("selectedChartOnly"));
    EXPECT_EQ(Warnings::collected().size(), 2);
    EXPECT_EQ(told.counts[Defaults::StoreProblem::NotSaved], 1);
    EXPECT_EQ(contents(folder()), "a file where the folder should be");

    // Problems met before anyone listens are told to the first listener.
    Defaults::forgetLoadedDomainsForTesting();
    // From here nobody listens, so the next failure has to wait until later registers.
    Defaults::stopProblems(told.id);
    EXPECT_TRUE(Defaults::standard().set("resumeLast", true));
    Told later;
    EXPECT_EQ(later.counts[Defaults::StoreProblem::NotSaved], 1);
}

TEST_F(DefaultsTest, TwoCopiesWritingAtOnceKeepEachOthersKeys)
{
    constexpr int copies = 3;
    constexpr int keys = 40;
    std::vector<pid_t> children;
    for (int copy = 0; copy < copies; ++copy) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            Defaults::forgetLoadedDomainsForTesting();
            Defaults store = Defaults::standard();
            bool ok = true;
            // The call to set stands before ok, so one failure does not skip the remaining keys.
            for (int i = 0; i < keys; ++i) ok = store.set(QStringLiteral("copy%1.key%2").arg(copy).arg(i), i) && ok;
            _exit(ok ? 0 : 1);
        }
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const Dictionary disk = onDisk(folder() + "/Quorvel.plist");
    // 3 copies of 40 keys make 120. A copy that wrote back its memory without taking up the
    // others' saves would leave fewer.
    EXPECT_EQ(disk.size(), size_t(copies * keys));
    for (int copy = 0; copy < copies; ++copy)
        EXPECT_TRUE(disk.count(QStringLiteral("copy%1.key%2").arg(copy).arg(keys - 1))) << copy;
}
