#pragma once

// A switch Qt reads from the environment once, while the application object starts:
// put for that moment unless the user set it, then taken out again, so that the processes
// the program starts get the environment the user gave.
class StartupVariable {
public:
    StartupVariable() = default;
    // Sets `name` to "1" unless it is set already (to any value, empty included).
    [[nodiscard]] static StartupVariable put(const char* name);
    // Takes out what `put` set; nothing when it set nothing or took it out already.
    void takeOut();

private:
    const char* name_ = nullptr;
};
