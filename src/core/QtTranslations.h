#pragma once

// Qt's own texts and formats in Korean, like the program's: the file dialogs ("열기", "다른
// 이름으로 저장", "취소") with their sizes and dates, the text fields' context menu, the
// standard buttons. The texts come from Qt's Korean catalogue (Debian's
// qt6-translations-l10n) in Qt's translations folder.

#include <QTranslator>
#include <memory>

class QFileDialog;

// Installs the catalogue into the application and returns it; it is removed again when the
// returned object goes. Null, with a warning in the log, when the catalogue is missing:
// Qt's texts then stay English.
std::unique_ptr<QTranslator> installQtTranslations();

// Makes Korean the locale of every widget made afterwards, whatever the process's locale
// (often C.UTF-8 on a desktop set up in English). Nothing written to files depends on it:
// the JSON and property-list writers format numbers without a locale, and logs keep Qt's
// C formatting.
void useKoreanFormats();

// Qt's file dialog lists sizes and dates in the process's locale, not in the one the
// program chose: this shows them in the program's. Call it before the dialog shows.
void showKoreanFormats(QFileDialog& dialog);
