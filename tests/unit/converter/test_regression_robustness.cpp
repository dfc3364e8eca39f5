// Faults found by the fuzz targets (fuzz/) and the bad-input catalogue
// (tests/e2e/robustness_convert.sh), each kept as the smallest input that
// shows it.
#include "run_report.h"
#include "test_conversion_support.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

// A time too long for 32-bit whole hours (an infinite one comes from a
// coordinate whose square overflows single precision) is shown with the
// hours saturated, never with a wrapped or undefined count.  NaN gives 0.
TEST(RegressionTimeFigures, HoursSaturateInsteadOfOverflowing)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float seconds;
        int32_t hours;
    };
    const std::vector<Case> cases = {
        {inf, INT32_MAX},
        {-inf, INT32_MIN},
        {1e30f, INT32_MAX},
        {-1e30f, INT32_MIN},
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {7731052000000.0f, INT32_MAX}, // 2147514444 hours, just above the range
        {7199.0f, 1},
    };
    for (const Case &c : cases) {
        float minutes, rest;
        int32_t hours = 12345;
        post_time_figures(c.seconds, &minutes, &hours, &rest);
        EXPECT_EQ(hours, c.hours) << "post run, " << c.seconds << " s";
        hours = 12345;
        interactive_time_figures(c.seconds, &minutes, &hours, &rest);
        EXPECT_EQ(hours, c.hours) << "interactive, " << c.seconds << " s";
    }
}

using RegressionDriver = ConversionTest;

// The source's last line without a line end: a braking or stop block
// written after it must start a line of its own, or the control reads the
// two as one block ("...F0712N002F0000").
TEST_F(RegressionDriver, BlockAfterALastLineWithoutLineEndStartsItsOwnLine)
{
    struct Case {
        const char *source;
        const char *output;
    };
    const std::vector<Case> cases = {
        {"%\nN1G01X1000F1500", "%\nN001G01X1000F1200\nN002F0000\n"},
        {"%\nN1G01X1000F1500\nN2X500", "%\nN001G01X1000F1200\nN002X500\nN003F0000\n"},
        {"%\nN1G01X1000F100\nN2Y1000", "%\nN001G01X1000F100\nN002Y1000\nN003F0000\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.source);
        std::string output;
        ASSERT_EQ(convert(c.source, &output), 0);
        EXPECT_EQ(output, c.output);
    }
}

// The same with a last line of the whole 99 characters a block holds, so
// that no line end fits into it.
TEST_F(RegressionDriver, BlockAfterAFullLastLineStartsItsOwnLine)
{
    const std::string line = "N001G01X1000F1200(" + std::string(80, 'x') + ")";
    ASSERT_EQ(line.size(), 99u);
    std::string output;
    ASSERT_EQ(convert("%\n" + line, &output), 0);
    EXPECT_EQ(output, "%\n" + line + "\nN002F0000\n");
    EXPECT_EQ(valtor.error_count, 0);
}

} // namespace
