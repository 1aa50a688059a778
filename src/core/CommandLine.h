#pragma once

// What the command line asks for, decided before anything starts: `--test` (exactly, in
// any position) runs the self-checks and ignores the rest; otherwise `--help` and
// `--version` answer and end, an option the program does not know ends with an error, and
// Qt's own window-system options (`-platform NAME`, `-display NAME`, ...) go on to Qt.

#include <QString>

struct CommandLine {
    enum class Action { run, selfCheck, help, version, error };

    Action action = Action::run;
    QString problem; // for `error`: the line that says what is wrong

    static CommandLine parse(int argc, const char* const* argv);

    // For help, version and error: writes the answer (help and version on standard output,
    // the error and a hint on standard error) and returns the exit status: 0, or 2 for an
    // error.
    int answer() const;

    static QString helpText();
    static QString versionText();
};
