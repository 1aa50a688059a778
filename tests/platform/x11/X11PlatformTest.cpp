#include "X11PlatformTest.h"

#include <QCoreApplication>
#include <QUuid>

void X11PlatformTest::SetUp()
{
    X11ServerTest::SetUp();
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
