#pragma once

// The content-sharing picker in memory: a test sees what was configured and presented,
// and plays the user (cancel, choose) or the system (failure to start). On the simulated
// desktop of the program a scene scripts the answers instead: each presentation is
// answered after a delay with the next answer of the script, starting over after the last.

#include "platform/ContentPicker.h"
#include "platform/Scheduler.h"

#include <map>

class SimContentPicker final : public ContentPicker {
public:
    ~SimContentPicker() override { pendingAnswer_.cancel(); }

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

    // The scripted answers.
    enum class Answer {
        Choose, // hands over `display`
        Other,  // hands over `other`, a display it was not opened for
        Both,   // hands over `display` and `other` together
        Cancel, // the user closes the picker
        Fail,   // the picker cannot start, with `error`
    };
    struct Script {
        std::vector<Answer> answers; // not empty
        DisplayID display = 0;
        DisplayID other = 0;
        int error = -3801;
        double delay = 1; // seconds from the presentation
    };
    // Answers every later presentation through `scheduler`; none: the answers come from
    // the scripting calls above.
    void answerWith(const std::optional<Script>& script, Scheduler* scheduler);
    const std::optional<Script>& script() const { return script_; }

    void setConfiguration(const PickerConfiguration& c) override { configuration = c; }
    PickerObserverID addObserver(PickerHandlers handlers) override;
    void removeObserver(PickerObserverID id) override { observers_.erase(id); }
    void setActive(bool on) override { active = on; }
    void present() override;

private:
    void answer(Answer a);

    std::map<PickerObserverID, PickerHandlers> observers_;
    PickerObserverID next_ = 1;
    std::optional<Script> script_;
    Scheduler* scheduler_ = nullptr;
    std::size_t nextAnswer_ = 0;
    WorkItem pendingAnswer_;
};
