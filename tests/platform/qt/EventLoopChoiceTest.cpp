// The choice of the program's event loop: Qt's own unless the user chose, or a GTK theme
// could need GLib's; only for the program's own loop, not for what it starts.

#include "platform/qt/EventLoopChoice.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

namespace {

std::optional<QByteArray> value(const char* name)
{
    if (!qEnvironmentVariableIsSet(name)) return std::nullopt;
    return qgetenv(name);
}

void put(const char* name, const std::optional<QByteArray>& v)
{
    if (v) qputenv(name, *v);
    else qunsetenv(name);
}

TEST(EventLoopChoice, ChoosesQtsLoopWhileQtMakesItAndKeepsWhatTheUserSet)
{
    const std::optional<QByteArray> outside = value("QT_NO_GLIB");
    const std::optional<QByteArray> pluginPath = value("QT_PLUGIN_PATH");
    QTemporaryDir plugins;
    ASSERT_TRUE(plugins.isValid());
    put("QT_PLUGIN_PATH", plugins.path().toUtf8());
    // The plugins Qt ships here: the test needs a machine without Qt's GTK theme.
    if (EventLoopChoice::gtkThemeInstalled()) GTEST_SKIP() << "Qt's GTK theme is installed here";

    struct Case {
        std::optional<QByteArray> user;
        std::optional<QByteArray> whileMaking; // what Qt reads as it makes the loop
    };
    const Case cases[] = {
        {std::nullopt, QByteArray("1")},
        {QByteArray(""), QByteArray("")},
        {QByteArray("0"), QByteArray("0")},
        {QByteArray("1"), QByteArray("1")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user ? "user set \"" + c.user->toStdString() + "\"" : std::string("unset"));
        put("QT_NO_GLIB", c.user);
        EventLoopChoice loop = EventLoopChoice::plain();
        EXPECT_EQ(value("QT_NO_GLIB"), c.whileMaking);
        loop.made();
        // Afterwards the environment is as the user gave it, for the processes started later.
        EXPECT_EQ(value("QT_NO_GLIB"), c.user);
        loop.made();
        EXPECT_EQ(value("QT_NO_GLIB"), c.user);
    }

    // A GTK theme where Qt looks for plugins may need GLib's loop: Qt keeps its default.
    ASSERT_TRUE(QDir(plugins.path()).mkpath(QStringLiteral("platformthemes")));
    QFile theme(plugins.path() + QStringLiteral("/platformthemes/libqgtk3.so"));
    ASSERT_TRUE(theme.open(QIODevice::WriteOnly));
    theme.close();
    put("QT_NO_GLIB", std::nullopt);
    EventLoopChoice loop = EventLoopChoice::plain();
    EXPECT_EQ(value("QT_NO_GLIB"), std::nullopt);
    loop.made();
    EXPECT_EQ(value("QT_NO_GLIB"), std::nullopt);

    put("QT_PLUGIN_PATH", pluginPath);
    put("QT_NO_GLIB", outside);
}

} // namespace
