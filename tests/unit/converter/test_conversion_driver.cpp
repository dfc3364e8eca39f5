// Ptp_to_up: header, window flushing, renumbering, the END rule, the
// fixtures of tests/data converted byte for byte, and the sources and
// outputs that cannot be opened (test_conversion_files.cpp has the rest of
// the file handling).
#include "conversion_driver.h"
#include "test_conversion_support.h"

#include <vector>

namespace {

std::vector<std::string> lines_of(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

class Driver : public ConversionTest {
protected:
    // Numbered blocks without a move: nothing is ever inserted after them.
    static std::string plain_blocks(int count)
    {
        std::string text;
        for (int i = 1; i <= count; i++)
            text += "N" + std::to_string(i) + "M08\n";
        return text;
    }
};

TEST_F(Driver, PercentLineAndFiveBlocksAreNumbered001To005)
{
    std::string output;
    ASSERT_EQ(convert("%\nN10M03\nN20 M08\nN30M09\nN40M05\nN50M30\n", &output), 0);
    EXPECT_EQ(output, "%\nN001M03\nN002M08\nN003M09\nN004M05\nN005M30\n");
    EXPECT_EQ(valtor.state.last_index, 5); // nothing left the window early
    EXPECT_EQ(valtor.state.reader.file, nullptr);
    EXPECT_EQ(valtor.state.output_file, nullptr);
}

// The oldest block leaves the window right after the 19th has been added,
// and last_index is 17 after every flush: at the end the window holds the
// last 18 blocks.
TEST_F(Driver, WindowFlushesWhenLastIndexReaches18)
{
    for (int count : {17, 18, 19, 30}) {
        SCOPED_TRACE(count);
        SetUp();
        std::string output;
        ASSERT_EQ(convert("%\n" + plain_blocks(count - 1), &output), 0);
        std::vector<std::string> lines = lines_of(output);
        ASSERT_EQ((int)lines.size(), count);
        int kept = count < 18 ? count : 18;
        EXPECT_EQ(valtor.state.last_index, kept - 1);
        EXPECT_EQ(record_text(0), lines[count - kept] + "\n");
        EXPECT_EQ(record_text(kept - 1), lines[count - 1] + "\n");
    }
}

TEST_F(Driver, InsertionAt18WritesTwoBlocksAtOnce)
{
    // Blocks 0 to 17 without a move; the move at index 18 gets the stop
    // block at 19, so records 0 and 1 leave together.
    std::string source = "%\n" + plain_blocks(17) + "N18G01X1000F100\nN19M05\n";
    std::string output;
    ASSERT_EQ(convert(source, &output), 0);
    std::vector<std::string> lines = lines_of(output);
    ASSERT_EQ(lines.size(), 21u);
    EXPECT_EQ(lines[18], "N018G01X1000F100");
    EXPECT_EQ(lines[19], "N019F0000");
    EXPECT_EQ(lines[20], "N020M05");
    // Three records were written during the loop: two at once, then one.
    EXPECT_EQ(valtor.state.last_index, 17);
    EXPECT_EQ(record_text(0), lines[3] + "\n");
    EXPECT_EQ(record_text(16), "N019F0000\n");
}

TEST_F(Driver, HeaderLinesAreCopiedAndLoggedAsComments)
{
    valtor.log_file = tmpfile();
    ASSERT_NE(valtor.log_file, nullptr);
    std::string output;
    ASSERT_EQ(convert("(PROG A)\n(TOOL 1)\nN001G01X100F100\nN002M30\n", &output), 0);
    EXPECT_EQ(output, "(PROG A)\n(TOOL 1)\nN001G01X100F100\nN002F0000\nN003M30\n");
    rewind(valtor.log_file);
    char log[256] = {0};
    size_t n = fread(log, 1, sizeof log - 1, valtor.log_file);
    EXPECT_EQ(std::string(log, n), "\n COMMENT=(PROG A)\n \n COMMENT=(TOOL 1)\n ");
    fclose(valtor.log_file);
    valtor.log_file = nullptr;
}

// The program starts at the first line holding "%" or "N00"; a header line
// holding "N0" and another digit, or a lone "N0", is still header, copied
// as it is however much it looks like a block.  Each output is that header
// and then the program as it converts without one: renumbered, F1000 kept
// (below the highest feed), the stop block before M30.
TEST_F(Driver, HeaderLinesThatLookLikeBlocksStayHeader)
{
    const std::string program = "%\nN1G01X1000F1000\nN2M30\n";
    const std::string converted = "%\nN001G01X1000F1000\nN002F0000\nN003M30\n";
    for (const char *header : {"(SETUP N01 Z100)\n", "N01G01X100Y100F5000\n", "(N0 N9 N10)\n"}) {
        SCOPED_TRACE(header);
        SetUp();
        std::string output;
        ASSERT_EQ(convert(header + program, &output), 0);
        EXPECT_EQ(output, header + converted);
    }
}

TEST_F(Driver, WholeProgramsWithoutBlocks)
{
    struct case_ {
        const char *name;
        const char *source;
    };
    const std::vector<case_> cases = {
        {"no % and no N00: all header", "(A)\nN1G01X100F100\nN10M30\n"},
        {"empty source", ""},
    };
    for (const case_ &c : cases) {
        SCOPED_TRACE(c.name);
        std::string output;
        EXPECT_EQ(convert(c.source, &output), 0);
        EXPECT_EQ(output, c.source);
        EXPECT_EQ(valtor.state.last_index, -1);
    }
}

TEST_F(Driver, NumbersWrapAfter999And29999)
{
    struct wrap_case {
        int five_digits;
        int blocks;
        std::vector<std::pair<int, std::string>> expected; // output line, text
    };
    const std::vector<wrap_case> cases = {
        {0, 1001, {{1, "N001M08"}, {999, "N999M08"}, {1000, "N001M08"}, {1001, "N002M08"}}},
        {1, 30000, {{1, "N00001M08"}, {29999, "N29999M08"}, {30000, "N00001M08"}}},
    };
    for (const wrap_case &c : cases) {
        SCOPED_TRACE(c.blocks);
        SetUp();
        valtor.settings.five_digit_numbering = c.five_digits;
        std::string output;
        ASSERT_EQ(convert("%\n" + plain_blocks(c.blocks), &output), 0);
        std::vector<std::string> lines = lines_of(output);
        ASSERT_EQ((int)lines.size(), c.blocks + 1);
        for (const auto &e : c.expected)
            EXPECT_EQ(lines[e.first], e.second) << "line " << e.first;
    }
}

// A number longer than a word value buffer is replaced whole.
TEST_F(Driver, OverlongBlockNumberIsReplacedWhole)
{
    std::string output;
    ASSERT_EQ(convert("%\nN" + std::string(40, '0') + "7M08\n", &output), 0);
    EXPECT_EQ(output, "%\nN001M08\n");
}

TEST_F(Driver, LongLineIsConvertedAsTwoBlocks)
{
    std::string line = "N0007M08(" + std::string(140, 'x') + ")\n"; // 150 characters
    std::string output;
    ASSERT_EQ(convert("%\n" + line, &output), 0);
    EXPECT_EQ(output, "%\nN001M08(" + std::string(140, 'x') + ")\n");
    ASSERT_EQ(valtor.state.last_index, 2);
    EXPECT_EQ(record_text(1), "N001" + line.substr(5, 99 - 5)); // 99 source characters, no line end
    EXPECT_EQ(record_text(2), line.substr(99));
}

TEST_F(Driver, EndWithoutLineEndClosesTheProgram)
{
    struct end_case {
        const char *source;
        const char *output;
    };
    const std::vector<end_case> cases = {
        {"%\nN1G01X100F100\nEND", "%\nN001G01X100F100\nN002F0000\n"},
        {"%\nN1G01X100F100\nEND\n", "%\nN001G01X100F100\nN002F0000\nEND\n"},
        // The look-ahead past a feed-only line meets the end of the source.
        {"%\nN1G01X100F100\nN2F300\n", "%\nN001G01X100F100\nN002F0000\n"},
    };
    for (const end_case &c : cases) {
        SCOPED_TRACE(c.source);
        std::string output;
        EXPECT_EQ(convert(c.source, &output), 0);
        EXPECT_EQ(output, c.output);
    }
}

struct fixture_case {
    const char *name;
    int feed_coding, five_digits;
    float max_feed;
    float sum_x, sum_y, sum_z;
};

// Programs converted by hand; the derivations are in
// tests/data/convert_derivations.md.
TEST_F(Driver, FixturesConvertByteForByte)
{
    const std::vector<fixture_case> cases = {
        {"convert_corners", 1, 0, 1200.0f, 10.0f + -5.0f, 10.0f, 0.0f},
        {"convert_lookahead", 0, 1, 2400.0f, ((10.0f + 21.0f / 100.0f) + 10.0f) + 10.0f, 10.0f,
         0.0f},
    };
    for (const fixture_case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        valtor.settings.feed_coding = c.feed_coding;
        valtor.settings.five_digit_numbering = c.five_digits;
        valtor.settings.max_feed = c.max_feed;
        fs::path source = fs::path(H33_TEST_DATA) / (std::string(c.name) + ".ptp");
        fs::path expected = fs::path(H33_TEST_DATA) / (std::string(c.name) + ".expected");
        fs::path out = dir / "out.up";
        ASSERT_EQ(Ptp_to_up(source.c_str(), out.c_str()), 0);
        EXPECT_EQ(read_all(out), read_all(expected));
        EXPECT_EQ(valtor.state.sum_x, c.sum_x);
        EXPECT_EQ(valtor.state.sum_y, c.sum_y);
        EXPECT_EQ(valtor.state.sum_z, c.sum_z);
        EXPECT_EQ(valtor.error_count, 0);
    }
}

TEST_F(Driver, OpenFailures)
{
    fs::path source = dir / "source.ptp";
    write_all(source, "%\nN1M30\n");
    EXPECT_EQ(Ptp_to_up((dir / "missing.ptp").c_str(), (dir / "out.up").c_str()), -1);
    EXPECT_FALSE(fs::exists(dir / "out.up"));
    EXPECT_EQ(Ptp_to_up(source.c_str(), (dir / "no-such-dir" / "out.up").c_str()), -2);
    EXPECT_EQ(valtor.state.reader.file, nullptr);
}

TEST_F(Driver, OutputNamingTheSourceIsRefusedAndTheSourceKept)
{
    const std::string program = "%\nN1G01X1000F1000\nN2M30\n";
    fs::path source = dir / "source.ptp";
    fs::create_directories(dir / "sub");
    fs::path in_sub = dir / "sub" / "prog.ptp";
    for (const auto &paths : std::vector<std::pair<fs::path, fs::path>>{
             {source, source},
             {source, dir / "." / "source.ptp"},
             {in_sub, dir / "sub" / ".." / "sub" / "prog.ptp"},
         }) {
        SCOPED_TRACE(paths.second.string());
        write_all(paths.first, program);
        EXPECT_EQ(Ptp_to_up(paths.first.c_str(), paths.second.c_str()), -2);
        EXPECT_EQ(read_all(paths.first), program);
        EXPECT_EQ(valtor.state.reader.file, nullptr);
    }
}

TEST_F(Driver, UnreadableSourceFailsAndLeavesNoOutput)
{
    fs::create_directories(dir / "a-directory");
    fs::path out = dir / "out.up";
    EXPECT_EQ(Ptp_to_up((dir / "a-directory").c_str(), out.c_str()), -1);
    EXPECT_FALSE(fs::exists(out));
    EXPECT_EQ(valtor.state.reader.file, nullptr);
    EXPECT_EQ(valtor.state.output_file, nullptr);
}

TEST_F(Driver, RenumberingThatWouldOverflowABlockIsAnError)
{
    std::string block = "N7M08(" + std::string(92, 'x') + "\n"; // 99 characters
    std::string output;
    ASSERT_EQ(convert("%\n" + block, &output), 0);
    EXPECT_EQ(output, "%\n" + block);
    EXPECT_EQ(valtor.error_count, 1);
    EXPECT_EQ(listing(), " Error 1 : \n Кадр " + block +
                             " длиннее 99 символов после изменения - изменение не выполнено."
                             " Скорректируйте исходную программу.\n");
    // The number is still used up.
    EXPECT_EQ(valtor.state.next_block_number, 2);
}

} // namespace
