// Control::pickReference: the user chooses the image that chart 4 shows. The panel window
// steps aside while the file dialog is up, and a file that does not decode as an image
// changes nothing.

#include "core/AttachedPanel.h"
#include "core/Control.h"
#include "core/QtTranslations.h"

#include <QApplication>
#include <QFileDialog>
#include <QImage>
#include <QImageReader>
#include <QPointer>
#include <QStringList>

namespace {

// Every image type this build can decode, as one pattern list, so the dialog offers
// images only.
QString imagePatterns()
{
    QStringList patterns;
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        patterns << QStringLiteral("*.") + QString::fromLatin1(format);
    return patterns.join(u' ');
}

AttachedPanel* visiblePanel()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* panel = qobject_cast<AttachedPanel*>(window); panel && panel->isVisible()) return panel;
    return nullptr;
}

} // namespace

void Control::pickReference()
{
    // The panel must not be dismissed while it is hidden for the dialog.
    fileDialog = true;
    QPointer<AttachedPanel> hidden = visiblePanel();
    if (hidden) hidden->hide();

    QString chosen;
    bool confirmed = false;
    {
        QFileDialog dialog;
        showKoreanFormats(dialog);
        dialog.setWindowTitle(QStringLiteral("레퍼런스 이미지 선택"));
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setNameFilter(imagePatterns());
        // Above ordinary windows, like a modal panel.
        dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
        dialog.setWindowModality(Qt::ApplicationModal);
        dialog.show();
        dialog.raise();
        dialog.activateWindow();
        confirmed = dialog.exec() == QDialog::Accepted;
        if (confirmed && !dialog.selectedFiles().isEmpty()) chosen = dialog.selectedFiles().constFirst();
    }

    if (confirmed && !chosen.isEmpty()) {
        QImageReader reader(chosen);
        const QImage image = reader.read();
        if (!image.isNull()) {
            chart = 0; // the running companion's input is closed
            referencePath = chosen;
            chart = 4; // a new companion starts with the new path
        } else {
            status = QStringLiteral("이미지를 읽을 수 없습니다.");
        }
    }

    fileDialog = false;
    if (hidden) {
        hidden->show();
        hidden->raise();
        hidden->activateWindow();
    }
}
