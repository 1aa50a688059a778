#pragma once

// Lengths of user texts count what a user perceives as one character (extended grapheme
// clusters): a Hangul syllable or an emoji with modifiers counts once.

#include <QString>

int perceivedLength(const QString& text);
// The first `count` perceived characters of the text (the whole text when it is shorter).
QString perceivedPrefix(const QString& text, int count);
