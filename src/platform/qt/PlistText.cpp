/*
 * One pass over the UTF-16 units refuses NUL and unpaired surrogates.
 */
#include "platform/qt/PlistText.h"

namespace PropertyList {

bool storableText(const QString& text)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c.unicode() == 0) return false;
        if (c.isHighSurrogate()) {
            if (i + 1 >= n || !text[i + 1].isLowSurrogate()) return false;
            // Steps over the low half, which the next turn would otherwise refuse as lone.
            ++i;
        } else if (c.isLowSurrogate()) {
            return false;
        }
    }
    return true;
}

} // namespace PropertyList
