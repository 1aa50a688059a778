#pragma once

// The file operations under the user-defaults store: finding the file a store's path names
// through symbolic links, reading it only when it is a bounded regular file, replacing it
// atomically with its mode and owner kept, and removing the temporary files of writes that
// were cut off.

#include "platform/qt/PropertyList.h"

#include <QByteArray>
#include <QString>
#include <sys/types.h>
#include <ctime>

namespace DefaultsFile {

// Who the file on disk is: a file replaced, rewritten or removed by someone else since it
// was last read or written has another stamp.
struct Stamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};
    friend bool operator==(const Stamp& a, const Stamp& b);
};

// The file that `path` names once every symbolic link on the way is followed (the path
// itself when it is not a link, or where a dangling link points). `error` is 0, or ELOOP for
// links that never end, or the errno of a link that could not be read.
QString resolve(const QString& path, int& error);

enum class Read {
    Absent,      // no file: a new store
    Store,       // a regular file of at most the limit holding a dictionary
    Damaged,     // a regular file of at most the limit holding something else
    TooLarge,    // a regular file beyond the limit, not read
    Unreadable,  // not a regular file, no permission, a link loop, a read error
};
struct ReadResult {
    Read kind = Read::Absent;
    PlistValue::Dictionary values;
    Stamp stamp;
    QString error; // for Unreadable: why
};
// Reads and decodes `target` without blocking on a FIFO, checking it on the open
// descriptor, so what is checked is what is read. An XML file is parsed as it is read and
// never held whole.
ReadResult read(const QString& target, qint64 maxBytes, PropertyList::Limits limits);

// The stamp of `target` as it is now.
Stamp stampOf(const QString& target);

// Writes `bytes` to a new temporary file beside `target` and renames it over `target`, so
// the file is always either the old or the new contents. The new file takes the mode and
// owner of the file it replaces; a new store is readable by its owner only. `written` gets
// the stamp of the new file.
bool writeAtomically(const QString& target, const QByteArray& bytes, Stamp& written, QString& error);

// Removes the temporary files named `<fileName>.partial-*` in `folder` (every
// `*.plist.partial-*` when `fileName` is empty) that no write holds: a writer keeps its
// temporary file locked until it is renamed, so a file nobody has locked was left by a
// write that was cut off, whatever process ID has since come back.
void removeStalePartials(const QString& folder, const QString& fileName = QString());

// Holds an exclusive lock on a folder while alive, so that writers of the stores in it,
// in this process or another, check, merge and replace one at a time. Waits at most two
// seconds for another writer; `held()` says whether the lock was taken.
class FolderLock {
public:
    explicit FolderLock(const QString& folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    bool held() const { return held_; }

private:
    int fd_ = -1;
    bool held_ = false;
};

} // namespace DefaultsFile
