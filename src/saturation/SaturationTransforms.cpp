// The pure colour transforms of a streamed display: a colour matrix for the composite
// filter, a colour cube for captured frames and a flat tint for the overlay.

#include "saturation/Saturation.h"

#include "core/Curve.h"
#include "core/Tables.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int steps = 33; // grid points per channel of the table and the cube

// Every transform expects 17 values; any other vector is treated as no correction, as
// `Curve::adjusted` does.
const std::vector<double>& checked(const std::vector<double>& tone)
{
    return tone.size() == neutral.size() ? tone : neutral;
}

std::vector<float> ramp()
{
    std::vector<float> r(steps);
    for (int i = 0; i < steps; ++i) r[i] = float(i) / 32.0f;
    return r;
}

} // namespace

std::array<float, 20> Saturation::matrix(const std::vector<double>& tone, double s)
{
    const std::vector<double>& t = checked(tone);
    std::array<float, 20> m{};
    const double L[3] = {0.2126, 0.7152, 0.0722};
    const double a = 1 + t[1] / 100;
    const double b = (t[4] - t[5]) / 100;
    const double T[3] = {std::min(0.0, t[6]), -0.25 * std::fabs(t[6]), std::min(0.0, -t[6])};

    for (int c = 0; c < 3; ++c) {
        const double d = t[0] / 100 * (1 + t[3] / 100) * (1 + t[10 + c] / 100)
                       * (1 + T[c] / 300) * tintScale(t[13], c);
        const double p = std::pow(2.0, -(t[2] + t[7 + c]) / 100);
        const double l = t[14 + c] / 100;
        const double mid = std::pow(0.5 * (1 + l), p);
        // The curve's slope at mid grey.
        const double k = b * d * 2 * mid * p * a * (1 - l) / (1 + l);
        for (int j = 0; j < 3; ++j) {
            m[5 * c + j] = float(k * ((1 - s) * L[j] + (j == c ? s : 0)));
        }
        m[5 * c + 4] = float(d * (t[5] / 100 + b * mid) - 0.5 * k);
    }
    m[18] = 1;
    return m;
}

std::vector<std::vector<float>> Saturation::table(const std::vector<double>& tone)
{
    const std::vector<float> r = ramp();
    std::vector<std::vector<float>> tables = Curve{{r, r, r}}.adjusted(checked(tone)).rgb;
    // A curve that came back in another shape would make the cube read past its tables.
    if (tables.size() != 3 || std::any_of(tables.begin(), tables.end(),
                                          [](const auto& v) { return v.size() != steps; })) {
        tables = {r, r, r};
    }
    return tables;
}

QByteArray Saturation::cube(const std::vector<double>& tone)
{
    const std::vector<std::vector<float>> tables = table(tone);
    const float* red = tables[0].data();
    const float* green = tables[1].data();
    const float* blue = tables[2].data();

    constexpr qsizetype floats = qsizetype(steps) * steps * steps * 4;
    QByteArray data(floats * qsizetype(sizeof(float)), Qt::Uninitialized);
    float* out = reinterpret_cast<float*>(data.data());
    // The cube is separable: each entry only picks one value of each channel's table.
    for (int bi = 0; bi < steps; ++bi) {
        for (int gi = 0; gi < steps; ++gi) {
            for (int ri = 0; ri < steps; ++ri) {
                out[0] = red[ri];
                out[1] = green[gi];
                out[2] = blue[bi];
                out[3] = 1.0f;
                out += 4;
            }
        }
    }
    return data;
}

QColor Saturation::tint(const std::vector<double>& tone)
{
    const std::vector<std::vector<float>> tables = table(tone);
    const double mids[3] = {tables[0][16], tables[1][16], tables[2][16]};
    const double lo = std::min({mids[0], mids[1], mids[2]});
    const double hi = std::max({mids[0], mids[1], mids[2]});
    // The least opacity at which a flat colour over mid grey reaches all three mid values.
    const double alpha = std::min(0.87, std::max(1 - 2 * lo, 2 * hi - 1));
    if (!(alpha > 0.001)) return QColor(Qt::transparent);
    double c[3];
    for (int i = 0; i < 3; ++i) c[i] = std::max(0.0, std::min(1.0, (mids[i] - 0.5 * (1 - alpha)) / alpha));
    return QColor::fromRgbF(float(c[0]), float(c[1]), float(c[2]), float(alpha));
}
