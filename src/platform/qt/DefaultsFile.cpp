/*
 * Reads a property-list store from disk and replaces it in one step, so that a reader opening the
 * name finds either the old contents or the new. A path is first resolved through its symbolic
 * links, and the reads and writes then work on the target, which leaves the links in place.
 * Reading and writing both yield a Stamp of the file, and a caller compares it with a fresh one to
 * notice a change made by someone else. Two kinds of advisory flock are used: one on the folder,
 * held by a caller around its compare and write, and one on each temporary file, which tells a
 * sweep that its writer is still at work.
 */
#include "platform/qt/DefaultsFile.h"
#include "platform/LogSubsystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QThread>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace DefaultsFile {

namespace {

Q_LOGGING_CATEGORY(lcDefaultsFile, QUORVEL_LOG_SUBSYSTEM ".Defaults")

const QString partialInfix = QStringLiteral(".partial-");

QString errorText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

Stamp stampFrom(const struct stat& st)
{
    return Stamp{true, st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

bool sameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

} // namespace

// Two stamps of a missing file are equal whatever their other fields hold. For existing files the
// inode shows a replacement by rename, while size and times show a rewrite in place.
bool operator==(const Stamp& a, const Stamp& b)
{
    if (a.exists != b.exists) return false;
    return !a.exists
        || (a.device == b.device && a.inode == b.inode && a.size == b.size && sameTime(a.modified, b.modified)
            && sameTime(a.changed, b.changed));
}

// Follows links by hand so that a dangling one still yields the name it points to, where a new
// store can be made. On failure the path comes back unchanged and error is nonzero.
QString resolve(const QString& path, int& error)
{
    error = 0;
    QByteArray current = QFile::encodeName(path);
    // The kernel's own limit on links followed in one lookup.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(current.constData(), &st) != 0 || !S_ISLNK(st.st_mode)) return QFile::decodeName(current);
        char buffer[PATH_MAX];
        const ssize_t n = ::readlink(current.constData(), buffer, sizeof buffer);
        // readlink cuts a long result without saying so and adds no terminator, so a completely
        // filled buffer counts as too long.
        if (n < 0 || size_t(n) >= sizeof buffer) {
            error = n < 0 ? errno : ENAMETOOLONG;
            return path;
        }
        QByteArray next(buffer, n);
        if (!next.startsWith('/')) {
            const qsizetype slash = current.lastIndexOf('/');
            next = (slash < 0 ? QByteArray() : current.first(slash + 1)) + next;
        }
        current = next;
    }
    error = ELOOP;
    return path;
}

ReadResult read(const QString& target, qint64 maxBytes, PropertyList::Limits limits)
{
    ReadResult result;
    const QByteArray native = QFile::encodeName(target);
    // O_NONBLOCK keeps the open from hanging on a FIFO that has no writer; the fstat below then
    // turns such a file down.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        const int error = errno;
        struct stat st {};
        // Nothing there (a dangling link is a store still to be made where it points), or a
        // file where the folder should be.
        if (error == ENOENT || error == ENOTDIR) return result;
        result.kind = Read::Unreadable;
        result.error = errorText(error);
        result.stamp = ::lstat(native.constData(), &st) == 0 ? stampFrom(st) : Stamp{};
        return result;
    }
    struct stat st {};
    // Holds for the branches that set only a stamp or an error; the others overwrite it.
    result.kind = Read::Unreadable;
    if (::fstat(fd, &st) != 0) {
        result.error = errorText(errno);
    } else if (!S_ISREG(st.st_mode)) {
        result.stamp = stampFrom(st);
        result.error = S_ISDIR(st.st_mode) ? QStringLiteral("a folder") : QStringLiteral("not a regular file");
    } else if (st.st_size > maxBytes) {
        result.stamp = stampFrom(st);
        result.kind = Read::TooLarge;
    } else {
        result.stamp = stampFrom(st);
        std::optional<PlistValue> root = PropertyList::decodeFile(fd, st.st_size, limits);
        if (root && root->isDictionary()) {
            result.kind = Read::Store;
            result.values = root->toDictionary();
        } else {
            result.kind = Read::Damaged;
        }
    }
    ::close(fd);
    return result;
}

Stamp stampOf(const QString& target)
{
    struct stat st {};
    return ::stat(QFile::encodeName(target).constData(), &st) == 0 ? stampFrom(st) : Stamp{};
}

namespace {

// Creates a new temporary file beside `target` and locks it, so a sweep of another process
// leaves it alone. A sweep that took the lock between the creation and the lock has removed
// the name; the name is then made again.
int createLockedTemporary(const QString& target, QByteArray& name, QString& error)
{
    for (int attempt = 0; attempt < 8; ++attempt) {
        name = QFile::encodeName(target + partialInfix
                                 + QString::number(QRandomGenerator::global()->generate64(), 36));
        // O_EXCL refuses a name already in use, links included, and the loop then draws another.
        // Mode 0600 keeps the contents private from the first byte.
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            error = errorText(errno);
            return -1;
        }
        while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
        }
        struct stat opened {}, named {};
        if (::fstat(fd, &opened) == 0 && ::stat(name.constData(), &named) == 0 && opened.st_ino == named.st_ino
            && opened.st_dev == named.st_dev)
            return fd;
        ::close(fd);
    }
    error = QStringLiteral("no temporary file could be made");
    return -1;
}

} // namespace

bool writeAtomically(const QString& target, const QByteArray& bytes, Stamp& written, QString& error)
{
    const QByteArray targetName = QFile::encodeName(target);
    struct stat previous {};
    const bool replacing = ::stat(targetName.constData(), &previous) == 0 && S_ISREG(previous.st_mode);
    QByteArray temp;
    const int fd = createLockedTemporary(target, temp, error);
    if (fd < 0) return false;
    bool ok = true;
    const auto fail = [&](int e) {
        if (ok) error = errorText(e);
        ok = false;
    };
    // What the user set on the file stays: its owner where this process may keep it, and
    // its mode. A new store is readable by its owner only.
    if (replacing) {
        // The owner goes first because a change of owner can clear the set-user-ID and
        // set-group-ID bits, which fchmod then puts back. A refused change of owner does not stop
        // the write.
        if (previous.st_uid != ::geteuid() || previous.st_gid != ::getegid())
            (void)::fchown(fd, previous.st_uid, previous.st_gid);
        // The mask drops the file type bits: 0100644 becomes 0644.
        if (::fchmod(fd, previous.st_mode & 07777) != 0) fail(errno);
    }
    qsizetype done = 0;
    // write may take fewer bytes than asked, so each round goes on from done.
    while (ok && done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            fail(n < 0 ? errno : ENOSPC);
            break;
        }
        done += n;
    }
    // The data must reach the disk before the rename, or a crash could leave the store's name on
    // an empty or partial file.
    if (ok && ::fsync(fd) != 0) fail(errno);
    if (ok && ::rename(temp.constData(), targetName.constData()) != 0) fail(errno);
    struct stat st {};
    // Taken after the rename, which may itself alter the change time; an earlier stamp could then
    // look like someone else's change.
    if (ok && ::fstat(fd, &st) == 0) written = stampFrom(st);
    if (!ok) ::unlink(temp.constData());
    if (::close(fd) != 0) fail(errno);
    return ok;
}

// Without a file name it sweeps the leftovers of every .plist in the folder, otherwise those of
// that one file. A temporary file whose lock is held by a running writer is skipped.
void removeStalePartials(const QString& folder, const QString& fileName)
{
    const QDir dir(folder);
    const QString pattern = (fileName.isEmpty() ? QStringLiteral("*.plist") : fileName) + partialInfix + u'*';
    const QStringList names = dir.entryList({pattern}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        const QByteArray path = QFile::encodeName(dir.filePath(name));
        const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) continue;
        struct stat opened {}, named {};
        // Unlocked: the write that made it was cut off. The name must still be this file.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode)
            && ::lstat(path.constData(), &named) == 0 && named.st_ino == opened.st_ino
            && named.st_dev == opened.st_dev && ::unlink(path.constData()) == 0)
            qCInfo(lcDefaultsFile) << "Removed the stale temporary file" << dir.filePath(name);
        ::close(fd);
    }
}

// Tries every 10 ms for about two seconds, then gives up, so a stuck holder cannot block the
// program for good. The constructor returns either way, and held_ is set only once the lock is
// taken.
FolderLock::FolderLock(const QString& folder)
{
    fd_ = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) return;
    for (int waited = 0; waited <= 2000; waited += 10) {
        if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
            held_ = true;
            return;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) return;
        QThread::msleep(10);
    }
}

FolderLock::~FolderLock()
{
    // Closing the descriptor also releases the lock.
    if (fd_ >= 0) ::close(fd_);
}

} // namespace DefaultsFile
