/*
 * Swaps process-wide state around each test.
 */
#include "SimFixture.h"

SimTest::SimTest()
{
    previousConfig_ = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());
    setPlatform(&platform);
}

SimTest::~SimTest()
{
    // Dropped here, since `platform` is destroyed after this body.
    setPlatform(nullptr);
    qputenv("XDG_CONFIG_HOME", previousConfig_);
}
