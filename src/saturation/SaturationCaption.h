#pragma once

// The caption of the saturation rows, ordinary and streamed alike: "채도" in the rows'
// caption font, in the caption column.

#include <QLabel>

inline const QString& saturationCaption()
{
    static const QString text = QStringLiteral("채도");
    return text;
}

inline QLabel* saturationLabel(QWidget* parent)
{
    auto* label = new QLabel(saturationCaption(), parent);
    QFont font = label->font();
    font.setPixelSize(12);
    font.setWeight(QFont::Medium);
    label->setFont(font);
    label->setFixedWidth(58);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}
