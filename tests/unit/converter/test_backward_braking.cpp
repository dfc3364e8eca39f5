// brake_back: the braking feed arithmetic, short arcs, fixed points and the
// two errors with their exact texts.
#include "backward_braking.h"
#include "test_core_support.h"

#include <vector>

namespace {

// Exercises a pass that walks back from the last loaded record and lowers earlier feeds until the
// machine can brake in time. The table tests send rows of records through load into the window
// shared by the converter, run brake_back on the last index, and compare numeric feeds, texts and
// the error count. A braked feed follows from sqrt(next² + 2 * 50 * length * 3600), cut to a whole
// number. SetUp has to come before load, because window, settings and error count are global state
// that the previous row has changed.
struct record_spec {
    const char *text;
    // Held apart from the F word in the text, so a row can give a feed to a block without one,
    // such as the arc N003G02X100Y100I100 at 400.
    int32_t feed;
    // Millimetres that enter the braking sum. It does not decide whether an arc is short: the arc
    // to X300Y400 has length 1 here, yet it is braked because its chord is 5 mm.
    float length;
};

// Both feeds and f_words need one entry per record, since the loop indexes them with the record's
// number and does not check their sizes.
struct braking_case {
    const char *name;
    std::vector<record_spec> records; // records 0..n; the pass starts at n
    int32_t result;
    std::vector<int32_t> feeds;        // every record's feed afterwards
    std::vector<const char *> f_words; // every record's F value afterwards ("" = none)
};

// Record 0 is a slow block without a move, so that a pass that reaches it
// ends there instead of failing on the window.
const record_spec slow_start = {"N001M03\n", 0, 0.0f};

class BrakeBack : public ConverterCore {
protected:
    void SetUp() override
    {
        // Runs first so that the base setup cannot overwrite the two settings below.
        ConverterCore::SetUp();
        // With 50, each millimetre adds 2 * 50 * 3600 = 360000 to the square of the feed. From 600
        // over 1 mm: 360000 + 360000 = 720000, root 848.5, feed 848.
        valtor.settings.acceleration = 50.0f;
        // X and Y are hundredths of a millimetre, so X100Y100 is a chord of 1.41 mm and short,
        // while X300Y400 is exactly 5 mm and no longer counts as short.
        valtor.settings.arc_brake_distance = 5.0f;
    }
    // Row order is window order: the first spec becomes record 0, the oldest one, with nothing
    // before it that could still be braked.
    static void load(const std::vector<record_spec> &records)
    {
        for (size_t i = 0; i < records.size(); i++)
            set_record((int)i, records[i].text, records[i].feed, records[i].length);
    }
};

// The pass ends with 0 at a record whose feed is already low enough, or at an M or S word. From
// 848 over 0.5 mm: 719104 + 180000 = 899104, root 948.2, so a record at 948 stays and ends the
// pass while one at 950 becomes 948.
TEST_F(BrakeBack, LowersEarlierFeedsExactly)
{
    // clang-format off
    const std::vector<braking_case> cases = {
        {"first record of the pass: nothing to do", {{"N001G01X100F1000\n", 1000, 1.0f}}, 0, {1000}, {"1000"}},
        {"feed not below the one before", {slow_start, {"N002G01X100F600\n", 600, 1.0f}, {"N003G01X100F600\n", 600, 1.0f}},
         0, {0, 600, 600}, {"", "600", "600"}},
        {"equal feeds end the pass before a short arc",
         {slow_start, {"N002G01X1000F1000\n", 1000, 10.0f}, {"N003G02X100Y100I100\n", 400, 1.4142135f},
          {"N004G01X100F400\n", 400, 1.0f}},
         0, {0, 1000, 400, 400}, {"", "1000", "", "400"}},
        /* (11² / 3600 + 2 * 50 * 0.01) * 3600 = 121 + 3600 = 3721 in double, sqrt 61; the
         * same sums in float give 3720.99976 and 60. */
        {"11 after 0.01 mm at 100 gives 61, the braking feed formed in double",
         {slow_start, {"N002G01X1F100\n", 100, 0.01f}, {"N003G01X100F11\n", 11, 1.0f}},
         0, {0, 61, 11}, {"", "61", "11"}},
        {"600 after 1 mm at 1000 gives 848",
         {slow_start, {"N002G01X100F1000\n", 1000, 1.0f}, {"N003G01X100F600\n", 600, 1.0f}},
         0, {0, 848, 600}, {"", "848", "600"}},
        {"then 0.5 mm at 1500 before it gives 948",
         {slow_start, {"N002G01X50F1500\n", 1500, 0.5f}, {"N003G01X100F1000\n", 1000, 1.0f}, {"N004G01X100F600\n", 600, 1.0f}},
         0, {0, 948, 848, 600}, {"", "948", "848", "600"}},
        {"a record at 948 there ends the pass",
         {{"N001G01X5000F3000\n", 3000, 50.0f}, {"N002G01X50F948\n", 948, 0.5f}, {"N003G01X100F1000\n", 1000, 1.0f}, {"N004G01X100F600\n", 600, 1.0f}},
         0, {3000, 948, 848, 600}, {"3000", "948", "848", "600"}},
        {"a record at 950 there is lowered to 948",
         {slow_start, {"N002G01X50F950\n", 950, 0.5f}, {"N003G01X100F1000\n", 1000, 1.0f}, {"N004G01X100F600\n", 600, 1.0f}},
         0, {0, 948, 848, 600}, {"", "948", "848", "600"}},
        {"950 before the 948 record ends the pass",
         {{"N001G01X5000F3000\n", 3000, 50.0f}, {"N002G01X50F950\n", 950, 0.5f}, {"N003G01X50F1500\n", 1500, 0.5f},
          {"N004G01X100F1000\n", 1000, 1.0f}, {"N005G01X100F600\n", 600, 1.0f}},
         0, {3000, 950, 948, 848, 600}, {"3000", "950", "948", "848", "600"}},
        {"stop block after 1 mm at 1000 gives 600",
         {slow_start, {"N002G01X100F1000\n", 1000, 1.0f}, {"N000F0000\n", 0, 0.0f}},
         0, {0, 600, 0}, {"", "600", "0000"}},
        {"over length 0, 61 comes out as 60",
         {slow_start, {"N002F100\n", 100, 0.0f}, {"N003G01X100F61\n", 61, 1.0f}},
         0, {0, 60, 61}, {"", "60", "61"}},
        {"feed 0 after length 0 gives 30",
         {slow_start, {"N002F100\n", 100, 0.0f}, {"N000F0000\n", 0, 0.0f}},
         0, {0, 30, 0}, {"", "30", "0000"}},
        {"a square above 32 bits is formed in 64",
         {slow_start, {"N002G01X100F100000\n", 100000, 1.0f}, {"N003G01X100F50000\n", 50000, 1.0f}},
         0, {0, 50003, 50000}, {"", "50003", "50000"}},
        {"a short arc takes the next feed whole and the pass goes on",
         {slow_start, {"N002G01X1000F1000\n", 1000, 10.0f}, {"N003G02X100Y100I100F1000\n", 1000, 1.4142135f},
          {"N004G01X100F400\n", 400, 1.0f}},
         0, {0, 1000, 400, 400}, {"", "1000", "400", "400"}},
        {"an arc with a chord not below the distance is braked",
         {slow_start, {"N002G02X300Y400I300F1000\n", 1000, 1.0f}, {"N003G01X100F400\n", 400, 1.0f}},
         0, {0, 721, 400}, {"", "721", "400"}},
        {"an M word is a fixed point",
         {slow_start, {"N002G01X100F1000\n", 1000, 1.0f}, {"N003G01X100M08F1000\n", 1000, 1.0f}, {"N004G01X100F600\n", 600, 1.0f}},
         0, {0, 1000, 1000, 600}, {"", "1000", "1000", "600"}},
        {"an S word is a fixed point",
         {slow_start, {"N002G01X100S500F1000\n", 1000, 1.0f}, {"N003G01X100F600\n", 600, 1.0f}},
         0, {0, 1000, 600}, {"", "1000", "600"}},
    };
    // clang-format on
    for (const braking_case &c : cases) {
        SCOPED_TRACE(c.name);
        // Google Test calls SetUp once per test, not per row, so the loop repeats it to drop the
        // records and settings of the row before.
        SetUp();
        load(c.records);
        // Index of the last record, where the pass starts. The row with a single record gives 0,
        // and the call has to return without touching it.
        int32_t n = (int32_t)c.records.size() - 1;
        EXPECT_EQ(brake_back(n), c.result);
        for (size_t i = 0; i < c.records.size(); i++) {
            // The number and the F word are checked separately, because a lowered feed must reach
            // both: later braking steps work from feeds, while the text is what gets written out.
            EXPECT_EQ(block_window(i)->feed, c.feeds[i]) << "record " << i;
            EXPECT_EQ(f_word(block_window(i)->text), c.f_words[i]) << "record " << i;
        }
        EXPECT_EQ(valtor.error_count, 0);
    }
}

TEST_F(BrakeBack, LoweredFeedIsWrittenAsFeedCode)
{
    valtor.settings.feed_coding = 1;
    load({slow_start, {"N002G01X100F0715\n", 1000, 1.0f}, {"N003G01X100F0660\n", 600, 1.0f}});
    EXPECT_EQ(brake_back(2), 0);
    // The braked feed is 848. Three digits plus 3 give the 6, and the two leading digits give 84,
    // hence 0684; the last digit is lost in the text.
    EXPECT_EQ(record_text(1), "N002G01X100F0684\n");
}

// The block has a feed of 1000 but no F word, so lowering it to 848 has to add the word before the
// line end instead of replacing a value.
TEST_F(BrakeBack, LoweringInsertsAMissingFeedWord)
{
    load({slow_start, {"N002G01X100\n", 1000, 1.0f}, {"N003G01X100F600\n", 600, 1.0f}});
    EXPECT_EQ(brake_back(2), 0);
    EXPECT_EQ(record_text(1), "N002G01X100F848\n");
}

struct failing_case {
    const char *name;
    std::vector<record_spec> records;
    const char *expected_listing;
    // Feeds lowered before the failure stay lowered. In the last row 600 comes from a standstill
    // over 1 mm, then 360000 + 180000 = 540000 has the root 734.8, so record 0 ends at 734.
    std::vector<int32_t> feeds;
};

// Two situations make the pass return 1: a short arc directly before feed 0, and a pass that still
// had to lower record 0. The arc fails even when its own feed is already 0, so equal feeds do not
// end the pass there.
TEST_F(BrakeBack, FailuresLogOneErrorWithItsExactText)
{
    const std::vector<failing_case> cases = {
        {"short arc before a standstill",
         {slow_start, {"N002G02X100Y100I100F1000\n", 1000, 1.4f}, {"N000F0000\n", 0, 0.0f}},
         " Error 1 : \n В кадре c круговой интерполяцией N002G02X100Y100I100F1000\n недопустимое "
         "торможение до 0."
         " Скорректируйте исходную программу.\n",
         {0, 1000, 0}},
        {"two standstills after a short arc",
         {slow_start, {"N002G03X100Y100J100F0\n", 0, 1.4f}, {"N000F0000\n", 0, 0.0f}},
         " Error 1 : \n В кадре c круговой интерполяцией N002G03X100Y100J100F0\n недопустимое "
         "торможение до 0."
         " Скорректируйте исходную программу.\n",
         {0, 0, 0}},
        {"record 0 had to be lowered",
         {{"N001G01X100F1000\n", 1000, 1.0f}, {"N002G01X100F600\n", 600, 1.0f}},
         " Error 1 : \n Cлишком маленькая подача в кадре:\n N001G01X100F848\n N002G01X100F600\n ."
         " Станок не успевает затормозиться в предыдущих 20 -и кадрах. Скорректируйте исходную "
         "программу.\n",
         {848, 600}},
        {"window error quotes records n-1 and n, not record 0",
         {{"N001G01X5000F1500\n", 1500, 0.5f},
          {"N002G01X100F1000\n", 1000, 1.0f},
          {"N000F0000\n", 0, 0.0f}},
         " Error 1 : \n Cлишком маленькая подача в кадре:\n N002G01X100F600\n N000F0000\n ."
         " Станок не успевает затормозиться в предыдущих 20 -и кадрах. Скорректируйте исходную "
         "программу.\n",
         {734, 600, 0}},
    };
    for (const failing_case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        load(c.records);
        EXPECT_EQ(brake_back((int32_t)c.records.size() - 1), 1);
        EXPECT_EQ(valtor.error_count, 1);
        // The quoted blocks show the lowered feeds, N001G01X100F848 for example, so the text must
        // be edited before the error is logged. The number 1 in the heading also depends on the
        // fresh count from SetUp.
        EXPECT_EQ(listing(), c.expected_listing);
        for (size_t i = 0; i < c.records.size(); i++)
            EXPECT_EQ(block_window(i)->feed, c.feeds[i]) << "record " << i;
    }
}

// The Latin letters of the two texts are single bytes 'c' and 'C', not the
// Cyrillic letters that look like them.
TEST_F(BrakeBack, ErrorTextsUseLatinLettersWhereTheControlDoes)
{
    load({slow_start, {"N002G02X100Y100I100F1000\n", 1000, 1.4f}, {"N000F0000\n", 0, 0.0f}});
    brake_back(2);
    EXPECT_NE(listing().find("\n \xC2 \xEA\xE0\xE4\xF0\xE5 c \xEA\xF0\xF3"), std::string::npos);
    // Starts the count and the listing again, so that the second message is also error 1 and
    // stands at the very start of the listing.
    SetUp();
    load({{"N001G01X100F1000\n", 1000, 1.0f}, {"N002G01X100F600\n", 600, 1.0f}});
    brake_back(1);
    // Sixteen bytes are the twelve of the heading with its line feed, a blank, the Latin C and the
    // two bytes after it.
    EXPECT_EQ(listing().substr(0, 16), " Error 1 : \n C\xEB\xE8");
}

} // namespace
