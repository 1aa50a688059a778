/*
 * Turns starting at login on and off through one desktop entry file, which is also the only record
 * of the setting: nothing is cached between calls. Writing, reading and removing each work out the
 * path anew from the environment, so they agree only while XDG_CONFIG_HOME stays the same. Reading
 * goes by the group header and two switch keys and does not compare the Exec line with the program
 * held here, so an entry for another path also counts as enabled.
 */
#include "LoginItem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

QString configHome()
{
    QString base = QFile::decodeName(qgetenv("XDG_CONFIG_HOME"));
    if (base.isEmpty() || QDir::isRelativePath(base)) base = QDir::homePath() + QStringLiteral("/.config");
    return QDir::cleanPath(base);
}

bool isTrue(const QByteArray& value) { return value.trimmed() == "true"; }

} // namespace

// Without a path the application object must already exist, since applicationFilePath() depends on
// it.
LoginItem::LoginItem(QString program)
    : program_(program.isEmpty() ? QCoreApplication::applicationFilePath() : std::move(program))
{
}

QString LoginItem::entryPath() { return configHome() + QStringLiteral("/autostart/quorvel.desktop"); }

// For example, /opt/a$b 5% comes out as "/opt/a\\$b 5%%", with the outer quotes part of the value.
QString LoginItem::execValue(const QString& program)
{
    if (program.isEmpty()) return {};
    QString quoted;
    quoted.reserve(program.size() + 8);
    for (const QChar ch : program) {
        // A line break in the path would end the Exec line and let the rest be read as further
        // keys.
        if (ch.unicode() < 0x20 || ch.unicode() == 0x7f || ch.category() == QChar::Other_Control) return {};
        switch (ch.unicode()) {
        // Inside double quotes these four are taken literally only behind a backslash;
        // the backslash itself is then doubled once more for the string escapes of the
        // entry file.
        case u'"':
        case u'`':
        case u'$':
            quoted += QStringLiteral("\\\\");
            quoted += ch;
            break;
        case u'\\':
            quoted += QStringLiteral("\\\\\\\\");
            break;
        // A lone % would start a field code.
        case u'%':
            quoted += QStringLiteral("%%");
            break;
        default:
            quoted += ch;
        }
    }
    return u'"' + quoted + u'"';
}

LoginItem::Status LoginItem::status() const
{
    QFile file(entryPath());
    if (!file.open(QIODevice::ReadOnly)) return Status::notRegistered;
    // An entry the session skips does not start the program.
    bool inEntry = false;
    bool sawEntry = false;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.startsWith('[')) {
            // Keys count only inside this group; the same key under another header is passed over.
            inEntry = line == "[Desktop Entry]";
            sawEntry = sawEntry || inEntry;
            continue;
        }
        if (!inEntry) continue;
        const qsizetype eq = line.indexOf('=');
        if (eq < 0) continue;
        const QByteArray key = line.left(eq).trimmed();
        const QByteArray value = line.mid(eq + 1);
        if (key == "Hidden" && isTrue(value)) return Status::notRegistered;
        if (key == "X-GNOME-Autostart-enabled" && value.trimmed() == "false") return Status::notRegistered;
    }
    // A file that opens but has no such header does not count as registered.
    return sawEntry ? Status::enabled : Status::notRegistered;
}

bool LoginItem::registerItem() const
{
    // Checked before the disk is touched, so a refused path leaves no new folder behind.
    const QString exec = execValue(program_);
    if (exec.isEmpty()) return false;
    const QString path = entryPath();
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    // A single arg() call fills the text, so percent signs inside the Exec value are not taken for
    // place markers.
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=Quorvel\n"
                                        "Exec=%1\n"
                                        "Terminal=false\n"
                                        "X-GNOME-Autostart-enabled=true\n")
                             .arg(exec);
    file.write(text.toUtf8());
    // QSaveFile remembers a failed write, so commit() covers both steps; on failure the previous
    // entry stays in place.
    return file.commit();
}

bool LoginItem::unregisterItem() const
{
    QFile file(entryPath());
    if (!file.exists()) return true;
    return file.remove();
}
