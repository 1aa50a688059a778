// Turning a screen of the window system into a monitor, and which monitors are streamed.

#include "core/Monitor.h"

#include "SimFixture.h"

#include <QUuid>
#include <limits>

namespace {

// Checks how a Monitor is built from a window system Screen, and which monitors count as streamed.
// Each test first puts displays into the simulator with add(), then builds Monitors that refer to
// them by number. The id comes from the screen's number, the token from the display's UUID or else
// from that id, and streamed() from the name together with the built-in flag.
constexpr DisplayID display = 905;
// Written in lower case with braces, so the token test can see both the upper-casing and the
// missing braces.
const QUuid displayUuid = QUuid::fromString(QStringLiteral("{3f2a9c1e-7b4d-4e8a-9c0f-1a2b3c4d5e6f}"));

class MonitorTest : public SimTest {
protected:
    void add(DisplayID id, const QString& name, std::optional<QUuid> uuid, bool builtin = false)
    {
        SimDisplay d;
        d.id = id;
        d.name = name;
        d.uuid = uuid;
        d.builtin = builtin;
        d.mode = DisplayMode{1, 1920, 1080, 1920, 1080, 60};
        d.modes = {d.mode};
        // Spreads displays by the last digit of their id: 910 starts at 100000 and 911 at 103000,
        // clear of its neighbour's 1920 points.
        d.origin = Point{100000 + 3000.0 * (id % 10), 0};
        sim.displays.push_back(d);
    }
    static Screen screen(QVariant number, const QString& name = QStringLiteral("Screen"))
    {
        Screen s;
        s.screenNumber = std::move(number);
        s.localizedName = name;
        return s;
    }
};

TEST_F(MonitorTest, TakesTheDisplayNumberOnlyFromANumber)
{
    add(display, QStringLiteral("Wide"), displayUuid);
    // Text and bytes holding "905" must give 0, although QVariant could convert them to a number;
    // the variant's type decides, not its content.
    const struct {
        const char* what;
        QVariant number;
        DisplayID id;
    } cases[] = {
        {"absent", QVariant(), 0},
        {"text", QVariant(QStringLiteral("905")), 0},
        {"bytes", QVariant(QByteArray("905")), 0},
        {"int", QVariant(int(display)), display},
        {"uint", QVariant(uint(display)), display},
        {"long long", QVariant(qlonglong(display)), display},
        {"unsigned long long", QVariant(qulonglong(display)), display},
        {"double", QVariant(double(display)), display},
        {"NaN", QVariant(std::numeric_limits<double>::quiet_NaN()), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(Monitor(screen(c.number)).id, c.id) << c.what;
}

TEST_F(MonitorTest, TokenIsTheUpperCaseUuidElseTheDecimalId)
{
    add(display, QStringLiteral("Wide"), displayUuid);
    add(5, QStringLiteral("Plain"), std::nullopt);

    const Monitor wide(screen(QVariant(uint(display)), QStringLiteral("Wide")));
    EXPECT_EQ(wide.name, QStringLiteral("Wide"));
    EXPECT_EQ(wide.token, QStringLiteral("3F2A9C1E-7B4D-4E8A-9C0F-1A2B3C4D5E6F"));

    EXPECT_EQ(Monitor(screen(QVariant(5))).token, QStringLiteral("5"));
    // A screen without a number gets id 0, and the token is that id in decimal.
    EXPECT_EQ(Monitor(screen(QVariant())).token, QStringLiteral("0"));
}

TEST_F(MonitorTest, StreamedByNameUnlessBuiltIn)
{
    const struct {
        const char16_t* name;
        bool builtin;
        bool streamed;
    } cases[] = {
        {u"Sidecar Display", true, false},
        {u"Sidecar Display", false, true},
        {u"AirPlay", false, true},
        {u"iPad 사이드카", false, true},
        {u"my sidecar", false, true},
        {u"AIRPLAY receiver", false, true},
        {u"DELL U2720Q", false, false},
        {u"Side car", false, false},
    };
    DisplayID id = 910;
    // The first two cases share a name and differ only in the display's flag, which Monitor is not
    // handed, so add() must come first.
    for (const auto& c : cases) {
        add(id, QString::fromUtf16(c.name), std::nullopt, c.builtin);
        EXPECT_EQ(Monitor(id, QString::fromUtf16(c.name), QString::number(id)).streamed(), c.streamed)
            << QString::fromUtf16(c.name).toStdString() << (c.builtin ? " (built in)" : "");
        ++id;
    }
}

} // namespace
