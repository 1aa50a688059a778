#include "QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include "platform/LogSubsystem.h"

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcTranslations, QUORVEL_LOG_SUBSYSTEM ".Translations")

// Qt 6 asks for the file types a file dialog lists ("Folder", "%1 File") under the context
// of its file icon provider, while the catalogues still hold them under the file dialog's
// own context, as Qt 5 asked: those are looked up there too.
class QtCatalogue : public QTranslator
{
public:
    QString translate(const char* context, const char* source, const char* disambiguation, int n) const override
    {
        QString text = QTranslator::translate(context, source, disambiguation, n);
        if (!text.isEmpty() || qstrcmp(context, "QAbstractFileIconProvider") != 0) return text;
        text = QTranslator::translate("QFileDialog", source, disambiguation, n);
        return text.isEmpty() ? QTranslator::translate("QFileDialog", source, nullptr, n) : text;
    }
};

} // namespace

std::unique_ptr<QTranslator> installQtTranslations()
{
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    std::unique_ptr<QTranslator> translator = std::make_unique<QtCatalogue>();
    if (!translator->load(QStringLiteral("qtbase_ko"), folder) || !QCoreApplication::installTranslator(translator.get())) {
        qCWarning(lcTranslations).noquote()
            << "Qt's Korean texts are missing from" << folder
            << "(install qt6-translations-l10n); Qt's own buttons and dialogs stay English";
        return nullptr;
    }
    return translator;
}
