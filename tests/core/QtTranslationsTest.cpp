// Qt's own texts in the program's language: the standard buttons, the text fields' context
// menu and the file dialogs of import and export come out Korean once Qt's catalogue is in;
// the dialogs' sizes and dates too, while what is written to files stays as it was.

#include "core/QtTranslations.h"
#include "core/Tables.h"
#include "looks/Look.h"
#include "looks/PresetFile.h"

#include <QAbstractFileIconProvider>
#include <QAbstractProxyModel>
#include <QAction>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

QStringList actionTexts(const QMenu& menu)
{
    QStringList texts;
    for (const QAction* a : menu.actions())
        if (!a->isSeparator()) texts << a->text().section(QLatin1Char('\t'), 0, 0);
    return texts;
}

QString acceptText(QFileDialog::AcceptMode mode)
{
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(mode);
    const auto* box = dialog.findChild<QDialogButtonBox*>();
    return box ? box->buttons().front()->text() : QString();
}

TEST(QtTranslations, QtsOwnTextsComeOutKorean)
{
    const std::unique_ptr<QTranslator> korean = installQtTranslations();
    ASSERT_TRUE(korean) << "Qt's Korean catalogue is missing (qt6-translations-l10n)";

    QDialogButtonBox box(QDialogButtonBox::Cancel);
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("취소"));
    QLineEdit edit;
    const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    EXPECT_EQ(actionTexts(*menu), (QStringList{QStringLiteral("실행 취소(&U)"), QStringLiteral("다시 실행(&R)"),
                                               QStringLiteral("잘라내기(&T)"), QStringLiteral("복사(&C)"),
                                               QStringLiteral("붙여넣기(&P)"), QStringLiteral("삭제"),
                                               QStringLiteral("모두 선택")}));
    EXPECT_EQ(acceptText(QFileDialog::AcceptOpen), QStringLiteral("열기(&O)"));
    EXPECT_EQ(acceptText(QFileDialog::AcceptSave), QStringLiteral("저장(&S)"));

    // The type column of the file dialog's list, for a folder.
    const QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QAbstractFileIconProvider types;
    EXPECT_EQ(types.type(QFileInfo(dir.path())), QStringLiteral("폴더"));
}

// The program's locale for one test; the process's default comes back after it.
class KoreanFormats
{
public:
    KoreanFormats() { useKoreanFormats(); }
    ~KoreanFormats() { QLocale::setDefault(before_); }

private:
    QLocale before_;
};

// The list of a dialog made as the import, the export and the reference image make theirs,
// for a file of 2000 bytes, while the process runs in the C locale.
TEST(QtTranslations, FileDialogsListSizesAndDatesInKorean)
{
    const QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("Quorvel-Presets.json")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(QByteArray(2000, 'x')) == 2000);
    file.close();
    const QFileInfo info(file.fileName());

    const KoreanFormats korean;
    const std::unique_ptr<QTranslator> texts = installQtTranslations();
    QFileDialog dialog;
    showKoreanFormats(dialog);
    dialog.setDirectory(dir.path());
    // What the dialog's detail view shows.
    const auto* view = dialog.findChild<QTreeView*>();
    const auto* files = dialog.findChild<QFileSystemModel*>();
    ASSERT_TRUE(view && files);
    const auto* proxy = qobject_cast<const QAbstractProxyModel*>(view->model());
    const auto shown = [&](const QModelIndex& source) { return proxy ? proxy->mapFromSource(source) : source; };
    const QModelIndex row = shown(files->index(info.filePath()));
    ASSERT_TRUE(row.isValid());
    const auto cell = [&](int column, const QModelIndex& at) { return at.siblingAtColumn(column).data().toString().toStdString(); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return !cell(1, row).empty() && !cell(3, row).empty(); }));

    const QLocale ko(QLocale::Korean, QLocale::SouthKorea);
    EXPECT_EQ(cell(1, row), ko.formattedDataSize(2000).toStdString());
    EXPECT_EQ(cell(3, row), ko.toString(info.lastModified(), QLocale::ShortFormat).toStdString());
    // Not what the process's locale gives, or the check above could not fail.
    EXPECT_NE(cell(3, row), QLocale::system().toString(info.lastModified(), QLocale::ShortFormat).toStdString());
    // A folder has no size.
    const QModelIndex folder = shown(files->index(dir.path()));
    EXPECT_EQ(cell(1, folder), "");
}

// The program's locale changes nothing written: the store's and the export file's bytes
// are those written under the C locale, and they read back the same.
TEST(QtTranslations, KoreanFormatsLeaveWrittenBytesAlone)
{
    std::vector<double> awkward = neutral;
    awkward[0] = 1234567.25;
    awkward[1] = 0.1;
    awkward[2] = -1e-7;
    awkward[3] = 1e21;
    const std::vector<Look> looks{Look{QUuid(), QStringLiteral("저녁 1,234.5"), awkward, 1234.5, std::nullopt,
                                       1.5e9, std::nullopt}};
    const std::optional<QByteArray> book = Look::encodeList(looks);
    const std::optional<QByteArray> exported = PresetFile{1, looks}.encode();
    ASSERT_TRUE(book && exported);

    const KoreanFormats korean;
    ASSERT_EQ(QLocale().toString(1234.5), QStringLiteral("1,234.5")); // the locale does group digits
    EXPECT_EQ(Look::encodeList(looks), book);
    EXPECT_EQ((PresetFile{1, looks}.encode()), exported);
    const std::optional<PresetFile> back = PresetFile::decode(*exported);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->presets, looks);
    EXPECT_EQ(Look::decodeList(*book), looks);
}

} // namespace
