#include "platform/qt/Defaults.h"
#include "platform/qt/DefaultsFile.h"
#include "platform/LogSubsystem.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <algorithm>
#include <cstring>
#include <set>
#include <utility>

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

constexpr qint64 maxFileBytes = Defaults::maxFileBytes;
constexpr PropertyList::Limits fileLimits = Defaults::fileLimits;

std::set<QString>& sweptFolders()
{
    static std::set<QString> folders;
    return folders;
}

// Temporary files left by cut-off writes, once per folder and run: the store's own folder,
// and the folder a symbolic link leads the store to.
void sweepOnce(const QString& folder, const QString& fileName = QString())
{
    if (sweptFolders().insert(folder + u'/' + fileName).second) DefaultsFile::removeStalePartials(folder, fileName);
}

struct Problems {
    std::set<Defaults::StoreProblem> told;
    std::vector<Defaults::StoreProblem> pending;
    Defaults::ProblemHandler handler;
    int handlerId = 0;
};

Problems& problems()
{
    static Problems p;
    return p;
}

// Tells the user once per run and kind; the log says it every time, at the call site.
void report(Defaults::StoreProblem problem)
{
    Problems& p = problems();
    if (p.told.count(problem)) return;
    if (!p.handler) {
        if (std::find(p.pending.begin(), p.pending.end(), problem) == p.pending.end()) p.pending.push_back(problem);
        return;
    }
    p.told.insert(problem);
    p.handler(problem);
}

} // namespace

struct Defaults::Domain {
    bool loaded = false;
    // False while an unreadable file is in place: it is never written over.
    bool writable = true;
    PlistValue::Dictionary values;
    // Keys this program changed since the file was last read or written: the value set, or
    // none for a removed key. They are what a write puts over a file changed by someone else.
    std::map<QString, std::optional<PlistValue>> changed;
    // The file as last read or written.
    DefaultsFile::Stamp stamp;

    void load(const QString& path);
    void keepUnreadable(const QString& target, const QString& why);
    void moveAside(const QString& target);
    bool takeChangesOnDisk(const QString& target);
    void persist(const QString& path, std::optional<QByteArray> encoded);
};

void Defaults::Domain::load(const QString& path)
{
    loaded = true;
    sweepOnce(QFileInfo(path).absolutePath());
    int linkError = 0;
    const QString target = DefaultsFile::resolve(path, linkError);
    if (linkError != 0) {
        keepUnreadable(path, QString::fromLocal8Bit(std::strerror(linkError)));
        return;
    }
    if (target != path) sweepOnce(QFileInfo(target).absolutePath(), QFileInfo(target).fileName());
    DefaultsFile::ReadResult read = DefaultsFile::read(target, maxFileBytes, fileLimits);
    stamp = read.stamp;
    switch (read.kind) {
    case DefaultsFile::Read::Absent: return;
    case DefaultsFile::Read::Store: values = std::move(read.values); return;
    case DefaultsFile::Read::Unreadable: keepUnreadable(target, read.error); return;
    case DefaultsFile::Read::TooLarge:
    case DefaultsFile::Read::Damaged: moveAside(target); return;
    }
}

// A file the program may not read, a folder or a link loop in the store's place is the
// user's business: it keeps its name and contents, and nothing is written over it.
void Defaults::Domain::keepUnreadable(const QString& target, const QString& why)
{
    writable = false;
    qCWarning(lcDefaults) << "The defaults file" << target << "cannot be read (" << why
                          << "); it is left as it is and never written, and changes are kept in memory only";
    report(StoreProblem::Unreadable);
}

// A damaged or oversized file keeps its bytes under another name beside itself, and the
// store starts empty.
void Defaults::Domain::moveAside(const QString& target)
{
    const QString stem = target + QStringLiteral(".unreadable-")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString aside = stem;
    for (int n = 1; fileExists(aside); ++n)
        aside = stem + u'-' + QString::number(n);
    if (QFile::rename(target, aside)) {
        stamp = DefaultsFile::Stamp{};
        qCWarning(lcDefaults) << "Unreadable defaults file" << target << "moved aside to" << aside
                              << "; starting with empty defaults";
        report(StoreProblem::MovedAside);
        return;
    }
    keepUnreadable(target, QStringLiteral("damaged, and it could not be moved aside to ") + aside);
}

// The file was replaced or rewritten since this program last read or wrote it: its keys are
// taken, with this program's own changes since put over them. A new file that cannot be
// read stays whole and is not written over.
bool Defaults::Domain::takeChangesOnDisk(const QString& target)
{
    DefaultsFile::ReadResult read = DefaultsFile::read(target, maxFileBytes, fileLimits);
    PlistValue::Dictionary disk = std::move(read.values);
    if (read.kind != DefaultsFile::Read::Absent && read.kind != DefaultsFile::Read::Store) {
        qCWarning(lcDefaults) << "The defaults file" << target
                              << "was changed by someone else and cannot be read; it is left as it is, and the change is kept in memory only";
        report(StoreProblem::NotSaved);
        return false;
    }
    for (auto& [key, value] : changed) {
        if (value) disk.insert_or_assign(key, *value);
        else disk.erase(key);
    }
    values = std::move(disk);
    stamp = read.stamp;
    qCInfo(lcDefaults) << "The defaults file" << target << "was changed by someone else; its keys were taken";
    return true;
}

void Defaults::Domain::persist(const QString& path, std::optional<QByteArray> encoded)
{
    if (!writable) {
        qCWarning(lcDefaults) << "Not writing over the unreadable defaults file" << path
                              << "; the change is kept in memory only";
        report(StoreProblem::Unreadable);
        return;
    }
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        qCWarning(lcDefaults) << "Could not create the defaults folder" << folder
                              << "; the change is kept in memory only";
        report(StoreProblem::NotSaved);
        return;
    }
    int linkError = 0;
    const QString target = DefaultsFile::resolve(path, linkError);
    QString error;
    if (linkError == 0) {
        const DefaultsFile::FolderLock lock(QFileInfo(target).absolutePath());
        if (!(DefaultsFile::stampOf(target) == stamp)) {
            if (!takeChangesOnDisk(target)) return;
            encoded = PropertyList::encodeBinary(PlistValue(values), fileLimits);
        }
        DefaultsFile::Stamp written;
        if (!encoded || encoded->size() > maxFileBytes) {
            error = QStringLiteral("the store is beyond its limits");
        } else if (DefaultsFile::writeAtomically(target, *encoded, written, error)) {
            stamp = written;
            changed.clear();
            return;
        }
    } else {
        error = QString::fromLocal8Bit(std::strerror(linkError));
    }
    qCWarning(lcDefaults) << "Could not write the defaults file" << target << ":" << error
                          << "; the change is kept in memory only";
    report(StoreProblem::NotSaved);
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
    problems().told.clear();
    problems().pending.clear();
}

int Defaults::onProblem(ProblemHandler handler)
{
    Problems& p = problems();
    p.handler = std::move(handler);
    const std::vector<StoreProblem> pending = std::exchange(p.pending, {});
    for (const StoreProblem problem : pending) report(problem);
    return ++p.handlerId;
}

void Defaults::stopProblems(int id)
{
    if (problems().handlerId == id) problems().handler = nullptr;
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
    auto bytes = PropertyList::encodeBinary(PlistValue(d.values), fileLimits);
    // Beyond the limit it could not be read back, so it is refused (an external change
    // merged at the write can still take the store there; that write is then refused).
    if (bytes && bytes->size() > maxFileBytes) bytes.reset();
    if (!bytes) {
        if (previous)
            d.values.insert_or_assign(key, *previous);
        else
            d.values.erase(key);
        qCWarning(lcDefaults) << "The value for" << key << "cannot be stored in" << path_;
        return false;
    }
    d.changed.insert_or_assign(key, value);
    d.persist(path_, std::move(bytes));
    return true;
}

void Defaults::remove(const QString& key)
{
    Domain& d = domain();
    if (d.values.erase(key) == 0)
        return;
    d.changed.insert_or_assign(key, std::nullopt);
    d.persist(path_, PropertyList::encodeBinary(PlistValue(d.values), fileLimits));
}

std::vector<QString> Defaults::keys() const
{
    std::vector<QString> result;
    for (const auto& entry : domain().values)
        result.push_back(entry.first);
    return result;
}
