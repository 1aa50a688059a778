#pragma once

// Qt's own texts in Korean, like the program's: the file dialogs ("열기", "다른 이름으로
// 저장", "취소"), the text fields' context menu, the standard buttons. They come from Qt's
// Korean catalogue (Debian's qt6-translations-l10n) in Qt's translations folder.

#include <QTranslator>
#include <memory>

// Installs the catalogue into the application and returns it; it is removed again when the
// returned object goes. Null, with a warning in the log, when the catalogue is missing:
// Qt's texts then stay English.
std::unique_ptr<QTranslator> installQtTranslations();
