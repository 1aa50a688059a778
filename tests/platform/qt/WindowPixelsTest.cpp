// The choice of how the windows' pixels reach the X server: in the requests unless the user
// chose otherwise, and only for the program's own connection, not for what it starts.

#include "platform/qt/WindowPixels.h"

#include <QByteArray>
#include <gtest/gtest.h>
#include <optional>

namespace {

constexpr char variable[] = "QT_XCB_NO_MITSHM";

std::optional<QByteArray> value()
{
    if (!qEnvironmentVariableIsSet(variable)) return std::nullopt;
    return qgetenv(variable);
}

void put(const std::optional<QByteArray>& v)
{
    if (v) qputenv(variable, *v);
    else qunsetenv(variable);
}

TEST(WindowPixels, SendsInRequestsWhileQtConnectsAndKeepsWhatTheUserSet)
{
    const std::optional<QByteArray> outside = value();
    struct Case {
        std::optional<QByteArray> user;
        QByteArray whileConnecting; // what Qt reads as it connects
    };
    const Case cases[] = {
        {std::nullopt, "1"},
        {QByteArray("0"), "0"},
        {QByteArray("1"), "1"},
        {QByteArray(""), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user ? "user set \"" + c.user->toStdString() + "\"" : std::string("unset"));
        put(c.user);
        WindowPixels pixels = WindowPixels::inRequests();
        EXPECT_EQ(value(), std::optional<QByteArray>(c.whileConnecting));
        pixels.connected();
        // Afterwards the environment is as the user gave it, for the processes started later.
        EXPECT_EQ(value(), c.user);
        pixels.connected();
        EXPECT_EQ(value(), c.user);
    }
    put(outside);
}

} // namespace
