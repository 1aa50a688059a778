/*
 * Each test runs against a Platform built from the fixture's desktop and the manual clock. The
 * global platform pointer refers to an object owned here, so teardown and reopening clear the
 * pointer first, then destroy the object, and only then let go of the desktop.
 */
#include "X11PlatformTest.h"

#include <QCoreApplication>
#include <QUuid>
#include <algorithm>

void X11PlatformTest::SetUp()
{
    X11ServerTest::SetUp();
    // A fatal failure in the base only returns from the base, so without this check install()
    // could use a desktop that was never opened.
    if (IsSkipped() || HasFatalFailure()) return;
    install();
}

void X11PlatformTest::TearDown()
{
    // Panels closed during the test are deleted on a later turn of the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (installed) setPlatform(nullptr);
    installed.reset();
    for (const QString& name : stores_) Defaults::removePersistentDomain(name);
    if (probe && probe->ok()) {
        // EXPECT rather than ASSERT, so the base teardown still runs when the layout cannot be
        // reset.
        EXPECT_TRUE(probe->resetLayout());
    }
    X11ServerTest::TearDown();
}

void X11PlatformTest::install()
{
    installed = std::make_unique<Platform>(desktop->services(clock));
    setPlatform(installed.get());
}

std::unique_ptr<Control> X11PlatformTest::makeControl()
{
    const QString name = QStringLiteral("Quorvel.X11Test.") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    stores_.push_back(name);
    auto c = std::make_unique<Control>(Defaults::suite(name));
    c->refresh();
    return c;
}

void X11PlatformTest::middleOutputSmaller(Control& c)
{
    c.select(id("DUMMY1"));
    const auto smaller = std::find_if(c.modes->begin(), c.modes->end(),
                                      [](const DisplayMode& m) { return m.width == 1600 && m.height == 900; });
    // On failure this leaves only the helper; the calling test carries on.
    ASSERT_NE(smaller, c.modes->end());
    c.change(*smaller);
    clock.advance(3.5);
    c.refresh();
    ASSERT_EQ(probe->output("DUMMY1").rect, Rect(1920, 0, 1600, 900));
}

void X11PlatformTest::reopen()
{
    setPlatform(nullptr);
    installed.reset();
    desktop.reset();
    QString error;
    desktop = X11Desktop::open(display, &error);
    ASSERT_TRUE(desktop) << error.toStdString();
    install();
}

XProbe::Ramp X11PlatformTest::ramp(const QString& output) { return probe->gamma(probe->output(output).crtc); }
