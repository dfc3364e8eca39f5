// Faults found by the fuzz targets (fuzz/) and the bad-input catalogue
// (tests/e2e/robustness_convert.sh), each kept as the smallest input that
// shows it.
#include "test_core_support.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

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
        {7731052000000.0f, INT32_MAX},  // 2147514444 hours, just above the range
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

class RegressionDriver : public ConverterCore {
protected:
    fs::path dir;

    void SetUp() override
    {
        ConverterCore::SetUp();
        const char *base = getenv("H33_TEST_TMP");
        fs::path root = base ? fs::path(base) : fs::temp_directory_path();
        const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = root / ("regression-" + std::to_string(getpid())) / info->name();
        fs::remove_all(dir);
        fs::create_directories(dir);
        conversion_settings &s = valtor.settings;
        s.reverse_feed_limit = 100.0f;
        s.max_feed = 1200.0f;
        s.acceleration = 50.0f;
        s.centripetal_acceleration = 5.0f;
        s.arc_brake_distance = 1.0f;
    }
    void TearDown() override
    {
        std::error_code error;
        fs::remove_all(dir, error);
        fs::remove(dir.parent_path(), error);
    }

    int convert(const std::string &source, std::string *output)
    {
        fs::path in = dir / "source.ptp", out = dir / "output.up";
        {
            std::ofstream file(in, std::ios::binary);
            file << source;
        }
        int result = Ptp_to_up(in.c_str(), out.c_str());
        std::ifstream file(out, std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        *output = fs::exists(out) ? text.str() : std::string("<none>");
        return result;
    }
};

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

}  // namespace
