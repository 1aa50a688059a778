/*
 * Padding and checking of adjustment vectors: `PresetFile::merging` pads first and validates
 * afterwards, so a vector of any other wrong length passes the padding untouched and fails
 * `validValues`.
 */
#include "looks/LookValues.h"

#include "core/Tables.h"

bool validValues(const std::vector<double>& values)
{
    if (values.size() != neutral.size()) return false;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (!limits[i].contains(values[i])) return false;
    }
    return true;
}

bool isNormalized(const std::vector<double>& values)
{
    return values.size() != 13 && values.size() != 14;
}

std::vector<double> normalizedValues(std::vector<double> values)
{
    if (!isNormalized(values)) values.resize(neutral.size(), 0.0);
    return values;
}
