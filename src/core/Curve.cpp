#include "core/Curve.h"

#include "core/CurveKernel.h"
#include "core/Tables.h"
#include "platform/Platform.h"
#include "platform/qt/PlistNode.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr quint32 largestTable = 65536;
constexpr float tolerance = 0.012f;
// Curves are compared at the sixteenths of their tables, the ends left out: entry
// s * (n - 1) / 16 of a table of n entries, s = 1...15.
constexpr quint32 parts = 16;

using CurveKernel::unit;

// A stored number as a table entry; magnitudes beyond single precision become infinite
// rather than an undefined conversion.
inline float entryValue(double v)
{
    if (std::fabs(v) > double(std::numeric_limits<float>::max()) && std::isfinite(v))
        return v > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
    return float(v);
}

bool wellFormed(const std::vector<std::vector<float>>& rgb)
{
    if (rgb.size() != 3) return false;
    for (const auto& table : rgb)
        if (table.empty()) return false;
    return true;
}

// Whether one side, given by `left(c, s)`, its channel c's entry at the s-th sixteenth,
// matches the well-formed tables `right` within the tolerance at every compared point.
template <typename Left>
bool agreesWith(Left left, const std::vector<std::vector<float>>& right)
{
    for (int c = 0; c < 3; ++c) {
        const std::vector<float>& b = right[std::size_t(c)];
        const std::size_t lb = b.size() - 1;
        for (std::size_t s = 1; s < parts; ++s) {
            // A NaN on either side is not within the tolerance.
            if (!(std::fabs(left(c, s) - b[s * lb / parts]) <= tolerance)) return false;
        }
    }
    return true;
}

// One channel of an adjustment: its tables and the constants worked out once per call.
struct Channel {
    const float* base;
    float* out;
    double e;      // gamma exponent; exactly 1 skips the power, as z^1 is z
    double factor; // brightness, gains, temperature and tint
    double lift;
    int shares;    // an earlier channel of the same pass with the same exponent and lift,
                   // whose level before gain is therefore the same; -1 for none
};

// The levels before gain of the last adjustment's channels, by what they depend on: a drag
// of brightness, a gain, the colour temperature or the tint changes only the gains, so
// each later step of it skips this work (and the power evaluations) and only looks the
// levels up. One per thread, as curves are adjusted on any.
struct LevelCache {
    std::size_t n = 0;
    double slope = 0, black = 0, span = 0;
    double lift[3] = {}, e[3] = {};
    int count = 0;
    bool valid = false;
    std::vector<double> level[3];

    bool holds(std::size_t tableLength, const Channel* channels, int channelCount, double s, double b, double sp) const
    {
        if (!valid || n != tableLength || count != channelCount || slope != s || black != b || span != sp) return false;
        for (int c = 0; c < channelCount; ++c)
            if (lift[c] != channels[c].lift || e[c] != channels[c].e) return false;
        return true;
    }
};

LevelCache& levelCache()
{
    thread_local LevelCache cache;
    return cache;
}

// Works out the levels before gain of `count` channels of n-entries tables (once for
// channels that share their lift and exponent) in short runs of entries, one step at a
// time, so the power evaluations do not wait on one another.
void computeLevels(LevelCache& cache, std::size_t n, const Channel* channels, int count, double slope, double black,
                   double span)
{
    cache.valid = false;
    cache.n = n;
    cache.count = count;
    cache.slope = slope;
    cache.black = black;
    cache.span = span;
    constexpr int run = 128;
    const int last = int(n) - 1;
    const double L = double(last);
    double y[run];
    for (int c = 0; c < count; ++c) {
        cache.lift[c] = channels[c].lift;
        cache.e[c] = channels[c].e;
        if (channels[c].shares < 0) cache.level[c].resize(n);
    }
    for (int start = 0; start <= last; start += run) {
        const int m = std::min(run, last + 1 - start);
        for (int j = 0; j < m; ++j) {
            const double x = double(start + j) / L;
            y[j] = unit((x - 0.5) * slope + 0.5);
        }
        for (int c = 0; c < count; ++c) {
            const Channel& ch = channels[c];
            if (ch.shares >= 0) continue;
            double* w = cache.level[c].data() + start;
            for (int j = 0; j < m; ++j) {
                const double z = y[j] + ch.lift * (1 - y[j]);
                w[j] = z > 0 ? z : 0;
            }
            if (ch.e != 1)
                for (int j = 0; j < m; ++j) w[j] = std::pow(w[j], ch.e);
            for (int j = 0; j < m; ++j) w[j] = (black + span * w[j]) / 100;
        }
    }
    cache.valid = true;
}

// Adjusts `count` channels whose tables all have `n` entries. Each input level goes
// through contrast, lift, gamma and black and white level (once for channels that share
// their lift and exponent, and not again while those stay as they were), then the
// channel's gain, to a position on the base table, which is interpolated in single
// precision.
void adjustTables(std::size_t n, Channel* channels, int count, double slope, double black, double span)
{
    LevelCache& cache = levelCache();
    if (!cache.holds(n, channels, count, slope, black, span))
        computeLevels(cache, n, channels, count, slope, black, span);
    const int last = int(n) - 1;
    const auto source = [&](int c) { return channels[c].shares >= 0 ? channels[c].shares : c; };
    for (int c = 0; c < count; ++c) {
        const Channel& ch = channels[c];
        // A channel with the levels, the gain and the base table of an earlier one (a
        // display's three tables are often alike, and without colour terms so are the
        // gains) gets the same entries.
        int same = -1;
        for (int d = 0; d < c && same < 0; ++d)
            if (source(d) == source(c) && channels[d].factor == ch.factor
                && (channels[d].base == ch.base || std::memcmp(channels[d].base, ch.base, n * sizeof(float)) == 0))
                same = d;
        if (same >= 0) {
            std::memcpy(ch.out, channels[same].out, n * sizeof(float));
            continue;
        }
        CurveKernel::interpolate(cache.level[source(c)].data(), ch.factor, ch.base, last, ch.out, CurveKernel::best());
    }
}

} // namespace

quint64 Curve::Stamp::next()
{
    static std::atomic<quint64> drawn{0};
    return drawn.fetch_add(1, std::memory_order_relaxed) + 1;
}

std::optional<Curve> Curve::read(DisplayID id)
{
    Curve curve;
    if (!readInto(id, curve)) return std::nullopt;
    return curve;
}

bool Curve::readInto(DisplayID id, Curve& into)
{
    Gamma& gamma = platform().gamma();
    const quint32 capacity = gamma.capacity(id);
    if (capacity < 2 || capacity > largestTable) return false;

    // The room of earlier reads is reused: tables this large would otherwise cost fresh
    // pages from the system at every read.
    std::vector<std::vector<float>>& rgb = into.rgb;
    into.stamp.renew();
    rgb.resize(3);
    for (auto& table : rgb) table.resize(capacity);
    quint32 count = 0;
    if (!ok(gamma.read(id, capacity, rgb[0].data(), rgb[1].data(), rgb[2].data(), &count))) return false;
    // A count beyond the capacity cannot describe the tables that were filled.
    if (count < 2 || count > capacity) return false;

    for (auto& table : rgb) {
        table.resize(count);
        if (!(table.back() > 0.1f)) return false;
    }
    return true;
}

bool Curve::sameTables(const Curve& other) const
{
    if (rgb.size() != other.rgb.size()) return false;
    for (std::size_t c = 0; c < rgb.size(); ++c) {
        const std::vector<float>& a = rgb[c];
        const std::vector<float>& b = other.rgb[c];
        if (a.size() != b.size()) return false;
        if (!a.empty() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) != 0) return false;
    }
    return true;
}

bool Curve::write(DisplayID id) const
{
    if (rgb.size() < 3) return false;
    const std::size_t count = rgb[0].size();
    if (rgb[1].size() < count || rgb[2].size() < count) return false;
    return ok(platform().gamma().write(id, quint32(count), rgb[0].data(), rgb[1].data(), rgb[2].data()));
}

Curve Curve::adjusted(const std::vector<double>& v) const
{
    if (v == neutral) return *this;
    Curve out;
    adjustInto(v, out);
    return out;
}

void Curve::adjustInto(const std::vector<double>& v, Curve& out) const
{
    if (&out == this) {
        out = adjusted(v);
        return;
    }
    out.stamp.renew();
    if (v == neutral || v.size() != neutral.size() || !wellFormed(rgb)) {
        out.rgb = rgb;
        return;
    }

    const double brightness = v[0], contrast = v[1], gamma = v[2], gain = v[3];
    const double white = v[4], black = v[5], temperature = v[6], tint = v[13];

    // Every entry is written below, so tables of the right length need no clearing.
    out.rgb.resize(3);
    for (int c = 0; c < 3; ++c) out.rgb[std::size_t(c)].resize(rgb[std::size_t(c)].size());
    Channel channels[3];
    for (int c = 0; c < 3; ++c) {
        const double t = c == 0 ? std::min(0.0, temperature)
                       : c == 1 ? -0.25 * std::fabs(temperature)
                                : std::min(0.0, -temperature);
        channels[c] = Channel{
            rgb[c].data(),
            out.rgb[c].data(),
            std::pow(2.0, -(gamma + v[7 + c]) / 100),
            (brightness / 100) * (1 + gain / 100) * (1 + v[10 + c] / 100) * (1 + t / 300) * tintScale(tint, c),
            v[14 + c] / 100,
            -1,
        };
    }

    const double slope = 1 + contrast / 100;
    const std::size_t n = rgb[0].size();
    if (rgb[1].size() == n && rgb[2].size() == n) {
        // Tables of one length (every curve a display gives) go in one pass, so the work
        // before the gain is done once for channels that share their lift and exponent.
        for (int c = 1; c < 3; ++c)
            for (int d = 0; d < c && channels[c].shares < 0; ++d)
                if (channels[d].e == channels[c].e && channels[d].lift == channels[c].lift) channels[c].shares = d;
        adjustTables(n, channels, 3, slope, black, white - black);
    } else {
        for (int c = 0; c < 3; ++c) adjustTables(rgb[c].size(), &channels[c], 1, slope, black, white - black);
    }
}

bool Curve::agrees(const Curve& other) const
{
    if (!wellFormed(rgb) || !wellFormed(other.rgb)) return false;
    return agreesWith(
        [this](int c, std::size_t s) {
            const std::vector<float>& a = rgb[std::size_t(c)];
            return a[s * (a.size() - 1) / parts];
        },
        other.rgb);
}

bool Curve::liveAgrees(DisplayID id, const Curve& wanted)
{
    Gamma& gamma = platform().gamma();
    const quint32 capacity = gamma.capacity(id);
    if (capacity < 2 || capacity > largestTable) return false;
    // The entries `read` and `agrees` would look at, and nothing else: the compared points
    // and the last entry of each table.
    float samples[3][parts + 1];
    quint32 count = 0;
    if (!ok(gamma.readSamples(id, capacity, parts, samples[0], samples[1], samples[2], &count))) return false;
    if (count < 2 || count > capacity) return false;
    for (const auto& table : samples)
        if (!(table[parts] > 0.1f)) return false;
    if (!wellFormed(wanted.rgb)) return false;
    return agreesWith([&samples](int c, std::size_t s) { return samples[c][s]; }, wanted.rgb);
}

PlistValue Curve::encode() const
{
    PlistValue::Array tables;
    tables.reserve(rgb.size());
    for (const auto& table : rgb) {
        PlistValue::Array entries;
        entries.reserve(table.size());
        for (float value : table) entries.emplace_back(double(value));
        tables.emplace_back(std::move(entries));
    }
    // Emplaced, not listed: an initializer list would copy every table once more.
    PlistValue::Dictionary dict;
    dict.emplace(QStringLiteral("rgb"), PlistValue(std::move(tables)));
    return PlistValue(std::move(dict));
}

PropertyList::Draft Curve::draft() const
{
    std::vector<PropertyList::Draft> tables;
    tables.reserve(rgb.size());
    for (const auto& table : rgb) tables.push_back(PropertyList::Draft::table(table));
    std::map<QString, PropertyList::Draft> dict;
    dict.emplace(QStringLiteral("rgb"), PropertyList::Draft::array(std::move(tables)));
    return PropertyList::Draft::dictionary(std::move(dict));
}

namespace {

template <typename Node>
std::optional<Curve> decodeCurve(const Node& value)
{
    if (!value.isDictionary()) return std::nullopt;
    const auto tables = value.member(QStringLiteral("rgb"));
    if (!tables || !tables->isArray()) return std::nullopt;

    Curve curve;
    curve.rgb.reserve(tables->size());
    for (std::size_t t = 0; t < tables->size(); ++t) {
        const Node table = tables->item(t);
        if (!table.isArray()) return std::nullopt;
        std::vector<float> entries;
        if (!table.numbers(entries, entryValue)) return std::nullopt;
        curve.rgb.push_back(std::move(entries));
    }
    return curve;
}

} // namespace

std::optional<Curve> Curve::decode(const PlistValue& value) { return decodeCurve(PropertyList::ValueNode(value)); }

std::optional<Curve> Curve::decode(const PropertyList::ValueNode& value) { return decodeCurve(value); }

std::optional<Curve> Curve::decode(const PropertyList::ViewNode& value) { return decodeCurve(value); }
