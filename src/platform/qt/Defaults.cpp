#include "platform/qt/Defaults.h"
#include "platform/LogSubsystem.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRandomGenerator>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <cstring>
#include <limits>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

Q_LOGGING_CATEGORY(lcDefaults, QUORVEL_LOG_SUBSYSTEM ".Defaults")

const QString standardName = QStringLiteral("Quorvel");

QString domainFolder()
{
    QString base = QFile::decodeName(qgetenv("XDG_CONFIG_HOME"));
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return QDir::cleanPath(base + u'/' + standardName);
}

QString domainPath(const QString& name)
{
    return domainFolder() + u'/' + name + QStringLiteral(".plist");
}

// A suite name becomes a file name, so only plain names that stay inside the folder pass.
bool isSuiteName(const QString& name)
{
    if (name.isEmpty() || name == standardName || name.startsWith(u'.'))
        return false;
    const QByteArray utf8 = name.toUtf8();
    if (utf8.size() > 200 || QString::fromUtf8(utf8) != name) // a lone surrogate
        return false;
    for (const QChar c : name) {
        if (c == u'/' || c == u'\\' || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

bool fileExists(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// A preferences file larger than this is neither read nor written: what the property-list
// limits admit stays well below it.
constexpr qint64 maxFileBytes = qint64(64) << 20;

// Temporary files of a write are named <file>.partial-<pid>-<random>; the pid tells whether
// the process that made one may still be writing it.
const QString partialInfix = QStringLiteral(".partial-");

enum class Read { Absent, Bytes, Unreadable };

// Reads the file only when it is a regular file of at most maxFileBytes: it is opened
// without blocking (a FIFO in its place cannot stall the start) and checked on the open
// descriptor, so what is checked is what is read.
Read readFile(const QString& path, QByteArray& bytes)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return (errno == ENOENT || errno == ENOTDIR) && !fileExists(path) ? Read::Absent : Read::Unreadable;
    struct stat st {};
    Read result = Read::Unreadable;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= maxFileBytes) {
        // One byte more than the limit is asked for, so a file that grew meanwhile is noticed.
        bytes.resize(qsizetype(st.st_size) + 1);
        qsizetype got = 0;
        for (;;) {
            const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                if (n == 0) result = Read::Bytes;
                break;
            }
            got += n;
            if (got == bytes.size()) {
                if (got > maxFileBytes) break;
                bytes.resize(std::min<qsizetype>(got * 2, maxFileBytes + 1));
            }
        }
        bytes.resize(got);
    }
    ::close(fd);
    return result;
}

// Writes `bytes` to a new temporary file beside `path` and renames it over `path`, so the
// file is always either the old or the new contents.
bool writeAtomically(const QString& path, const QByteArray& bytes, QString& error)
{
    const QString temp = path + partialInfix + QString::number(::getpid()) + u'-'
        + QString::number(QRandomGenerator::global()->generate64(), 36);
    const QByteArray native = QFile::encodeName(temp);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += n;
    }
    bool ok = done == bytes.size() && ::fsync(fd) == 0;
    if (!ok) error = QString::fromLocal8Bit(std::strerror(errno));
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = QString::fromLocal8Bit(std::strerror(errno));
    }
    if (ok && ::rename(native.constData(), QFile::encodeName(path).constData()) != 0) {
        ok = false;
        error = QString::fromLocal8Bit(std::strerror(errno));
    }
    if (!ok) ::unlink(native.constData());
    return ok;
}

bool processRuns(qint64 pid)
{
    return pid > 0 && pid <= std::numeric_limits<pid_t>::max() && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

// Removes the temporary files that writes of ended processes (a kill mid-write) left in
// `folder`. Files of a process that still runs are left alone: it may be writing them.
void removeStalePartials(const QString& folder)
{
    const QDir dir(folder);
    const QStringList names = dir.entryList({QStringLiteral("*.plist") + partialInfix + u'*'}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        const qsizetype at = name.lastIndexOf(partialInfix);
        const QStringView rest = QStringView(name).sliced(at + partialInfix.size());
        const qsizetype dash = rest.indexOf(u'-');
        bool ok = false;
        const qint64 pid = dash > 0 ? rest.first(dash).toLongLong(&ok) : 0;
        if (!ok || (pid != ::getpid() && processRuns(pid))) continue;
        if (QFile::remove(dir.filePath(name)))
            qCInfo(lcDefaults) << "Removed the stale temporary file" << dir.filePath(name);
    }
}

std::set<QString>& sweptFolders()
{
    static std::set<QString> folders;
    return folders;
}

} // namespace

struct Defaults::Domain {
    bool loaded = false;
    // False when an unreadable file is still in place: it is never written over.
    bool writable = true;
    PlistValue::Dictionary values;

    void load(const QString& path);
    void moveAside(const QString& path);
    void write(const QString& path, const QByteArray& bytes) const;
};

void Defaults::Domain::load(const QString& path)
{
    loaded = true;
    const QString folder = QFileInfo(path).absolutePath();
    if (sweptFolders().insert(folder).second) removeStalePartials(folder);
    QByteArray bytes;
    const Read read = readFile(path, bytes);
    if (read == Read::Absent) return;
    if (read == Read::Bytes) {
        auto root = PropertyList::decode(bytes);
        if (root && root->isDictionary()) {
            values = root->toDictionary();
            return;
        }
    }
    moveAside(path);
}

void Defaults::Domain::moveAside(const QString& path)
{
    const QString stem = path + QStringLiteral(".unreadable-")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString aside = stem;
    for (int n = 1; fileExists(aside); ++n)
        aside = stem + u'-' + QString::number(n);
    if (QFile::rename(path, aside)) {
        qCWarning(lcDefaults) << "Unreadable defaults file" << path << "moved aside to" << aside
                              << "; starting with empty defaults";
        return;
    }
    writable = false;
    qCWarning(lcDefaults) << "Unreadable defaults file" << path << "could not be moved aside to"
                          << aside << "; changes are kept in memory only";
}

void Defaults::Domain::write(const QString& path, const QByteArray& bytes) const
{
    if (!writable) {
        qCWarning(lcDefaults) << "Not writing over the unreadable defaults file" << path
                              << "; the change is kept in memory only";
        return;
    }
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        qCWarning(lcDefaults) << "Could not create the defaults folder" << folder
                              << "; the change is kept in memory only";
        return;
    }
    QString error;
    if (writeAtomically(path, bytes, error))
        return;
    qCWarning(lcDefaults) << "Could not write the defaults file" << path << ":" << error
                          << "; the change is kept in memory only";
}

Defaults::Defaults(QString name, QString path) : name_(std::move(name)), path_(std::move(path)) {}

std::map<QString, Defaults::Domain>& Defaults::loadedDomains()
{
    static std::map<QString, Domain> domains;
    return domains;
}

Defaults::Domain& Defaults::domain() const
{
    Domain& domain = loadedDomains()[path_];
    if (!domain.loaded)
        domain.load(path_);
    return domain;
}

Defaults Defaults::standard()
{
    return Defaults(standardName, domainPath(standardName));
}

std::optional<Defaults> Defaults::suite(const QString& name)
{
    if (!isSuiteName(name))
        return std::nullopt;
    return Defaults(name, domainPath(name));
}

bool Defaults::removePersistentDomain(const QString& name)
{
    const auto suiteHandle = suite(name);
    if (!suiteHandle) {
        qCWarning(lcDefaults) << "Not removing" << name << ": it is not a suite name";
        return false;
    }
    const QString& path = suiteHandle->path_;
    Domain& domain = loadedDomains()[path];
    domain = Domain{};
    domain.loaded = true;
    if (!fileExists(path) || QFile::remove(path))
        return true;
    qCWarning(lcDefaults) << "Could not delete the defaults file" << path;
    return false;
}

void Defaults::forgetLoadedDomainsForTesting()
{
    loadedDomains().clear();
    sweptFolders().clear();
}

PlistValue Defaults::object(const QString& key) const
{
    const Domain& d = domain();
    const auto it = d.values.find(key);
    return it == d.values.end() ? PlistValue() : it->second;
}

bool Defaults::boolForKey(const QString& key) const
{
    const PlistValue value = object(key);
    switch (value.type()) {
    case PlistValue::Type::Bool: return value.toBool();
    case PlistValue::Type::Integer: return value.toInteger() != 0;
    case PlistValue::Type::Real: return value.toReal() != 0.0;
    case PlistValue::Type::String: {
        const QString text = value.toString();
        return text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
            || text.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0
            || text == QLatin1String("1");
    }
    default: return false;
    }
}

QByteArray Defaults::dataForKey(const QString& key) const
{
    return object(key).toData();
}

QString Defaults::stringForKey(const QString& key) const
{
    return object(key).toString();
}

bool Defaults::set(const QString& key, const PlistValue& value)
{
    if (!value.isValid()) {
        remove(key);
        return true;
    }
    Domain& d = domain();
    const auto it = d.values.find(key);
    const std::optional<PlistValue> previous =
        it == d.values.end() ? std::nullopt : std::optional<PlistValue>(it->second);
    d.values.insert_or_assign(key, value);
    auto bytes = PropertyList::encodeBinary(PlistValue(d.values));
    if (bytes && bytes->size() > maxFileBytes) bytes.reset(); // it could not be read back
    if (!bytes) {
        if (previous)
            d.values.insert_or_assign(key, *previous);
        else
            d.values.erase(key);
        qCWarning(lcDefaults) << "The value for" << key << "cannot be stored in" << path_;
        return false;
    }
    d.write(path_, *bytes);
    return true;
}

void Defaults::remove(const QString& key)
{
    Domain& d = domain();
    if (d.values.erase(key) == 0)
        return;
    if (const auto bytes = PropertyList::encodeBinary(PlistValue(d.values)))
        d.write(path_, *bytes);
}

std::vector<QString> Defaults::keys() const
{
    std::vector<QString> result;
    for (const auto& entry : domain().values)
        result.push_back(entry.first);
    return result;
}
