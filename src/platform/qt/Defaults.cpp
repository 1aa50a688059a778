#include "platform/qt/Defaults.h"
#include "platform/LogSubsystem.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>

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
    if (!fileExists(path))
        return;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        const auto root = PropertyList::decode(file.readAll());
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
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return;
    qCWarning(lcDefaults) << "Could not write the defaults file" << path << ":"
                          << file.errorString() << "; the change is kept in memory only";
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
    const auto bytes = PropertyList::encodeBinary(PlistValue(d.values));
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
