#pragma once

// Starting the program at login: an XDG autostart entry, "quorvel.desktop" in
// $XDG_CONFIG_HOME/autostart/, that runs this program's executable. The session reads the
// folder at login; nothing else needs to be told.

#include <QString>

class LoginItem {
public:
    enum class Status {
        notRegistered = 0, // no entry, or one the session is told to skip
        enabled = 1,       // the session starts the program at login
    };

    // The entry runs `program`, this executable unless told otherwise.
    explicit LoginItem(QString program = QString());

    // Where the entry lives: the XDG config folder (~/.config when XDG_CONFIG_HOME is not
    // an absolute path) plus "autostart/quorvel.desktop".
    static QString entryPath();

    Status status() const;
    // Writes the entry atomically, creating the folder. False when it cannot be written or
    // the program path cannot be written into an entry safely.
    bool registerItem() const;
    // Removes the entry; true when none is left.
    bool unregisterItem() const;

    // The Exec value for `program`: the path always quoted, with the characters that
    // quoting, string escapes and field codes give a meaning escaped, so no path can
    // add arguments or expand anything. Empty when the path holds control characters,
    // which an entry cannot carry.
    static QString execValue(const QString& program);

private:
    QString program_;
};
