/* Machining-time estimate: the block model, the parsing of output lines and
 * the totals over whole files.  Expected times are worked out here from the
 * model's formulas in double precision, independently of the code. */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "test_estimate_fixture.h"
#include "time_estimate.h"
#include "valtor.h"

namespace {

const double k = 0.016666666; /* mm/min to mm/s, as the model has it */

/* program_time and program_time2 for a list of block times, summed the way
 * the estimate must: float adds, and +0.33 in double stored as float. */
void expected_totals(const std::vector<float> &times, float *total, float *total2)
{
    float t1 = 0.0f, t2 = 0.0f;
    for (float t : times) {
        t1 += t;
        float sum = t2 + t;
        t2 = (float)((double)sum + 0.33);
    }
    *total = t1;
    *total2 = t2;
}

class TimeEstimate : public EstimateTest {
protected:
    std::string temp_path(const std::string &name) const { return (dir / name).string(); }

    std::string write_file(const std::string &name, const std::string &content) const
    {
        std::string path = temp_path(name);
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    /* Times record 1 between records 0 and 2. */
    float time_of(int32_t previous, int32_t own, int32_t next, float length)
    {
        block_record *w = block_window(0);
        w[0].feed = previous;
        w[1].feed = own;
        w[1].length = length;
        w[2].feed = next;
        valtor.state.last_index = 2;
        return block_time();
    }
};

TEST_F(TimeEstimate, RiseAndFallReachingOwnSpeed)
{
    /* 600, 1200, 600 mm/min over 10 mm: the peak sqrt(600) mm/s lies above
     * the own 20 mm/s, so it accelerates, runs level and brakes. */
    double vp = 600 * k, v = 1200 * k, vn = 600 * k, L = 10.0, a = 50.0;
    double level = L - (v * v - vp * vp) / (2 * a) - (v * v - vn * vn) / (2 * a);
    float expected = (float)(level / v + (v - vp) / a + (v - vn) / a);
    EXPECT_EQ(time_of(600, 1200, 600, 10.0f), expected);
    EXPECT_NEAR(expected, 0.6, 1e-6);
}

TEST_F(TimeEstimate, RiseAndFallBelowOwnSpeed)
{
    /* The same over 4 mm: the peak of about 17.32 mm/s never reaches 20. */
    double vp = 600 * k, vn = 600 * k, L = 4.0, a = 50.0;
    double u = std::sqrt((vp * vp + vn * vn) * 0.5 + a * L);
    double ramps = (u - vn) / a + (u - vp) / a;
    float expected = (float)ramps;
    ASSERT_GT(ramps, (double)(float)(L / (1200 * k)));
    EXPECT_EQ(time_of(600, 1200, 600, 4.0f), expected);
    EXPECT_NEAR(expected, 0.2928, 1e-4);
}

TEST_F(TimeEstimate, FeedsWithRoundNumbers)
{
    struct Case {
        const char *what;
        int32_t previous, own, next;
        float length, expected;
    };
    const std::vector<Case> cases = {
        /* fall only, q = 0 >= 0: the larger of 0.5 s and 0.4 s */
        {"brake to a stop", 1200, 1200, 0, 10.0f, 0.5f},
        {"level", 600, 600, 600, 10.0f, 1.0f},
        {"standing block", 600, 0, 600, 10.0f, 0.0f},
    };
    for (const Case &c : cases)
        EXPECT_EQ(time_of(c.previous, c.own, c.next, c.length), c.expected) << c.what;
}

TEST_F(TimeEstimate, EveryCaseOfTheModel)
{
    const double a = 50.0;
    struct Case {
        const char *what;
        int32_t previous, own, next;
        float length;
        double expected;
    };
    auto s = [](int32_t feed) { return feed * k; };
    std::vector<Case> cases;
    {
        /* rise only, next faster than the peak: larger of L/u, (u - vp)/a */
        double vp = s(600), L = 1.0, u = std::sqrt(2 * a * L + vp * vp);
        double first = (double)(float)(L / u), second = (u - vp) / a;
        cases.push_back(
            {"rise only, peak below next", 600, 1200, 2400, 1.0f, second > first ? second : first});
    }
    {
        /* rise only, next slower than the peak but not than the own feed */
        double vp = s(600), v = s(1200), L = 10.0;
        cases.push_back({"rise only, peak above next", 600, 1200, 1200, 10.0f,
                         (L - (v * v - vp * vp) / (2 * a)) / v + (v - vp) / a});
    }
    {
        /* fall only with q above the next speed: larger of L/v, (v - q)/a */
        double v = s(1200), L = 1.0, q = std::sqrt(v * v - 2 * a * L);
        double first = (double)(float)(L / v), second = (v - q) / a;
        cases.push_back(
            {"fall only, q above next", 2400, 1200, 600, 1.0f, second > first ? second : first});
    }
    {
        /* fall only, braking to the next speed before the end */
        double v = s(1200), vn = s(600), L = 10.0;
        double B = L - (v * v - vn * vn) / (2 * a) - vn * vn / (2 * a);
        ASSERT_GT(B, 0.0);
        cases.push_back({"fall only, q below next", 2400, 1200, 600, 10.0f,
                         (v - vn) / a + B / v + (vn * vn / (2 * a)) / vn});
    }
    {
        /* fall only, B negative: the level part is left out */
        double v = s(1200), vn = s(1100), L = 0.9;
        double B = L - (v * v - vn * vn) / (2 * a) - vn * vn / (2 * a);
        double q = std::sqrt(v * v - 2 * a * (double)0.9f);
        ASSERT_LT(B, 0.0);
        ASSERT_LT(q, vn);
        cases.push_back({"fall only, no level part", 2400, 1200, 1100, 0.9f,
                         (v - vn) / a + (vn * vn / (2 * a)) / vn});
    }
    {
        /* a block between two faster ones is level */
        double v = s(600), L = 3.0;
        cases.push_back({"level between faster", 1200, 600, 1200, 3.0f, L / v});
    }
    for (const Case &c : cases) {
        EXPECT_EQ(time_of(c.previous, c.own, c.next, c.length), (float)c.expected) << c.what;
    }
}

TEST_F(TimeEstimate, NoAccelerationTakesNoTime)
{
    valtor.settings.acceleration = 0.0f;
    EXPECT_EQ(time_of(600, 1200, 600, 10.0f), 0.0f);
    EXPECT_EQ(time_of(0, 1200, 0, 10.0f), 0.0f);
}

TEST_F(TimeEstimate, ReadsLinesIntoRecords)
{
    struct Case {
        const char *what;
        int coding;
        int32_t index, modal, inherited; /* record's feed before the read */
        const char *line;
        int32_t feed, modal_after;
        float length;
    };
    const std::vector<Case> cases = {
        {"chord of an arc", 0, 1, 20, 0, "N002G02X300Y400I100J200F600\n", 600, 600, 5.0f},
        {"first line without F", 0, 0, 20, 77, "N001X1000\n", 0, 20, 10.0f},
        {"first line with F", 0, 0, 20, 0, "N001X1000F1500\n", 1500, 1500, 10.0f},
        {"modal feed for a move", 0, 1, 20, 0, "N002X-1000\n", 20, 20, 10.0f},
        {"no move keeps inherited feed", 0, 2, 20, 900, "N003M05\n", 900, 20, 0.0f},
        {"end of file keeps inherited feed", 0, 2, 500, 900, nullptr, 900, 500, 0.0f},
        {"unparsable value is a move of 0", 0, 1, 300, 0, "N002X-\n", 300, 300, 0.0f},
        {"Z completes the length", 0, 1, 20, 0, "N002X300Y400Z1200\n", 20, 20, 13.0f},
        {"feed code", 1, 1, 20, 0, "N002X100F0715\n", 1500, 1500, 1.0f},
        {"plain feed with coding off", 0, 1, 20, 0, "N002X100F0715\n", 715, 715, 1.0f},
    };
    for (const Case &c : cases) {
        valtor = valtor_module{};
        valtor.settings.feed_coding = c.coding;
        valtor.state.modal_feed = c.modal;
        valtor.state.last_index = c.index;
        block_window(c.index)->feed = c.inherited;
        block_window(c.index)->length = 99.0f;
        read_time_block(c.line);
        const block_record &r = *block_window(c.index);
        EXPECT_EQ(r.feed, c.feed) << c.what;
        EXPECT_EQ(valtor.state.modal_feed, c.modal_after) << c.what;
        EXPECT_EQ(r.length, c.length) << c.what;
    }
}

TEST_F(TimeEstimate, LengthIsRoundedOnlyAtTheEnd)
{
    /* X1 Y1 Z1: sqrt(3) / 100 in double, then single. */
    valtor.state.last_index = 1;
    read_time_block("X1Y1Z1\n");
    EXPECT_EQ(block_window(1)->length, (float)(std::sqrt(3.0) / 100.0));
    read_time_block("X12.5Y-7\n");
    float sq = (float)(-7.0f * -7.0f) + 12.5f * 12.5f;
    EXPECT_EQ(block_window(1)->length, (float)(std::sqrt((double)sq) / 100.0));
    /* Large words whose squares round in single precision: the float sum
     * (Y^2 + X^2, then + Z^2) gives 7547.0547, whereas a double sum, the
     * other order or a float root would all give 7547.0542. */
    read_time_block("X318105Y297963Z616123\n");
    EXPECT_EQ(block_window(1)->length, 7547.0546875f);
}

/* The estimate takes a move's length as sqrt(squares) * 0.01, which is
 * quicker than the division by 100 of the model.  Both round to the same
 * single-precision length for every sum of squares there can be: all
 * non-negative floats up to +inf, checked one by one. */
TEST(TimeEstimateLength, HundredthTimesRootRoundsAsTheDivisionForEveryFloat)
{
    const uint64_t end = 0x7f800001u; /* +inf included */
    const unsigned parts = std::max(1u, std::thread::hardware_concurrency());
    std::vector<uint64_t> differing(parts, 0);
    std::vector<uint32_t> example(parts, 0);
    std::vector<std::thread> workers;
    for (unsigned p = 0; p < parts; p++)
        workers.emplace_back([&, p] {
            for (uint64_t u = end * p / parts; u < end * (p + 1) / parts; u++) {
                uint32_t bits = (uint32_t)u;
                float squares;
                std::memcpy(&squares, &bits, sizeof squares);
                double root = std::sqrt((double)squares);
                if ((float)(root / 100.0) != (float)(root * 0.01)) {
                    if (differing[p]++ == 0)
                        example[p] = bits;
                }
            }
        });
    for (std::thread &w : workers)
        w.join();
    for (unsigned p = 0; p < parts; p++)
        EXPECT_EQ(differing[p], 0u) << "first at float bits 0x" << std::hex << example[p];
    /* And the estimate itself gives the model's length. */
    valtor = valtor_module{};
    valtor.state.last_index = 1;
    read_time_block("X0.3Y0.4Z1.7\n");
    float sq = 0.4f * 0.4f + 0.3f * 0.3f;
    sq = sq + 1.7f * 1.7f;
    EXPECT_EQ(block_window(1)->length, (float)(std::sqrt((double)sq) / 100.0));
}

TEST_F(TimeEstimate, FileTotals)
{
    struct Case {
        const char *what;
        const char *content;
        float acceleration;
        std::vector<float> times; /* expected time of each timed block */
    };
    const double v20 = 20 * k;
    /* A move of 10 mm at the initial 20 mm/min after a first line of feed
     * 0, followed by the end of the file (next feed 0): rise and fall with
     * the own speed reached. */
    const double slow = (10.0 - v20 * v20 / 100.0 - v20 * v20 / 100.0) / v20 + v20 / 50 + v20 / 50;
    const std::vector<Case> cases = {
        {"empty file", "", 50.0f, {}},
        {"one line", "N001X1000F600\n", 50.0f, {0.0f}},
        {"20 mm/min before any F", "%\nN001X1000\n", 50.0f, {(float)slow}},
        /* two lines: the second brakes to a stop, 1200/1200/0 gives 0.5 */
        {"two lines", "N001F1200\nN002X1000\n", 50.0f, {0.5f}},
        /* three lines: the last keeps its own feed as next, so it is level */
        {"three lines", "N001F600\nN002X1000\nN003X1000\n", 50.0f, {1.0f, 1.0f}},
        {"no acceleration",
         "N001F600\nN002X1000\nN003X1000\nN004X1000\n",
         0.0f,
         {0.0f, 0.0f, 0.0f}},
    };
    for (const Case &c : cases) {
        valtor = valtor_module{};
        valtor.settings.acceleration = c.acceleration;
        std::string path = write_file("time_totals.up", c.content);
        ASSERT_EQ(Time_cnt(path.c_str()), 0) << c.what;
        float total, total2;
        expected_totals(c.times, &total, &total2);
        EXPECT_EQ(valtor.state.program_time, total) << c.what;
        EXPECT_EQ(valtor.state.program_time2, total2) << c.what;
        EXPECT_EQ(valtor.state.reader.file, nullptr) << c.what;
    }
}

TEST_F(TimeEstimate, OneLineGivesOnlyTheBlockAllowance)
{
    std::string path = write_file("time_one.up", "N001X1000F600\n");
    ASSERT_EQ(Time_cnt(path.c_str()), 0);
    EXPECT_EQ(valtor.state.program_time, 0.0f);
    EXPECT_EQ(valtor.state.program_time2, 0.33f);
}

TEST_F(TimeEstimate, UnreadableFileResetsTotals)
{
    valtor.state.program_time = 5.0f;
    valtor.state.program_time2 = 6.0f;
    EXPECT_EQ(Time_cnt(temp_path("no_such_dir/none.up").c_str()), -1);
    EXPECT_EQ(valtor.state.program_time, 0.0f);
    EXPECT_EQ(valtor.state.program_time2, 0.0f);
}

TEST_F(TimeEstimate, RapidCodeBringsInTheSubstituteBlock)
{
    /* F4624 decodes as 240 mm/min and sets the rapid mark: "N000F0624"
     * (240 mm/min, no move) takes the next place and is timed, and the
     * third file line follows it. */
    valtor.settings.feed_coding = 1;
    std::string path = write_file("time_rapid.up", "N001X1000F0712\n"
                                                   "N002X1000F4624\n"
                                                   "N003X1000F0712\n");
    ASSERT_EQ(Time_cnt(path.c_str()), 0);
    const double a = 50.0, v1200 = 1200 * k, v240 = 240 * k;
    /* line 2: previous 1200, own 240, next 240 (substitute) -> level */
    float line2 = (float)(10.0 / v240);
    /* substitute: no length, between 240 and 1200 -> level, 0 s */
    float substitute = 0.0f;
    /* line 3: previous 240, own 1200, next its own 1200 -> rise only */
    double u = std::sqrt(2 * a * 10.0 + v240 * v240);
    ASSERT_LT(v1200, u);
    float line3 =
        (float)((10.0 - (v1200 * v1200 - v240 * v240) / (2 * a)) / v1200 + (v1200 - v240) / a);
    float total, total2;
    expected_totals({line2, substitute, line3}, &total, &total2);
    EXPECT_EQ(valtor.state.program_time, total);
    EXPECT_EQ(valtor.state.program_time2, total2);
    EXPECT_EQ(valtor.state.rapid_code_seen, 0);
}

TEST_F(TimeEstimate, RapidCodeOnTheLastLineIsStillFollowedBySubstitute)
{
    /* The mark set by the last line brings the substitute in place of the
     * end of the file; the timing then ends after it. */
    valtor.settings.feed_coding = 1;
    std::string path = write_file("time_rapid_last.up", "N001F0712\nN002X100F4712\n");
    ASSERT_EQ(Time_cnt(path.c_str()), 0);
    /* line 2 at 1200 between 1200 and the substitute's 240: fall only */
    const double a = 50.0, v = 1200 * k, vn = 240 * k, L = 1.0;
    double q = std::sqrt(v * v - 2 * a * L);
    ASSERT_GE(q, vn);
    double first = (double)(float)(L / v), second = (v - q) / a;
    float line2 = (float)(second > first ? second : first);
    /* the substitute: 240 between 1200 and the end of file (0): no length */
    float total, total2;
    expected_totals({line2, 0.0f}, &total, &total2);
    EXPECT_EQ(valtor.state.program_time, total);
    EXPECT_EQ(valtor.state.program_time2, total2);
}

TEST_F(TimeEstimate, LongLinesAreReadInPieces)
{
    /* A 150-character line is two lines to the estimate: a first piece of
     * 99 characters without a move, then the rest, which holds X1000. */
    std::string content =
        "N001F600\nN002X1000\n" + std::string(99, 'A') + "X1000" + std::string(45, 'A') + "\n";
    std::string path = write_file("time_long.up", content);
    ASSERT_EQ(Time_cnt(path.c_str()), 0);
    const double v = 600 * k, a = 50.0;
    /* line 2: the first piece, the third line, has neither F nor a move and
     * keeps the feed 0 of its cleared record, so line 2 brakes to a stop:
     * q = 0, the larger of 1.0 s and 0.2 s */
    float line2 = 1.0f;
    /* the first piece: own feed 0, level, 0 s */
    /* the second piece: from 0 up to 600 and on at its own 600 (the end of
     * the file keeps the feed): rise only with the peak above the next */
    float piece2 = (float)((10.0 - v * v / (2 * a)) / v + v / a);
    float total, total2;
    expected_totals({line2, 0.0f, piece2}, &total, &total2);
    EXPECT_EQ(valtor.state.program_time, total);
    EXPECT_EQ(valtor.state.program_time2, total2);
}

} // namespace
