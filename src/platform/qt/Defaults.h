#pragma once

// The user-defaults store: typed values under text keys, one domain per binary property-list
// file in $XDG_CONFIG_HOME/Quorvel/. A Defaults is a cheap handle; every handle to the same
// file shares one in-memory copy, read from disk on first use and written back atomically
// after every change. A file changed on disk by someone else since it was last read or
// written has its keys taken before the next write, with this program's own changes since
// put over them.

#include "platform/qt/PropertyList.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <vector>

class Defaults {
public:
    // A preferences file larger than this is neither read nor written. The program's own
    // store at its largest (the session memory of 16 displays with 4096-entry curves and
    // 1000 looks) takes about 3.5 MB; the limit leaves more than four times that.
    static constexpr qint64 maxFileBytes = qint64(16) << 20;
    // The file itself holds a few settings, the two data values and perhaps the keys of an
    // earlier per-display layout (about 16 values per display): 2^16 values leave room for
    // thousands of displays, and reading that many costs a few megabytes.
    static constexpr PropertyList::Limits fileLimits{quint64(1) << 16, quint64(maxFileBytes)};

    // The application's own domain, Quorvel.plist.
    static Defaults standard();
    // A named suite, <name>.plist; none for a name that is empty, is the standard domain's,
    // or is not a plain file name (a separator, NUL or control character, a leading dot,
    // more than 200 bytes of UTF-8).
    static std::optional<Defaults> suite(const QString& name);
    // Deletes the suite's file and empties it for every handle. False when the name is not a
    // suite name or the file could not be deleted (the domain is empty in memory all the same).
    static bool removePersistentDomain(const QString& name);
    // Drops every in-memory copy, so the next use reads the files again as a new run would.
    static void forgetLoadedDomainsForTesting();

    // What the user is told about their stores, once per run and kind (the log says it at
    // every occurrence).
    enum class StoreProblem {
        MovedAside, // a damaged or oversized file was kept under another name; empty store
        Unreadable, // a file that cannot be read stays in place, never written over
        NotSaved,   // a write failed (read-only folder, full disk, ...) or was held back
    };
    using ProblemHandler = std::function<void(StoreProblem)>;
    // Installs the one handler, which at once gets the problems no handler has been told;
    // the result identifies it for stopProblems.
    static int onProblem(ProblemHandler handler);
    static void stopProblems(int handlerId);

    // The stored value; invalid when the key is absent.
    PlistValue object(const QString& key) const;
    // A Boolean's value; a number that is not zero; a text "true", "yes" or "1" in any case.
    bool boolForKey(const QString& key) const;
    // The stored data, or empty when the value is not data.
    QByteArray dataForKey(const QString& key) const;
    // The stored text, or a null text when the value is not a text.
    QString stringForKey(const QString& key) const;
    // Stores the value (an invalid one removes the key). False, with nothing changed, when
    // the value cannot be stored (an invalid value inside it, a text with a NUL, a date out
    // of range, a store beyond the limits above). A failed file write is logged and told
    // (StoreProblem::NotSaved); the value stays in memory.
    bool set(const QString& key, const PlistValue& value);
    void remove(const QString& key);
    std::vector<QString> keys() const; // in ascending order

    QString name() const { return name_; }
    QString filePath() const { return path_; }

private:
    struct Domain;
    Defaults(QString name, QString path);
    static std::map<QString, Domain>& loadedDomains(); // by file path
    Domain& domain() const;

    QString name_;
    QString path_;
};
