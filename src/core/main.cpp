// The entry point: `--test` (exactly, in any position) runs the built-in self-checks
// instead of the application.

#include "core/SelfChecks.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    for (int i = 0; i < argc; ++i)
        if (std::strcmp(argv[i], "--test") == 0) return runSelfChecks();

    std::fputs("quorvel: the desktop shell is not part of this build yet; run with --test for the self-checks\n",
               stderr);
    return 2;
}
