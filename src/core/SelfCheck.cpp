/*
 * Ends the process at the first failed condition, flushing standard output first so earlier result
 * lines come before the diagnostic.
 */
#include "core/SelfCheck.h"

#include <cstdio>
#include <cstdlib>

void require(bool condition, const char* what)
{
    if (condition) return;
    std::fflush(stdout);
    std::fprintf(stderr, "Precondition failed: %s\n", what);
    std::fflush(stderr);
    std::exit(EXIT_FAILURE);
}

void passed(const char* line)
{
    std::fputs(line, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}
