#pragma once

// The built-in self-checks run by `quorvel --test`: groups of checks over the pure logic,
// in a fixed order, each printing its result line once its checks have held. The first
// check that does not hold ends the process (see SelfCheck.h).

#include <functional>
#include <vector>

struct SelfCheckGroup {
    const char* name;
    std::function<void()> run;
};

// The groups in the order they run.
const std::vector<SelfCheckGroup>& selfCheckGroups();

// Runs every group on a simulated desktop whose clock never moves, so work the checks
// schedule for later never runs. Returns the process exit status (0: all passed).
int runSelfChecks();
