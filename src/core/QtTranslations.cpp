#include "QtTranslations.h"

#include "platform/LogSubsystem.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLibraryInfo>
#include <QLocale>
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

// The dialog's list with its size and date columns written in the default locale; Qt's
// file model writes them in the process's. Folders keep their empty size.
class KoreanColumns : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        const int column = index.column();
        if (!files || role != Qt::DisplayRole || (column != sizeColumn && column != dateColumn))
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        if (column == dateColumn) return QLocale().toString(files->lastModified(source), QLocale::ShortFormat);
        if (files->isDir(source)) return QIdentityProxyModel::data(index, role);
        return QLocale().formattedDataSize(files->size(source));
    }

private:
    // QFileSystemModel's columns: name, size, type, date modified.
    static constexpr int sizeColumn = 1;
    static constexpr int dateColumn = 3;
};

} // namespace

void useKoreanFormats() { QLocale::setDefault(QLocale(QLocale::Korean, QLocale::SouthKorea)); }

void showKoreanFormats(QFileDialog& dialog) { dialog.setProxyModel(new KoreanColumns(&dialog)); }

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
