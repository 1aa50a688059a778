// Starting at login through an XDG autostart entry: the entry is written and removed in
// the scratch config folder, and no program path can change what the session runs.

#include "SimFixture.h"
#include "panel/LoginItem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

using LoginItemTest = SimTest;

QString readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

TEST_F(LoginItemTest, RegisterWritesTheEntryAndUnregisterRemovesIt)
{
    const QString path = LoginItem::entryPath();
    EXPECT_TRUE(path.startsWith(QFile::decodeName(qgetenv("XDG_CONFIG_HOME")) + "/autostart/")) << path.toStdString();

    const LoginItem item(QStringLiteral("/opt/Quorvel Apps/quorvel"));
    EXPECT_EQ(item.status(), LoginItem::Status::notRegistered);
    EXPECT_TRUE(item.unregisterItem()) << "nothing to remove is not a failure";

    ASSERT_TRUE(item.registerItem());
    EXPECT_EQ(item.status(), LoginItem::Status::enabled);
    const QString text = readAll(path);
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(text.contains("\nType=Application\n"));
    EXPECT_TRUE(text.contains("\nExec=\"/opt/Quorvel Apps/quorvel\"\n")) << text.toStdString();

    ASSERT_TRUE(item.unregisterItem());
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(item.status(), LoginItem::Status::notRegistered);
}

TEST_F(LoginItemTest, EntryNamesTheExecutableThatRuns)
{
    // Run from an install, the program is the installed executable; from a build folder,
    // the one there.
    ASSERT_TRUE(LoginItem().registerItem());
    const QString exec = LoginItem::execValue(QCoreApplication::applicationFilePath());
    EXPECT_TRUE(exec.startsWith(u'"') && exec.endsWith(u'"')) << exec.toStdString();
    EXPECT_TRUE(readAll(LoginItem::entryPath()).contains(QStringLiteral("\nExec=") + exec + u'\n'));
    ASSERT_TRUE(LoginItem().unregisterItem());
}

TEST_F(LoginItemTest, ExecQuotesEveryPathSafely)
{
    // What the entry file holds: quoting escapes first, then the string escapes of the
    // file double every backslash; % would start a field code.
    const struct {
        const char* program;
        const char* exec;
    } cases[] = {
        {"/usr/bin/quorvel", R"x("/usr/bin/quorvel")x"},
        {"/home/u/my apps/quorvel", R"x("/home/u/my apps/quorvel")x"},
        {"/tmp/a\"b", R"x("/tmp/a\\"b")x"},
        {"/tmp/$(reboot)", R"x("/tmp/\\$(reboot)")x"},
        {"/tmp/`id`", R"x("/tmp/\\`id\\`")x"},
        {"/tmp/back\\slash", R"x("/tmp/back\\\\slash")x"},
        {"/tmp/100%u", R"x("/tmp/100%%u")x"},
        {"/tmp/a;b&c|d>e", R"x("/tmp/a;b&c|d>e")x"},
        {"/홈/쿼르벨", R"x("/홈/쿼르벨")x"},
    };
    for (const auto& k : cases)
        EXPECT_EQ(LoginItem::execValue(QString::fromUtf8(k.program)), QString::fromUtf8(k.exec)) << k.program;
}

TEST_F(LoginItemTest, PathsAnEntryCannotCarryAreRefusedAndNothingIsWritten)
{
    for (const char* program : {"/tmp/a\nExec=/bin/evil", "/tmp/a\tb", "/tmp/\x7f"}) {
        EXPECT_EQ(LoginItem::execValue(QString::fromUtf8(program)), QString()) << program;
        EXPECT_FALSE(LoginItem(QString::fromUtf8(program)).registerItem()) << program;
        EXPECT_FALSE(QFileInfo::exists(LoginItem::entryPath()));
    }
}

TEST_F(LoginItemTest, AnEntryTheSessionSkipsIsNotRegistered)
{
    const QString path = LoginItem::entryPath();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    for (const char* body : {"[Desktop Entry]\nExec=x\nHidden=true\n", "[Desktop Entry]\nX-GNOME-Autostart-enabled=false\n",
                             "not an entry\n"}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(body);
        f.close();
        EXPECT_EQ(LoginItem(QStringLiteral("/usr/bin/quorvel")).status(), LoginItem::Status::notRegistered) << body;
    }
    // Registering again replaces such an entry with one that runs.
    ASSERT_TRUE(LoginItem(QStringLiteral("/usr/bin/quorvel")).registerItem());
    EXPECT_EQ(LoginItem(QStringLiteral("/usr/bin/quorvel")).status(), LoginItem::Status::enabled);
}

} // namespace
