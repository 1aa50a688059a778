// The texts that name a display mode.

#include "core/DisplayModeText.h"

#include <gtest/gtest.h>

#include <clocale>
#include <limits>

namespace {

// Checks the texts made from a DisplayMode: the refresh rate, the size label, the key joining both
// with the mode number, and shownAlike's agreement with them. This helper's defaults give a plain
// 1920 × 1080 mode numbered 12, so a case spells out little beyond what it varies. Expected texts
// are literals except in the last test, which holds the functions against each other.
DisplayMode mode(double rate, std::size_t width = 1920, std::size_t height = 1080, std::size_t pixelWidth = 1920,
                 std::size_t pixelHeight = 1080, qint32 io = 12)
{
    return DisplayMode{io, width, height, pixelWidth, pixelHeight, rate};
}

TEST(DisplayModeText, RefreshRateRoundsToTwoDecimals)
{
    // Zero, negative and NaN rates read as automatic, but 0.004 is positive and stays 0 Hz after
    // rounding. Trailing zeros drop, so 59.996 gives 60, and six significant digits remain at
    // most: 1234567.891 gives 1.23457e+06.
    const struct {
        double rate;
        const char16_t* text;
    } cases[] = {
        {60, u"60 Hz"},
        {59.94, u"59.94 Hz"},
        {119.88, u"119.88 Hz"},
        {47.952, u"47.95 Hz"},
        {59.996, u"60 Hz"},
        {59.994, u"59.99 Hz"},
        {74.9999, u"75 Hz"},
        {0.005, u"0.01 Hz"},
        {0.004, u"0 Hz"},
        {144.001, u"144 Hz"},
        {1234567.891, u"1.23457e+06 Hz"},
        {0, u"자동"},
        {-60, u"자동"},
        {std::numeric_limits<double>::quiet_NaN(), u"자동"},
    };
    for (const auto& c : cases) EXPECT_EQ(hz(mode(c.rate)), QString::fromUtf16(c.text)) << c.rate;
}

TEST(DisplayModeText, SizeLabelMarksHiDPIByWidthOnly)
{
    // Only a pixel width above the point width counts: for 1920 × 1080, 3840 × 1080 pixels is
    // HiDPI and 1920 × 2160 is not.
    const struct {
        DisplayMode mode;
        bool retina;
        const char16_t* label;
    } cases[] = {
        {mode(60, 1920, 1080, 1920, 1080), false, u"1920 \u00D7 1080"},
        {mode(60, 1920, 1080, 3840, 2160), true, u"1920 \u00D7 1080  HiDPI"},
        {mode(60, 1920, 1080, 3840, 1080), true, u"1920 \u00D7 1080  HiDPI"},
        {mode(60, 1920, 1080, 1920, 2160), false, u"1920 \u00D7 1080"},
        {mode(60, 1920, 1080, 960, 540), false, u"1920 \u00D7 1080"},
        {mode(60, 5120, 2880, 5120, 2880), false, u"5120 \u00D7 2880"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(retina(c.mode), c.retina) << c.mode.pixelWidth << "x" << c.mode.pixelHeight;
        EXPECT_EQ(sizeLabel(c.mode), QString::fromUtf16(c.label));
    }
}

TEST(DisplayModeText, KeyJoinsModeNumberSizeAndRate)
{
    EXPECT_EQ(key(mode(60)), QString::fromUtf16(u"12-1920 \u00D7 1080-60 Hz"));
    EXPECT_EQ(key(mode(0)), QString::fromUtf16(u"12-1920 \u00D7 1080-자동"));
    EXPECT_EQ(key(mode(59.94, 1440, 900, 2880, 1800, -3)), QString::fromUtf16(u"-3-1440 \u00D7 900  HiDPI-59.94 Hz"));
    EXPECT_NE(key(mode(60, 1920, 1080, 1920, 1080, 12)), key(mode(60, 1920, 1080, 1920, 1080, 13)));
}

// The process locale (Qt sets it from the environment) must not change the decimal point.
TEST(DisplayModeText, RefreshTextIgnoresTheNumericLocale)
{
    // Copied into a string, because later setlocale calls may overwrite what the returned pointer
    // refers to.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    bool changed = false;
    for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "ru_RU.UTF-8"})
        if (std::setlocale(LC_NUMERIC, name)) {
            changed = true;
            break;
        }
    const QString text = hz(mode(59.94));
    // Restored before the skip, which returns from the test; the locale belongs to the whole
    // process.
    std::setlocale(LC_NUMERIC, previous.c_str());
    if (!changed) GTEST_SKIP() << "no locale with a decimal comma is installed";
    EXPECT_EQ(text, QStringLiteral("59.94 Hz"));
}

} // namespace

// The list's de-duplication compares modes without texts; it must agree with the texts.
TEST(DisplayModeText, ShownAlikeExactlyWhenSizeLabelAndRefreshTextAgree)
{
    const auto mode = [](std::size_t w, std::size_t h, std::size_t pw, double rate) {
        return DisplayMode{1, w, h, pw, h, rate};
    };
    // 143.856 and 143.86 both read 143.86 Hz, and 0, -1 and NaN all read automatic, while 0.001
    // and 0.006 differ as 0 Hz and 0.01 Hz.
    const std::vector<DisplayMode> modes{
        mode(1920, 1080, 1920, 60),     mode(1920, 1080, 1920, 60.004), mode(1920, 1080, 1920, 59.996),
        mode(1920, 1080, 1920, 59.94),  mode(1920, 1080, 3840, 60),     mode(1920, 1200, 1920, 60),
        mode(1080, 1920, 1080, 60),     mode(1920, 1080, 1920, 0),      mode(1920, 1080, 1920, -1),
        mode(1920, 1080, 1920, std::nan("")), mode(2560, 1440, 2560, 143.856), mode(2560, 1440, 2560, 143.86),
        mode(640, 480, 640, 1e-3),      mode(640, 480, 640, 0.006),
    };
    // Each mode also meets itself, so the NaN mode must equal itself, which comparing raw rates
    // would deny.
    for (const DisplayMode& a : modes)
        for (const DisplayMode& b : modes)
            EXPECT_EQ(shownAlike(a) == shownAlike(b), sizeLabel(a) + hz(a) == sizeLabel(b) + hz(b))
                << sizeLabel(a).toStdString() << " " << hz(a).toStdString() << " / " << sizeLabel(b).toStdString()
                << " " << hz(b).toStdString();
}
