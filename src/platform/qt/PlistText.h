#pragma once

// What a property-list text may hold: neither a NUL (other programs' readers cut texts at
// it) nor a lone surrogate (UTF-8 cannot carry one), so that every text stored reads back the
// same everywhere.

#include <QString>

namespace PropertyList {
bool storableText(const QString& text);
}
