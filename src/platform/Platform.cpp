/*
 * Keeps a borrowed pointer to the current platform; asking for it while none is set ends the
 * program.
 */
#include "Platform.h"

#include <QtGlobal>

namespace {
Platform* installed = nullptr;
}

Platform& platform()
{
    Q_ASSERT_X(installed, "platform()", "no platform installed");
    if (!installed) qFatal("platform(): no platform installed");
    return *installed;
}

void setPlatform(Platform* p) { installed = p; }

bool hasPlatform() { return installed != nullptr; }
