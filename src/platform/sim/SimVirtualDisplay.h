#pragma once

// A virtual display of the simulated desktop. Applying settings adds the display to the
// desktop's list; destroying the object removes it again. An object that outlives its
// desktop does nothing.

#include "platform/VirtualDisplays.h"

#include <QPointer>

class Events;
class SimDesktop;

class SimVirtualDisplay final : public VirtualDisplay {
public:
    SimVirtualDisplay(SimDesktop& desktop, const VirtualDisplayDescriptor& descriptor);
    ~SimVirtualDisplay() override;

    bool applySettings(const VirtualDisplaySettings& settings) override;
    DisplayID displayID() const override { return id_; }

private:
    SimDesktop* desktop_;
    QPointer<Events> alive_; // null once the desktop is gone
    VirtualDisplayDescriptor descriptor_;
    DisplayID id_ = 0;
};
