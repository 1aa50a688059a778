#include "looks/Graphemes.h"

#include <QTextBoundaryFinder>
#include <algorithm>

namespace {

// Printable ASCII and precomposed Hangul syllables: no rule joins any two of them into one
// cluster (a syllable joins only a following jamo), so a text of these alone has as many
// perceived characters as units. Most look names are such texts.
bool standsAlone(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x20 && u < 0x7F) || (u >= 0xAC00 && u <= 0xD7A3);
}

} // namespace

int perceivedLength(const QString& text)
{
    if (std::all_of(text.begin(), text.end(), standsAlone)) return int(text.size());
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() != -1) ++count;
    return count;
}

QString perceivedPrefix(const QString& text, int count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (int i = 0; i < count; ++i) {
        const qsizetype next = finder.toNextBoundary();
        if (next == -1) break;
        end = next;
    }
    return text.left(end);
}
