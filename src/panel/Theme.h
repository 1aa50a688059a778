#pragma once

#include <QPalette>

// The dark scheme with white as the tint of the standard controls: every window of the
// program (panel, preferences, popovers, the tray menu, tooltips) uses it, so no light
// default-style button, scroll bar or menu shows on the dark pages.
QPalette darkPalette(QPalette palette);

class QScrollBar;

// A scroll bar of the dark pages: a slim rounded handle on no track, without arrow
// buttons, as thin as the page's own lines.
void slimScrollBar(QScrollBar* bar);

// Installs the dark scheme and the 13-pixel body text as the application's defaults.
void applyTheme();
