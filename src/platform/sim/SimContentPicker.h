#pragma once

// The content-sharing picker in memory: a test sees what was configured and presented,
// and plays the user (cancel, choose) or the system (failure to start).

#include "platform/ContentPicker.h"

#include <map>

class SimContentPicker final : public ContentPicker {
public:
    // State and records, open to tests.
    PickerConfiguration configuration;
    bool active = false;
    int presented = 0;
    std::size_t observers() const { return observers_.size(); }

    // Scripting: each reaches every observer, as the system's picker would.
    void cancel();
    void failToStart(int error);
    void choose(const PickedContent& content, std::optional<CaptureID> stream = std::nullopt);
    // A choice of one display, as the picker makes it.
    static PickedContent display(DisplayID id);

    void setConfiguration(const PickerConfiguration& c) override { configuration = c; }
    PickerObserverID addObserver(PickerHandlers handlers) override;
    void removeObserver(PickerObserverID id) override { observers_.erase(id); }
    void setActive(bool on) override { active = on; }
    void present() override { ++presented; }

private:
    std::map<PickerObserverID, PickerHandlers> observers_;
    PickerObserverID next_ = 1;
};
