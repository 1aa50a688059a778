/*
 * Builds the dark colours on top of a given palette and installs them, with the body font, as
 * application defaults. applyTheme() starts from the application's current palette, so roles
 * darkPalette() does not set keep their values. Scroll bars are styled one by one through
 * slimScrollBar().
 */
#include "Theme.h"

#include "panel/PixelFont.h"

#include <QApplication>
#include <QScrollBar>
#include <QToolTip>

QPalette darkPalette(QPalette palette)
{
    const QColor page = QColor::fromRgbF(0.12f, 0.12f, 0.12f);
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base})
        palette.setColor(role, page);
    palette.setColor(QPalette::AlternateBase, QColor::fromRgbF(0.16f, 0.16f, 0.16f));
    palette.setColor(QPalette::Button, QColor::fromRgbF(0.26f, 0.26f, 0.26f));
    for (QPalette::ColorRole role : {QPalette::Light, QPalette::Midlight})
        palette.setColor(role, QColor::fromRgbF(0.34f, 0.34f, 0.34f));
    palette.setColor(QPalette::Mid, QColor::fromRgbF(0.22f, 0.22f, 0.22f));
    for (QPalette::ColorRole role : {QPalette::Dark, QPalette::Shadow})
        palette.setColor(role, QColor::fromRgbF(0.06f, 0.06f, 0.06f));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText,
                                     QPalette::BrightText})
        palette.setColor(role, Qt::white);
    palette.setColor(QPalette::Highlight, Qt::white);
    palette.setColor(QPalette::HighlightedText, Qt::black);
    palette.setColor(QPalette::PlaceholderText, QColor::fromRgbF(1, 1, 1, 0.6f));
    palette.setColor(QPalette::ToolTipBase, QColor::fromRgbF(0.2f, 0.2f, 0.2f));
    palette.setColor(QPalette::ToolTipText, Qt::white);
    // Setting a role without a group writes it for all groups, the disabled one included, so these
    // dimmed colours must come after the general text colours or they would be overwritten with
    // white.
    const QColor disabled = QColor::fromRgbF(1, 1, 1, 0.3f);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, disabled);
    return palette;
}

void slimScrollBar(QScrollBar* bar)
{
    // The arrow buttons get zero height, and the 3px radius is half the 6px width, which gives the
    // handle round ends. Its minimum height keeps it easy to grab on long pages.
    bar->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { background: transparent; width: 6px; margin: 2px 0 2px 0; }"
        "QScrollBar::handle:vertical { background: rgba(255,255,255,56); border-radius: 3px; min-height: 24px; }"
        "QScrollBar::handle:vertical:hover { background: rgba(255,255,255,90); }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; border: none; background: none; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"));
}

void applyTheme()
{
    const QPalette dark = darkPalette(QApplication::palette());
    QApplication::setPalette(dark);
    // Tooltips have a palette of their own, which the application palette does not replace.
    QToolTip::setPalette(dark);
    QApplication::setFont(sized(QApplication::font(), 13));
}
