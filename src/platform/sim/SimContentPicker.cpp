/*
 * Stands in for the system's content picker by calling the handlers of its observers. A test
 * triggers the outcomes directly, or `answerWith` installs a script and `present` then schedules
 * one answer per presentation. `pendingAnswer_` holds at most one scheduled answer.
 */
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
    // `SimCapture::createStream` waives the missing capture permission for a filter marked this
    // way.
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

void SimContentPicker::answerWith(const std::optional<Script>& script, Scheduler* scheduler)
{
    // An answer still waiting reads `script_` when it fires, so it must be withdrawn before the
    // script is replaced.
    pendingAnswer_.cancel();
    // A script without answers, or without a scheduler, counts as none; `present` relies on this
    // when it indexes the answers and takes the remainder.
    script_ = script && !script->answers.empty() && scheduler ? script : std::nullopt;
    scheduler_ = scheduler;
    nextAnswer_ = 0;
}

void SimContentPicker::present()
{
    ++presented;
    if (!script_ || !active) return; // an inactive picker shows nothing
    const Answer a = script_->answers[nextAnswer_];
    // With three answers the index runs 0, 1, 2, 0.
    nextAnswer_ = (nextAnswer_ + 1) % script_->answers.size();
    // A new presentation replaces the waiting one, whose answer is skipped, not repeated.
    pendingAnswer_.cancel();
    pendingAnswer_ = scheduler_->after(script_->delay, [this, a]() {
        if (active) answer(a); // switched off meanwhile: nobody is asking any more
    });
}

void SimContentPicker::answer(Answer a)
{
    switch (a) {
    case Answer::Choose: choose(display(script_->display)); break;
    case Answer::Other: choose(display(script_->other)); break;
    case Answer::Both: {
        // The filter names only `display`; `other` appears just in the list of included displays.
        PickedContent both = display(script_->display);
        both.includedDisplays.push_back(script_->other);
        choose(both);
        break;
    }
    case Answer::Cancel: cancel(); break;
    case Answer::Fail: failToStart(script_->error); break;
    }
}
