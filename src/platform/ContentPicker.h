#pragma once

// The system's content-sharing picker: a window of the system in which the user hands
// content (here exactly one display) to this program. Observers hear how it ended: the
// user cancelled, the picker could not start, or content was chosen. Callbacks may come
// at any time after `present`, from inside the platform; observers hop to the main queue
// themselves.

#include "Capture.h"

#include <QString>
#include <functional>
#include <optional>
#include <vector>

using PickerObserverID = quint64; // 0 names none

struct PickerConfiguration {
    bool singleDisplayOnly = true;          // the only kind of content offered
    bool allowsChangingSelectedContent = false;
    std::vector<quint64> excludedWindows;   // window-list numbers left out of the offer
    std::vector<QString> excludedApplications; // application identifiers left out
};

// What the user chose: the filter to capture it with and the displays it includes.
struct PickedContent {
    CaptureFilter filter;
    std::vector<DisplayID> includedDisplays;
};

struct PickerHandlers {
    std::function<void()> cancelled;
    std::function<void(int error)> failed;
    // `stream` is set when the change concerns a running stream rather than a new choice.
    std::function<void(const PickedContent& content, std::optional<CaptureID> stream)> updated;
};

class ContentPicker {
public:
    virtual ~ContentPicker() = default;

    // The configuration the next presentation uses.
    virtual void setConfiguration(const PickerConfiguration& configuration) = 0;
    virtual PickerObserverID addObserver(PickerHandlers handlers) = 0;
    virtual void removeObserver(PickerObserverID id) = 0;
    // An inactive picker shows nothing and reports nothing.
    virtual void setActive(bool active) = 0;
    // Shows the picker for display content.
    virtual void present() = 0;
};
