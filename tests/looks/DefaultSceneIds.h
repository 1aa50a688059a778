#pragma once

// The displays of the simulated desktop's built-in scene, by ID and token, and a vector
// with one value changed: what the looks tests build their looks from.

#include "platform/DisplayTypes.h"

#include <QString>
#include <cstddef>
#include <vector>

namespace scene {

constexpr DisplayID laptop = 1, wide = 2, sidecar = 3;
inline const QString laptopToken = QStringLiteral("37D8832A-2D66-02CA-B9F7-8F30A301B230");
inline const QString wideToken = QStringLiteral("9C1E5B7A-4F02-4E61-A8D3-2B6F0C7E91A4");
inline const QString sidecarToken = QStringLiteral("E4A7C0D2-61B8-4F3E-9D25-7A0B18C6F3E9");

inline std::vector<double> with(std::vector<double> v, std::size_t i, double x)
{
    v[i] = x;
    return v;
}

} // namespace scene
