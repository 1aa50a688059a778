#pragma once

// Paints the panel's dark page behind a widget, so a grab shows it as it looks in the panel.

#include <QColor>
#include <QPalette>
#include <QWidget>

inline void darkPage(QWidget& w)
{
    QPalette dark = w.palette();
    dark.setColor(QPalette::Window, QColor::fromRgbF(0.12f, 0.12f, 0.12f));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        dark.setColor(role, Qt::white);
    w.setPalette(dark);
    w.setAutoFillBackground(true);
}
