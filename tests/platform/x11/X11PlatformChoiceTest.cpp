// Which backend the program picks: QUORVEL_PLATFORM, else the X server in DISPLAY when it
// can serve as a desktop.

#include "X11ServerTest.h"
#include "platform/PlatformHost.h"

namespace {

// Sets environment variables for one scope and puts the old values back afterwards.
class Environment {
public:
    void set(const char* name, const QString& value)
    {
        if (!saved_.count(name)) saved_[name] = qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt;
        if (value.isNull()) qunsetenv(name);
        else qputenv(name, value.toLocal8Bit());
    }
    ~Environment()
    {
        for (const auto& [name, value] : saved_) {
            if (value) qputenv(name.c_str(), *value);
            else qunsetenv(name.c_str());
        }
    }

private:
    std::map<std::string, std::optional<QByteArray>> saved_;
};

}

TEST_F(X11ServerTest, PlatformIsChosenByTheVariableElseByTheServerInDisplay)
{
    struct Case {
        const char* what;
        QString platform; // null: unset
        QString displayName;
        QString backend;  // empty: no platform at all
        QString why;      // what the start-up log gives as the reason
    };
    const QString nowhere = QStringLiteral(":1999");
    const Case cases[] = {
        {"unset, a usable server", QString(), display, QStringLiteral("x11"),
         QStringLiteral("the X server %1 has RandR 1.5 and a connected output").arg(display)},
        {"unset, no server", QString(), nowhere, QStringLiteral("sim"),
         QStringLiteral("the X server %1 cannot serve: ").arg(nowhere)},
        {"unset, no DISPLAY", QString(), QString(), QStringLiteral("sim"), QStringLiteral("DISPLAY is not set")},
        {"sim asked for", QStringLiteral("sim"), display, QStringLiteral("sim"), QStringLiteral("QUORVEL_PLATFORM is sim")},
        {"x11 asked for", QStringLiteral("x11"), display, QStringLiteral("x11"), QStringLiteral("QUORVEL_PLATFORM is x11")},
        {"x11 asked for, no server", QStringLiteral("x11"), nowhere, QString(), QString()},
        {"something else", QStringLiteral("wayland"), display, QString(), QString()},
    };
    for (const Case& c : cases) {
        Environment env;
        env.set("QUORVEL_PLATFORM", c.platform);
        env.set("DISPLAY", c.displayName);
        env.set("QUORVEL_SCENE", QString());
        QString error;
        const std::unique_ptr<PlatformHost> host = PlatformHost::create(&error);
        if (c.backend.isEmpty()) {
            EXPECT_FALSE(host) << c.what;
            EXPECT_FALSE(error.isEmpty()) << c.what;
            continue;
        }
        ASSERT_TRUE(host) << c.what << ": " << error.toStdString();
        EXPECT_EQ(host->backend(), c.backend) << c.what;
        EXPECT_TRUE(host->reason().startsWith(c.why)) << c.what << ": " << host->reason().toStdString();
        if (c.backend == QLatin1String("x11")) {
            EXPECT_EQ(host->platform().displays().onlineDisplayList().size(), 3u) << c.what;
        }
        // The simulated desktop's scene has a content-sharing picker; X11 has none.
        EXPECT_EQ(host->platform().contentPicker() != nullptr, c.backend == QLatin1String("sim")) << c.what;
    }
}
