#pragma once

// Points, sizes and rectangles in doubles, with the semantics the display code relies on:
// a rectangle has a non-negative standardised extent, a null rectangle (the result of an
// empty intersection) is distinct from an empty one, containment includes the minimum
// edges and excludes the maximum ones, and `integral` rounds the origin down and the far
// edges up.

#include <algorithm>
#include <cmath>
#include <limits>

struct Point {
    double x = 0;
    double y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    double width = 0;
    double height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    Point origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(double x, double y, double w, double h) : origin{x, y}, size{w, h} {}
    constexpr Rect(Point o, Size s) : origin(o), size(s) {}

    static Rect null()
    {
        const double inf = std::numeric_limits<double>::infinity();
        return Rect(inf, inf, 0, 0);
    }
    bool isNull() const { return std::isinf(origin.x) || std::isinf(origin.y); }
    bool isEmpty() const { return isNull() || size.width == 0 || size.height == 0; }

    double x() const { return origin.x; }
    double y() const { return origin.y; }
    double width() const { return std::fabs(size.width); }
    double height() const { return std::fabs(size.height); }
    double minX() const { return std::min(origin.x, origin.x + size.width); }
    double minY() const { return std::min(origin.y, origin.y + size.height); }
    double maxX() const { return std::max(origin.x, origin.x + size.width); }
    double maxY() const { return std::max(origin.y, origin.y + size.height); }
    double midX() const { return (minX() + maxX()) / 2; }
    double midY() const { return (minY() + maxY()) / 2; }
    Point center() const { return {midX(), midY()}; }

    // The minimum edges belong to the rectangle, the maximum edges do not.
    bool contains(Point p) const
    {
        if (isNull()) return false;
        return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY();
    }
    // Whether `r` lies wholly inside, edges included.
    bool contains(const Rect& r) const
    {
        if (isNull() || r.isNull()) return false;
        return r.minX() >= minX() && r.maxX() <= maxX() && r.minY() >= minY() && r.maxY() <= maxY();
    }

    Rect intersected(const Rect& r) const
    {
        if (isNull() || r.isNull()) return null();
        const double x0 = std::max(minX(), r.minX());
        const double y0 = std::max(minY(), r.minY());
        const double x1 = std::min(maxX(), r.maxX());
        const double y1 = std::min(maxY(), r.maxY());
        if (x1 < x0 || y1 < y0) return null();
        return Rect(x0, y0, x1 - x0, y1 - y0);
    }
    Rect united(const Rect& r) const
    {
        if (isNull()) return r;
        if (r.isNull()) return *this;
        const double x0 = std::min(minX(), r.minX());
        const double y0 = std::min(minY(), r.minY());
        return Rect(x0, y0, std::max(maxX(), r.maxX()) - x0, std::max(maxY(), r.maxY()) - y0);
    }
    Rect offsetBy(double dx, double dy) const { return Rect(origin.x + dx, origin.y + dy, size.width, size.height); }

    // The smallest rectangle with whole-number coordinates that contains this one.
    Rect integral() const
    {
        if (isNull()) return *this;
        const double x0 = std::floor(minX());
        const double y0 = std::floor(minY());
        return Rect(x0, y0, std::ceil(maxX()) - x0, std::ceil(maxY()) - y0);
    }

    // Exact equality of all four numbers, as arrangements are compared.
    friend bool operator==(const Rect& a, const Rect& b)
    {
        return a.origin == b.origin && a.size == b.size;
    }
};

// Rounds to the nearest integer with halves away from zero, as every layout rule here does.
inline double roundHalfAway(double v) { return std::round(v); }
