// Gamma ramps on the real server, read back through the second connection.

#include "X11ServerTest.h"

#include <cmath>

namespace {

std::vector<float> curve(int size, double exponent, double gain)
{
    std::vector<float> t(static_cast<std::size_t>(size));
    for (int i = 0; i < size; ++i) t[std::size_t(i)] = float(gain * std::pow(double(i) / (size - 1), exponent));
    return t;
}

int step(float v) { return int(std::lround(double(v) * 65535.0)); }

}

TEST_F(X11ServerTest, GammaWrittenIsWhatTheServerHoldsAndReadsBackWithinOneStep)
{
    const DisplayID middle = id("DUMMY1");
    const unsigned long crtc = probe->output("DUMMY1").crtc;
    const quint32 size = desktop->capacity(middle);
    ASSERT_EQ(size, probe->gamma(crtc).red.size());
    ASSERT_GT(size, 1u);

    const std::vector<float> r = curve(int(size), 0.7, 1.0), g = curve(int(size), 1.3, 0.9), b = curve(int(size), 2.2, 0.6);
    ASSERT_EQ(desktop->write(middle, size, r.data(), g.data(), b.data()), DisplayError::Success);

    const XProbe::Ramp ramp = probe->gamma(crtc);
    for (quint32 i = 0; i < size; ++i) {
        EXPECT_EQ(ramp.red[i], step(r[i])) << i;
        EXPECT_EQ(ramp.green[i], step(g[i])) << i;
        EXPECT_EQ(ramp.blue[i], step(b[i])) << i;
    }

    std::vector<float> rr(size), gg(size), bb(size);
    quint32 count = 0;
    ASSERT_EQ(desktop->read(middle, size, rr.data(), gg.data(), bb.data(), &count), DisplayError::Success);
    ASSERT_EQ(count, size);
    const float oneStep = 1.0f / 65535.0f;
    for (quint32 i = 0; i < size; ++i) {
        EXPECT_NEAR(rr[i], r[i], oneStep) << i;
        EXPECT_NEAR(gg[i], g[i], oneStep) << i;
        EXPECT_NEAR(bb[i], b[i], oneStep) << i;
    }
    // The neighbours kept their identity ramps.
    EXPECT_EQ(probe->gamma(probe->output("DUMMY0").crtc).red[size / 2], step(float(size / 2) / float(size - 1)));
}

TEST_F(X11ServerTest, GammaOfAnotherSizeIsSpreadOverTheRampAndBadTablesChangeNothing)
{
    const DisplayID left = id("DUMMY0");
    const unsigned long crtc = probe->output("DUMMY0").crtc;
    const quint32 size = desktop->capacity(left);

    // Three entries (0, 0.5, 1) become a straight line over the whole ramp.
    const float three[3] = {0.0f, 0.25f, 1.0f};
    ASSERT_EQ(desktop->write(left, 3, three, three, three), DisplayError::Success);
    const XProbe::Ramp ramp = probe->gamma(crtc);
    ASSERT_EQ(ramp.red.size(), size);
    EXPECT_EQ(ramp.red.front(), 0);
    EXPECT_EQ(ramp.red.back(), 65535);
    const quint32 half = (size - 1) / 2;
    const double at = double(half) * 2 / (size - 1); // position between the entries
    EXPECT_NEAR(ramp.red[half], at * 0.25 * 65535, 1.0);
    for (quint32 i = 1; i < size; ++i) EXPECT_GE(ramp.red[i], ramp.red[i - 1]);

    // Nothing is written from tables that are empty or not finite.
    std::vector<float> bad(size, 0.5f);
    bad[7] = std::nanf("");
    EXPECT_EQ(desktop->write(left, size, bad.data(), bad.data(), bad.data()), DisplayError::IllegalArgument);
    EXPECT_EQ(desktop->write(left, 0, bad.data(), bad.data(), bad.data()), DisplayError::IllegalArgument);
    EXPECT_EQ(probe->gamma(crtc).red, ramp.red);

    // A display that is off has no gamma.
    ASSERT_TRUE(probe->xrandr({"--output", "DUMMY2", "--off"}));
    EXPECT_EQ(desktop->capacity(id("DUMMY2")), 0u);
    std::vector<float> out(size);
    quint32 count = 99;
    EXPECT_NE(desktop->read(id("DUMMY2"), size, out.data(), out.data(), out.data(), &count), DisplayError::Success);
    EXPECT_EQ(count, 0u);
}

// Another client turns an output off between two writes, with no turn of the event loop
// in between: the second write fails instead of reaching the CRTC the output has left,
// also when each write carries the display's record, as a slider step's does (the look
// that names the record then serves the write).
TEST_F(X11ServerTest, GammaWriteAfterAnotherClientTurnedTheOutputOffFails)
{
    for (const bool recorded : {false, true}) {
        SCOPED_TRACE(recorded ? "with the record" : "without a record");
        ASSERT_TRUE(probe->resetLayout());
        const DisplayID middle = id("DUMMY1");
        const unsigned long crtc = probe->output("DUMMY1").crtc;
        const quint32 size = desktop->capacity(middle);
        ASSERT_GT(size, 1u);
        const std::vector<float> first = curve(int(size), 0.8, 1.0), second = curve(int(size), 1.6, 0.7);
        if (recorded) ASSERT_TRUE(desktop->keepRecord(middle, QByteArray("first")));
        ASSERT_EQ(desktop->write(middle, size, first.data(), first.data(), first.data()), DisplayError::Success);
        const XProbe::Ramp written = probe->gamma(crtc);
        ASSERT_EQ(written.red[size / 2], step(first[size / 2]));

        ASSERT_TRUE(probe->xrandr({"--output", "DUMMY1", "--off"}));
        if (recorded) desktop->keepRecord(middle, QByteArray("second"));
        EXPECT_EQ(desktop->write(middle, size, second.data(), second.data(), second.data()), DisplayError::Failure);
        EXPECT_EQ(probe->gamma(crtc).red, written.red) << "the CRTC the output left was written";
        if (recorded) desktop->keepRecord(middle, {});
    }
    ASSERT_TRUE(probe->resetLayout());
}

// The recovery's read gives, at each asked place, the very entry a whole read gives, for
// ramps another client set and for tables read shorter than the ramp.
TEST_F(X11ServerTest, GammaSamplesAreTheEntriesAWholeReadGives)
{
    const DisplayID middle = id("DUMMY1");
    const unsigned long crtc = probe->output("DUMMY1").crtc;
    const quint32 size = desktop->capacity(middle);
    ASSERT_GT(size, 16u);
    XProbe::Ramp other = probe->gamma(crtc);
    for (quint32 i = 0; i < size; ++i) {
        other.red[i] = static_cast<unsigned short>(65535.0 * std::pow(double(i) / (size - 1), 0.6));
        other.green[i] = static_cast<unsigned short>(i * 37 % 65536);
        other.blue[i] = static_cast<unsigned short>(65535 - i);
    }
    probe->setGamma(crtc, other);

    for (const quint32 capacity : {size, size / 2 + 3}) {
        std::vector<float> r(capacity), g(capacity), b(capacity);
        quint32 wholeCount = 0;
        ASSERT_EQ(desktop->read(middle, capacity, r.data(), g.data(), b.data(), &wholeCount), DisplayError::Success);
        for (const quint32 parts : {16u, 7u, 1u}) {
            SCOPED_TRACE(testing::Message() << capacity << " entries in " << parts << " parts");
            std::vector<float> sr(parts + 1, -1), sg(parts + 1, -1), sb(parts + 1, -1);
            quint32 count = 0;
            ASSERT_EQ(desktop->readSamples(middle, capacity, parts, sr.data(), sg.data(), sb.data(), &count),
                      DisplayError::Success);
            ASSERT_EQ(count, wholeCount);
            for (quint32 s = 0; s <= parts; ++s) {
                const std::size_t at = std::size_t(s) * (count - 1) / parts;
                EXPECT_EQ(sr[s], r[at]) << s;
                EXPECT_EQ(sg[s], g[at]) << s;
                EXPECT_EQ(sb[s], b[at]) << s;
            }
        }
    }

    // A display that is off has no samples either.
    ASSERT_TRUE(probe->xrandr({"--output", "DUMMY2", "--off"}));
    float out[17];
    quint32 count = 99;
    EXPECT_NE(desktop->readSamples(id("DUMMY2"), size, 16, out, out, out, &count), DisplayError::Success);
    EXPECT_EQ(count, 0u);
}
