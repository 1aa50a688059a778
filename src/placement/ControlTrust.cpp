// Control::checkTrust and Control::requestTrust: keeping `trusted` in step with the
// Accessibility permission.

#include "core/Control.h"
#include "platform/Platform.h"

void Control::checkTrust()
{
    const bool now = platform().accessibility().isProcessTrusted();
    if (now == trusted) return;
    trusted = now;
    windowNote = QString();
}

void Control::requestTrust()
{
    platform().accessibility().isProcessTrustedWithOptions(true);
    checkTrust();
}
