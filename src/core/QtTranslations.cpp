#include "QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include "platform/LogSubsystem.h"

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcTranslations, QUORVEL_LOG_SUBSYSTEM ".Translations")
}

std::unique_ptr<QTranslator> installQtTranslations()
{
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral("qtbase_ko"), folder) || !QCoreApplication::installTranslator(translator.get())) {
        qCWarning(lcTranslations).noquote()
            << "Qt's Korean texts are missing from" << folder
            << "(install qt6-translations-l10n); Qt's own buttons and dialogs stay English";
        return nullptr;
    }
    return translator;
}
