#include "SimContentPicker.h"

PickerObserverID SimContentPicker::addObserver(PickerHandlers handlers)
{
    const PickerObserverID id = next_++;
    observers_[id] = std::move(handlers);
    return id;
}

PickedContent SimContentPicker::display(DisplayID id)
{
    PickedContent c;
    c.filter.display = id;
    c.filter.picked = true;
    c.includedDisplays = {id};
    return c;
}

// Copies of the handlers: an observer may remove itself while it is told.
void SimContentPicker::cancel()
{
    const auto all = observers_;
    for (const auto& [id, h] : all)
        if (h.cancelled) h.cancelled();
}

void SimContentPicker::failToStart(int error)
{
    const auto all = observers_;
    for (const auto& [id, h] : all)
        if (h.failed) h.failed(error);
}

void SimContentPicker::choose(const PickedContent& content, std::optional<CaptureID> stream)
{
    const auto all = observers_;
    for (const auto& [id, h] : all)
        if (h.updated) h.updated(content, stream);
}
