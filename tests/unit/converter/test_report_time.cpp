/* The report's own time estimate, fed a program as it is written, against
 * Time_cnt reading the same program from its file: the same block times in
 * the same order, so that their single-precision totals agree to the bit,
 * however the written text is cut into writes. */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "report_time.h"
#include "test_estimate_fixture.h"
#include "time_estimate.h"
#include "valtor.h"

namespace {

/* What the sink was given: the totals summed as Time_cnt sums them, and
 * (into the list its context names) the lines in the order their times
 * came. */
float total, total2;
std::vector<int32_t> timed_lines;

void add_time(void *context, int32_t line, double seconds)
{
    float t = (float)seconds;
    total += t;
    float with_block = total2 + t;
    total2 = (float)((double)with_block + 0.33);
    static_cast<std::vector<int32_t> *>(context)->push_back(line);
}

/* A converted program's lines: moves with plain feeds or feed codes (some
 * marked as rapid, above 4000), lines without F, empty lines, and comment
 * lines of 98 to 260 characters, which the estimate reads in pieces. */
std::string random_program(std::mt19937 *random, int lines, bool last_line_end)
{
    std::string text = "%\n";
    for (int n = 1; n <= lines; n++) {
        int kind = (int)((*random)() % 8);
        char line[512];
        if (kind == 0) {
            text += "\n";
            continue;
        }
        if (kind == 1) {
            int length = 98 + (int)((*random)() % 163);
            text += "(" + std::string((size_t)length - 2, 'C') + ")\n";
            continue;
        }
        int x = (int)((*random)() % 20001) - 10000, y = (int)((*random)() % 2001) - 1000;
        if (kind == 2)
            std::snprintf(line, sizeof line, "N%03dX%dY%d\n", n % 1000, x, y);
        else if (kind == 3)
            std::snprintf(line, sizeof line, "N%03dF%04d\n", n % 1000,
                          4000 + 600 + (int)((*random)() % 300)); /* rapid */
        else
            std::snprintf(line, sizeof line, "N%03dG01X%dY%dF%04d\n", n % 1000, x, y,
                          600 + (int)((*random)() % 300));
        text += line;
    }
    if (!last_line_end)
        text += "N999X100";
    return text;
}

class ReportTime : public EstimateTest {
protected:
    void SetUp() override
    {
        EstimateTest::SetUp();
        valtor.settings.feed_coding = 1;
    }
};

TEST_F(ReportTime, TimesTheWrittenProgramAsTimeCntTimesTheFile)
{
    std::mt19937 random(21);
    for (int round = 0; round < 60; round++) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::string program = random_program(&random, 1 + round * 7, round % 2 == 0);
        std::string path = (dir / "program.up").string();
        std::ofstream(path, std::ios::binary) << program;
        ASSERT_EQ(time_done, Time_cnt(path.c_str()));

        /* Written in writes of 1 to 300 characters. */
        total = total2 = 0.0f;
        timed_lines.clear();
        report_time estimate;
        begin_report_time(&estimate);
        for (size_t at = 0; at < program.size();) {
            size_t n = std::min(program.size() - at, (size_t)(1 + random() % 300));
            report_time_written(&estimate, program.data() + at, n, add_time, &timed_lines);
            at += n;
        }
        end_report_time(&estimate, add_time, &timed_lines);

        EXPECT_EQ(valtor.state.program_time, total);
        EXPECT_EQ(valtor.state.program_time2, total2);
        /* The times go to the program's lines in order, the first never. */
        int32_t lines = 0;
        for (char c : program)
            lines += c == '\n';
        lines += program.back() != '\n';
        for (size_t k = 0; k < timed_lines.size(); k++) {
            ASSERT_GE(timed_lines[k], 2);
            ASSERT_LE(timed_lines[k], lines);
            if (k > 0) {
                ASSERT_GE(timed_lines[k], timed_lines[k - 1]);
            }
        }
    }
}

} // namespace
