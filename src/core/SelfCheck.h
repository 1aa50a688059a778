#pragma once

// The self-checks of the pure logic: a condition that does not hold ends the run with one
// diagnostic line on standard error ("Precondition failed: ...") and a non-zero exit
// status; a group whose checks all held prints its result line on standard output.

// Returns when `condition` holds; otherwise reports `what` and exits with status 1.
void require(bool condition, const char* what);

// Prints one result line on standard output and flushes it, so the lines already written
// stay visible when a later check ends the run.
void passed(const char* line);
