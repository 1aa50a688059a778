#pragma once

// The two checks of a stored adjustment vector.

#include <vector>

// True when the vector has exactly as many values as `neutral` (17) and every value lies
// in the closed slider range of its index; a NaN lies in no range.
bool validValues(const std::vector<double>& values);

// A vector of the earlier 13- or 14-value layouts padded with zeros (the neutral value of
// the added positions) to 17; every other length is returned unchanged.
std::vector<double> normalizedValues(std::vector<double> values);
// Whether `normalizedValues` gives the vector back as it is.
bool isNormalized(const std::vector<double>& values);
