#include "platform/qt/WindowPixels.h"

#include <QByteArray>
#include <QtGlobal>

namespace {
constexpr char noSharedMemory[] = "QT_XCB_NO_MITSHM";
}

WindowPixels WindowPixels::inRequests()
{
    WindowPixels pixels;
    if (!qEnvironmentVariableIsSet(noSharedMemory)) {
        qputenv(noSharedMemory, QByteArrayLiteral("1"));
        pixels.setHere_ = true;
    }
    return pixels;
}

void WindowPixels::connected()
{
    if (setHere_) qunsetenv(noSharedMemory);
    setHere_ = false;
}
