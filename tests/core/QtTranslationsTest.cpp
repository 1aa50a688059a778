// Qt's own texts in the program's language: the standard buttons, the text fields' context
// menu and the file dialogs of import and export come out Korean once Qt's catalogue is in.

#include "core/QtTranslations.h"

#include <QAbstractFileIconProvider>
#include <QAction>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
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

} // namespace
