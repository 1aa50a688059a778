#pragma once

// Texts of looks (names, tokens, labels) compare by Unicode canonical equivalence, without
// trimming or case folding: a precomposed Hangul syllable equals its decomposed jamo.

#include <QString>

inline QString canonicalText(const QString& text)
{
    return text.normalized(QString::NormalizationForm_C);
}

inline bool sameText(const QString& a, const QString& b)
{
    return a == b || canonicalText(a) == canonicalText(b);
}
