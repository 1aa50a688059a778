// Control::transfer: the looks file written from or read into the list through the system's
// file dialog. An import is validated whole before anything is stored, and stored as one
// commit (one undo step); an export replaces the chosen file atomically.

#include "core/AttachedPanel.h"
#include "core/Control.h"
#include "core/QtTranslations.h"

#include "looks/PresetFile.h"

#include <QApplication>
#include <QFileDialog>
#include <QPointer>
#include <QSaveFile>

namespace {

std::function<std::optional<QString>(bool)>& testChooser()
{
    static std::function<std::optional<QString>(bool)> chooser;
    return chooser;
}

const QString importFailureText = QStringLiteral("가져오기 실패 · Ondalis JSON 파일을 확인하세요.");
const QString exportFailureText = QStringLiteral("내보내기 실패 · 저장 위치를 확인하세요.");

// The visible panel window, else the window that has the keyboard.
QWidget* windowToHide()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* panel = qobject_cast<AttachedPanel*>(window); panel && panel->isVisible()) return panel;
    return QApplication::activeWindow();
}

std::optional<QString> choosePath(bool importing)
{
    if (testChooser()) return testChooser()(importing);
    QFileDialog dialog;
    showKoreanFormats(dialog);
    dialog.setAcceptMode(importing ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(importing ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setNameFilter(QStringLiteral("JSON (*.json)"));
    if (!importing) {
        dialog.setDefaultSuffix(QStringLiteral("json"));
        dialog.selectFile(QStringLiteral("Quorvel-Presets.json"));
    }
    // Above ordinary windows, like a modal panel.
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    dialog.raise();
    dialog.activateWindow();
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

} // namespace

void Control::setTransferChooserForTesting(std::function<std::optional<QString>(bool)> chooser)
{
    testChooser() = std::move(chooser);
}

void Control::transfer(bool importing)
{
    if (bookError) {
        status = QStringLiteral("프리셋 읽기 오류");
        return;
    }
    chart = 0;
    fileDialog = true;
    QPointer<QWidget> hidden = windowToHide();
    if (hidden) hidden->hide();

    const std::optional<QString> path = choosePath(importing);
    if (path && !path->isEmpty()) {
        if (importing)
            importFile(*path);
        else
            exportFile(*path);
    }

    fileDialog = false;
    if (hidden) {
        hidden->show();
        hidden->raise();
        hidden->activateWindow();
    }
}

void Control::importFile(const QString& path)
{
    // Refused while the store is unreadable, so unread bytes are never overwritten.
    if (bookError) {
        status = QStringLiteral("프리셋 읽기 오류");
        return;
    }
    const std::optional<QByteArray> bytes = PresetFile::readBounded(path);
    const std::optional<PresetFile> file = bytes ? PresetFile::decode(*bytes) : std::nullopt;
    const std::optional<std::vector<Look>> merged = file ? file->merging(*looks) : std::nullopt;
    if (!merged) {
        status = importFailureText;
        return;
    }
    const std::size_t added = merged->size() - looks->size();
    if (added == 0) {
        status = QStringLiteral("이미 저장된 프리셋입니다.");
        return;
    }
    // A refused commit leaves its own status.
    if (!commit(*merged)) return;
    status = QStringLiteral("프리셋 ") + QString::number(added) + QStringLiteral("개 가져옴");
}

void Control::exportFile(const QString& path)
{
    if (bookError) {
        status = QStringLiteral("프리셋 읽기 오류");
        return;
    }
    const std::optional<QByteArray> bytes = PresetFile::encode(*looks, 1);
    QSaveFile out(path);
    const bool written = bytes && out.open(QIODevice::WriteOnly) && out.write(*bytes) == bytes->size() && out.commit();
    if (!written) {
        status = exportFailureText;
        return;
    }
    status = QStringLiteral("프리셋 ") + QString::number(looks->size()) + QStringLiteral("개 내보냄");
}
