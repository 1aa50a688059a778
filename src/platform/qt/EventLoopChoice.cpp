/*
 * Looks for a GTK platform theme in the plugin folders and, finding none, sets QT_NO_GLIB until
 * `made` takes it out.
 */
#include "platform/qt/EventLoopChoice.h"

#include <QDir>
#include <QLibraryInfo>
#include <QStringList>

bool EventLoopChoice::gtkThemeInstalled()
{
    // An unset or empty variable adds no folders, so then only Qt's own plugin folder is searched.
    QStringList folders = qEnvironmentVariable("QT_PLUGIN_PATH").split(QDir::listSeparator(), Qt::SkipEmptyParts);
    folders << QLibraryInfo::path(QLibraryInfo::PluginsPath);
    for (const QString& folder : folders) {
        const QDir themes(folder + QStringLiteral("/platformthemes"));
        if (!themes.entryList({QStringLiteral("*gtk*")}, QDir::Files).isEmpty()) return true;
    }
    return false;
}

EventLoopChoice EventLoopChoice::plain()
{
    EventLoopChoice choice;
    if (!gtkThemeInstalled()) choice.variable_ = StartupVariable::put("QT_NO_GLIB");
    return choice;
}

void EventLoopChoice::made() { variable_.takeOut(); }
