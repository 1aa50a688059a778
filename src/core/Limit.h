#pragma once

// A closed range of doubles: both ends belong to it. A NaN lies in no range.

struct Limit {
    double lower = 0;
    double upper = 0;

    bool contains(double v) const { return v >= lower && v <= upper; }
};
