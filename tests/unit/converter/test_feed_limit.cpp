// limit_block_feed and set_block_feed: modal codes, feed limits, the
// short-move clamp, the look-ahead past feed-only lines, the junction
// decision with its inserted blocks, and the failure paths.
#include "block_edit.h"
#include "feed_arithmetic.h"
#include "feed_limit.h"
#include "line_reader.h"
#include "test_core_support.h"

#include <cmath>
#include <vector>

namespace {

// Drives limit_block_feed one block at a time against hand-made converter state, then checks the
// stored records, the possibly edited next line, the modal feed and the error listing. Record 0
// stands in for the blocks already output, and the block under test usually goes into record 1, so
// a block inserted behind it lands in record 2. State carries over between calls, so tests with
// several calls depend on their order and must step the index past inserted blocks. Tests that
// need a clean start midway run SetUp again themselves.
class FeedLimit : public ConverterCore {
protected:
    // The base set-up comes first because the settings and record 0 are laid over the state it
    // prepares. Tests that change a setting or replace record 0 must do so after this has run.
    void SetUp() override
    {
        ConverterCore::SetUp();
        use_core_settings();
        // Record 0: a slow block without a move, so braking never reaches
        // the end of the window.
        set_record(0, "N001M03\n", 0, 0.0f);
    }
    // Ends the reading that source_rest began. Tests that set no source come through here too, and
    // the table test calls it after each row before the framework calls it once more.
    void TearDown() override { close_source(); }

    // The source lines that follow the next line, for the look-ahead.
    static void source_rest(const char *lines)
    {
        FILE *f = tmpfile();
        // A fatal assertion in a helper returns from the helper only, so after a failure here the
        // calling test still goes on to its call, without the look-ahead lines.
        ASSERT_NE(f, nullptr);
        fputs(lines, f);
        // The stream stands at its end after the write. C also requires a repositioning or a flush
        // between writing and reading the same stream.
        rewind(f);
        start_source_reading(f);
    }

    // One call as the driver makes it: the block at `index`, the next line
    // in next_line (absent when NULL).
    static int call(int index, const char *block, const char *next)
    {
        converter_state &st = valtor.state;
        // The block counts as the latest one before the call; limit_block_feed raises last_index
        // when it inserts a block, which is how the tests detect an insertion.
        st.last_index = index;
        snprintf(st.current_line.buffer, block_text_size, "%s", block);
        // The text pointer refers to the buffer inside the state, so edits made during the call
        // can be read back from that buffer afterwards.
        st.current_line.text = st.current_line.buffer;
        // A null text marks the end of the source. The buffer keeps its old content in that case,
        // so its text means nothing unless a next line was given.
        st.next_line.text = nullptr;
        if (next) {
            snprintf(st.next_line.buffer, block_text_size, "%s", next);
            st.next_line.text = st.next_line.buffer;
        }
        return limit_block_feed(st.current_line.text, st.next_line.text);
    }

    static std::string next_buffer() { return valtor.state.next_line.buffer; }
};

/* The settings a row runs with; most rows take the core settings with a
 * highest feed of 1200. */
struct limit_settings {
    // The order of these fields matters: core_limits and the rows with their own settings fill
    // them by position.
    float reverse_feed_limit, max_feed, acceleration, centripetal_acceleration, arc_brake_distance;
};
constexpr limit_settings core_limits = {100, 1200, 50, 5, 1};

struct call_case {
    const char *name;
    const char *block;
    const char *next;   // NULL: end of the source
    const char *rest;   // source lines after the next line
    // Record texts are compared whole, including the closing newline.
    const char *stored; // record 1 afterwards
    int32_t stored_feed;
    const char *next_after; // next_line buffer afterwards
    const char *inserted;   // record 2 afterwards, NULL when nothing was inserted
    // Compared only when inserted is not NULL; the 0 in the other rows is a filler.
    int32_t inserted_feed;
    // The feed in force for later moves, which can differ from the stored feed. A braking block
    // leaves it alone: after N000F100 it is still 1000. A short arc cut to the corner feed stores
    // 200 and also keeps 1000, while a clamped short move stores 200 and makes 200 modal.
    int32_t modal_feed;
    int32_t brake_state;
    // Rows that leave this out run with core_limits, so it has to stay the last field.
    limit_settings settings = core_limits;
};

// With R = 100, a reversal brakes to 100 and a right angle to 200; at F150 the right angle inserts
// nothing because 200 is not below 150. Coordinates are hundredths of a millimetre, so I500 is a
// radius of 5 and the centripetal limit is 60 * sqrt(5² * 5) = 670.82, cut to 670. The short arc
// X50Y-50 has a squared chord of 0.5, below 1², whereas X500Y-500 has 50 and gets a separate
// braking block.
TEST_F(FeedLimit, OneBlockAgainstItsNextLine)
{
    // clang-format off
    const std::vector<call_case> cases = {
        {"same direction: stored, nothing inserted", "N002G01X1000F1000\n", "N003G01X500\n", "",
         "N002G01X1000F1000\n", 1000, "N003G01X500\n", nullptr, 0, 1000, brake_none},
        {"full reversal: braking block at the reversal feed", "N002G01X1000F1000\n", "N003G01X-500\n", "",
         "N002G01X1000F1000\n", 1000, "N003G01X-500\n", "N000F100\n", 100, 1000, brake_after_corner},
        {"right angle: braking block at 2R", "N002G01X1000F1000\n", "N003G01Y500\n", "",
         "N002G01X1000F1000\n", 1000, "N003G01Y500\n", "N000F200\n", 200, 1000, brake_after_corner},
        {"next feed not above R: no junction analysis", "N002G01X1000F1000\n", "N003G01X-500F100\n", "",
         "N002G01X1000F1000\n", 1000, "N003G01X-500F100\n", nullptr, 0, 1000, brake_none},
        {"corner feed not below the current feed: nothing", "N002G01X1000F150\n", "N003G01Y500F1000\n", "",
         "N002G01X1000F150\n", 150, "N003G01Y500F1000\n", nullptr, 0, 150, brake_none},
        {"last move: the stop block", "N002G01X1000F1000\n", nullptr, "",
         "N002G01X1000F1000\n", 1000, "", "N000F0000\n", 0, 1000, brake_none},
        {"later block's F above max_feed is kept while current", "N002G01X1000F1500\n", "N003G01X500\n", "",
         "N002G01X1000F1500\n", 1500, "N003G01X500\n", nullptr, 0, 1500, brake_none},
        {"next line's F above max_feed is cut", "N002G01X1000F1000\n", "N003G01X500F2000\n", "",
         "N002G01X1000F1000\n", 1000, "N003G01X500F1200\n", nullptr, 0, 1000, brake_none},
        {"an F beyond 32 bits saturates and is cut whole", "N002G01X1000F1000\n",
         "N003G01X500F99999999999999999999999999999\n", "",
         "N002G01X1000F1000\n", 1000, "N003G01X500F1200\n", nullptr, 0, 1000, brake_none},
        {"X21 at 500 is clamped to 2R and the next move gets 500", "N002G01X21F500\n", "N003G01X1000\n", "",
         "N002G01X21F200\n", 200, "N003G01X1000F500\n", nullptr, 0, 200, brake_none},
        {"X21 at 200 is not clamped", "N002G01X21F200\n", "N003G01X1000\n", "",
         "N002G01X21F200\n", 200, "N003G01X1000\n", nullptr, 0, 200, brake_none},
        {"N+F line between moves is dropped with its feed", "N002G01X1000F800\n", "N003F300\n", "N004G01X500\n",
         "N002G01X1000F800\n", 800, "N004G01X500\n", nullptr, 0, 800, brake_none},
        {"several feed-only lines are dropped", "N002G01X1000F800\n", "N003F300\n", "F200 N004\nN005G01X500\n",
         "N002G01X1000F800\n", 800, "N005G01X500\n", nullptr, 0, 800, brake_none},
        {"feed-only line at the end of the source: END and the stop block", "N002G01X1000F800\n", "N003F300\n", "",
         "N002G01X1000F800\n", 800, "END", "N000F0000\n", 0, 800, brake_none},
        {"F+M line after a move loses its F and gets the stop block", "N002G01X1000F800\n", "N003M05F1500\n",
         "N004G01X500\n", "N002G01X1000F800\n", 800, "N003M05\n", "N000F0000\n", 0, 800, brake_none},
        {"N+F line after a block without a move stays", "N002M03\n", "N003F300\n", "N004G01X500\n",
         "N002M03\n", 0, "N003F300\n", nullptr, 0, 0, brake_none},
        {"no move after no move: nothing", "N002M03\n", "N003M08\n", "",
         "N002M03\n", 0, "N003M08\n", nullptr, 0, 0, brake_none},
        {"no move before a move without F: it must state the feed", "N002M03\n", "N003G01X500\n", "",
         "N002M03\n", 0, "N003G01X500\n", nullptr, 0, 0, brake_state_feed},
        {"next arc I500: centripetal limit 670 and a corner", "N002G01X1000F1200\n", "N003G02X1000Y1000I500F1200\n", "",
         "N002G01X1000F1200\n", 1200, "N003G02X1000Y1000I500F670\n", "N000F200\n", 200, 1200, brake_after_corner},
        {"next arc without F gets the centripetal limit inserted", "N002G01Y1000F1200\n", "N003G02X1000Y1000I500\n", "",
         "N002G01Y1000F1200\n", 1200, "N003G02X1000Y1000I500F670\n", nullptr, 0, 1200, brake_none},
        {"short arc takes the lower feed that follows", "N002G02X50Y-50J50F1000\n", "N003G01Y-1000F400\n", "",
         "N002G02X50Y-50J50F400\n", 400, "N003G01Y-1000F400\n", nullptr, 0, 400, brake_none},
        {"short arc before a corner takes the corner feed itself", "N002G02X50Y-50J50F1000\n", "N003G01X1000F1000\n", "",
         "N002G02X50Y-50J50F200\n", 200, "N003G01X1000F1000\n", nullptr, 0, 1000, brake_after_corner},
        {"a long arc before a corner gets a braking block", "N002G02X500Y-500J500F1000\n", "N003G01X1000F1000\n", "",
         "N002G02X500Y-500J500F1000\n", 1000, "N003G01X1000F1000\n", "N000F200\n", 200, 1000, brake_after_corner},
        /* Chord (1, -1): squared length 2, below 2² but not below 2 itself. */
        {"an arc of chord 1.41 is short against a distance of 2", "N002G02X100Y-100J100F1000\n",
         "N003G01Y-1000F400\n", "", "N002G02X100Y-100J100F400\n", 400, "N003G01Y-1000F400\n", nullptr, 0,
         400, brake_none, {100, 1200, 50, 1200, 2}},
        /* 60 * sqrt(13.93² * 2) = 1181.99976, printed 1182.000. */
        {"next arc's centripetal limit is rounded to three decimals", "N002G01Y1000F2000\n",
         "N003G02X1000Y1000I1393F2000\n", "", "N002G01Y1000F2000\n", 2000, "N003G02X1000Y1000I1393F1182\n",
         nullptr, 0, 2000, brake_none, {100, 2400, 2400, 2, 1}},
    };
    // clang-format on
    for (const call_case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each row needs fresh state, since modal feed, clamp and brake state would otherwise leak
        // in from the row before. The row's settings follow because SetUp puts the core settings
        // back.
        SetUp();
        valtor.settings.reverse_feed_limit = c.settings.reverse_feed_limit;
        valtor.settings.max_feed = c.settings.max_feed;
        valtor.settings.acceleration = c.settings.acceleration;
        valtor.settings.centripetal_acceleration = c.settings.centripetal_acceleration;
        valtor.settings.arc_brake_distance = c.settings.arc_brake_distance;
        source_rest(c.rest);
        // Inserting a block, or dropping feed-only lines, still counts as success and returns 0.
        EXPECT_EQ(call(1, c.block, c.next), 0);
        EXPECT_EQ(record_text(1), c.stored);
        EXPECT_EQ(block_window(1)->feed, c.stored_feed);
        if (c.next) {
            EXPECT_EQ(next_buffer(), c.next_after);
        }
        if (c.inserted) {
            EXPECT_EQ(valtor.state.last_index, 2);
            EXPECT_EQ(record_text(2), c.inserted);
            EXPECT_EQ(block_window(2)->feed, c.inserted_feed);
            // An inserted block carries a feed but no path, so it adds no braking distance.
            EXPECT_EQ(block_window(2)->length, 0.0f);
        } else {
            EXPECT_EQ(valtor.state.last_index, 1);
        }
        EXPECT_EQ(valtor.state.modal_feed, c.modal_feed);
        EXPECT_EQ(valtor.state.brake_state, c.brake_state);
        EXPECT_EQ(valtor.error_count, 0);
        TearDown();
    }
}

// The order of the checks decides, not the position in the block: G03G02 gives 2 because G02 is
// looked for before G03, and G18G19 gives 18.
TEST_F(FeedLimit, ModalCodesTakeTheFirstMatchInOrder)
{
    struct modal_case {
        const char *block;
        int32_t mode, plane;
    };
    // clang-format off
    const std::vector<modal_case> cases = {
        {"N002G01G02\n", 1, 17}, {"N002G02\n", 2, 17}, {"N002G03G02\n", 2, 17}, {"N002G03\n", 3, 17},
        {"N002G18G19\n", 3, 18}, {"N002G19\n", 3, 19}, {"N002G17G19\n", 3, 17}, {"N002M08\n", 3, 17},
        /* "G017" holds G01 but no G17; a G at the very end is no code. */
        {"N002G18G017G\n", 1, 18},
    };
    // clang-format on
    valtor.state.motion_mode = 3;
    // The state is deliberately not reset between rows. A block without a code must keep the
    // earlier value, as N002M08 keeps mode 3 from N002G03 and plane 17 from the row before it, so
    // the order of the rows is part of the test.
    for (const modal_case &c : cases) {
        SCOPED_TRACE(c.block);
        call(1, c.block, "N003M09\n");
        EXPECT_EQ(valtor.state.motion_mode, c.mode);
        EXPECT_EQ(valtor.state.active_plane, c.plane);
    }
}

TEST_F(FeedLimit, FirstBlockFeedIsCutToMaxFeed)
{
    // At index 0 the block's own feed is cut as well as the next line's. A later block is not cut
    // when it is current, because its feed was already limited while it was the next line.
    EXPECT_EQ(call(0, "N001G01X1000F1500\n", "N002G01X1000F2000\n"), 0);
    EXPECT_EQ(valtor.state.modal_feed, 1200);
    EXPECT_EQ(std::string(valtor.state.current_line.buffer), "N001G01X1000F1200\n");
    EXPECT_EQ(record_text(0), "N001G01X1000F1200\n");
    EXPECT_EQ(next_buffer(), "N002G01X1000F1200\n");
}

TEST_F(FeedLimit, StoredFeedWordTakesTheOutputForm)
{
    // Coding 1 changes only the written word: feeds of 1000 and 100 come out as F0710 and F0610.
    valtor.settings.feed_coding = 1;
    EXPECT_EQ(call(1, "N002G01X1000F1000\n", "N003G01X-500\n"), 0);
    EXPECT_EQ(record_text(1), "N002G01X1000F0710\n");
    EXPECT_EQ(record_text(2), "N000F0610\n");
}

TEST_F(FeedLimit, CheckSumsAndLengths)
{
    call(1, "N002G01X1000Y-250Z5\n", "N003G01X100\n");
    call(2, "N003G01X100\n", "N004M05\n");
    // X1000 and X100 add up to 10 + 1 mm, so the sums run across calls, while the length below
    // belongs to one block.
    EXPECT_EQ(valtor.state.sum_x, 10.0f + 1.0f);
    EXPECT_EQ(valtor.state.sum_y, -2.5f);
    EXPECT_EQ(valtor.state.sum_z, 0.05f);
    // The squares are added in this order, Y and X before Z, because float rounding depends on it
    // and the length is compared exactly. Here q is about 106.2525 and the length about 10.308.
    float q = (-2.5f * -2.5f + 10.0f * 10.0f) + 0.05f * 0.05f;
    EXPECT_EQ(block_window(1)->length, (float)std::sqrt((double)q));
}

// The clamp is restored at the next move without an F word, dropped at a
// move with its own F, and survives a block without a move.
TEST_F(FeedLimit, ShortMoveClampLifecycle)
{
    call(1, "N002G01X21F500\n", "N003G01X1000F300\n");
    // Dropping the clamp clears the flag but leaves the saved feed at 500, so only feed_clamped
    // tells whether that value still applies.
    EXPECT_EQ(valtor.state.saved_feed, 500);
    EXPECT_EQ(valtor.state.feed_clamped, 0);
    EXPECT_EQ(next_buffer(), "N003G01X1000F300\n");

    SetUp();
    call(1, "N002G01X21F500\n", "N003M08\n");
    EXPECT_EQ(valtor.state.feed_clamped, 1);
    // The stop block occupies record 2, which is why the next source block goes in at index 3.
    EXPECT_EQ(record_text(2), "N000F0000\n");
    // The block without a move keeps the clamp; the move after it gets 500.
    call(3, "N003M08\n", "N004G01X1000\n");
    EXPECT_EQ(valtor.state.feed_clamped, 0);
    EXPECT_EQ(next_buffer(), "N004G01X1000F500\n");
    // The edited line is passed on as the driver would do it, showing that 500, not the clamped
    // 200, becomes modal again.
    call(4, "N004G01X1000F500\n", "N005G01X1000\n");
    EXPECT_EQ(valtor.state.modal_feed, 500);
    EXPECT_EQ(record_text(4), "N004G01X1000F500\n");
    EXPECT_EQ(block_window(4)->feed, 500);
}

TEST_F(FeedLimit, FeedOnlyLineAfterABlockWithoutMoveSetsTheFeed)
{
    // No move precedes the feed line, so the look-ahead keeps it and it becomes a block of its own
    // in the second call.
    call(1, "N002M03\n", "N003F300\n");
    call(2, "N003F300\n", "N004G01X500\n");
    EXPECT_EQ(valtor.state.modal_feed, 300);
    EXPECT_EQ(record_text(2), "N003F300\n");
    EXPECT_EQ(valtor.state.brake_state, brake_state_feed);
    // The move after it states the feed in force.
    call(3, "N004G01X500\n", "N005G01X500\n");
    // The source line has no F word; the one written here comes from the modal feed because
    // brake_state asked for it.
    EXPECT_EQ(record_text(3), "N004G01X500F300\n");
    EXPECT_EQ(block_window(3)->feed, 300);
}

TEST_F(FeedLimit, CentripetalLimitStaysInForceAfterTheArc)
{
    valtor.settings.max_feed = 2400.0f;
    call(1, "N002G01Y1000F1200\n", "N003G02X1000Y1000I500F1200\n");
    EXPECT_EQ(next_buffer(), "N003G02X1000Y1000I500F670\n");
    call(2, "N003G02X1000Y1000I500F670\n", "N004G01X1000\n");
    EXPECT_EQ(valtor.state.modal_feed, 670);
    EXPECT_EQ(block_window(2)->feed, 670);
    call(3, "N004G01X1000\n", "N005G01X1000\n");
    // Unlike the short-move clamp, this limit is not undone: the straight move after the arc stays
    // at 670 instead of returning to 1200.
    EXPECT_EQ(block_window(3)->feed, 670);
}

// A braking block after a corner makes the next move state its feed.
TEST_F(FeedLimit, MoveAfterABrakingBlockStatesItsFeed)
{
    call(1, "N002G01X1000F1000\n", "N003G01Y1000\n");
    ASSERT_EQ(valtor.state.brake_state, brake_after_corner);
    // Index 3, because the braking block N000F200 took record 2. An F word is modal, so without
    // F1000 written here the move would run on at the braking feed of 200.
    call(3, "N003G01Y1000\n", "N004G01Y1000\n");
    EXPECT_EQ(record_text(3), "N003G01Y1000F1000\n");
}

TEST_F(FeedLimit, FailedBrakingToTheStopIsReported)
{
    // Replaces the slow record 0 with a fast move of 1 mm. Stopping from 1000 mm/min at 50 mm/s²
    // takes 16.67² / 100 = 2.78 mm, and the two moves offer only 2 mm.
    set_record(0, "N001G01X100F1000\n", 1000, 1.0f);
    EXPECT_EQ(call(1, "N002G01X100F1000\n", nullptr), -1);
    EXPECT_EQ(valtor.error_count, 2);
    // The stop block is stored even though braking to it failed.
    EXPECT_EQ(valtor.state.last_index, 2);
    EXPECT_EQ(valtor.state.brake_state, brake_after_stop);
    const std::string tail = " Error 2 :  Невозможно затормозиться в 20 предыдущих кадрах. "
                             "Скорректируйте исходную программу.\n";
    std::string text = listing();
    // Must be fatal: with a shorter listing the unsigned subtraction below would wrap and substr
    // would throw.
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    EXPECT_EQ(text.substr(0, 11), " Error 1 : ");
}

// A failure of the pass right after storing skips the look-ahead: the next
// line is left as it was and brake_state keeps its value.
TEST_F(FeedLimit, FailureAfterStoringSkipsTheLookAhead)
{
    set_record(0, "N001G01X100F1000\n", 1000, 1.0f);
    valtor.state.brake_state = brake_state_feed;
    valtor.state.modal_feed = 1000;
    // F0 asks for a stop from 1000 within the 1 mm of record 0, so the pass fails at once. The
    // next line's F2000 exceeds max_feed and would read F1200 had the look-ahead run.
    EXPECT_EQ(call(1, "N002F0\n", "N003G01X100F2000\n"), -1);
    EXPECT_EQ(next_buffer(), "N003G01X100F2000\n");
    EXPECT_EQ(valtor.state.brake_state, brake_state_feed);
    EXPECT_EQ(valtor.error_count, 2);
}

TEST_F(FeedLimit, OverlongEditIsACountedErrorAndNotMade)
{
    // Setting brake_state_feed makes the block state its feed. F1000 adds five characters to the
    // 98, giving 103, which is over the limit of 99.
    std::string block = "N003G01X1000" + std::string(85, 'A') + "\n"; // 98 characters
    valtor.state.modal_feed = 1000;
    valtor.state.brake_state = brake_state_feed;
    // The refused edit is counted and listed, yet the call still returns 0 and processing can go
    // on.
    EXPECT_EQ(call(1, block.c_str(), "N004G01X1000\n"), 0);
    EXPECT_EQ(record_text(1), block);
    EXPECT_EQ(valtor.error_count, 1);
    EXPECT_EQ(listing(), " Error 1 : \n Кадр " + block +
                             " длиннее 99 символов после изменения - изменение не выполнено."
                             " Скорректируйте исходную программу.\n");
}

// An existing F word is replaced in place and a missing one is added: at the end of the block, or
// ahead of the L word when there is one. The feed field holds the plain number in either coding,
// as 400 does beside F0640.
TEST_F(FeedLimit, SetBlockFeedWritesFeedAndWord)
{
    struct set_case {
        int coding;
        const char *text;
        int32_t feed;
        const char *result;
    };
    const std::vector<set_case> cases = {
        {0, "N002G01X100F1000\n", 400, "N002G01X100F400\n"},
        {1, "N002G01X100F0710\n", 400, "N002G01X100F0640\n"},
        {1, "N002G01X100\n", 0, "N002G01X100F0000\n"},
        {0, "N002G01X100 L01\n", 250, "N002G01X100 F250L01\n"},
    };
    for (const set_case &c : cases) {
        SCOPED_TRACE(c.text);
        valtor.settings.feed_coding = c.coding;
        // Starts from a feed of 1000, which no row expects, so a call that left the field alone
        // would be noticed.
        set_record(1, c.text, 1000, 1.0f);
        set_block_feed(1, c.feed);
        EXPECT_EQ(block_window(1)->feed, c.feed);
        EXPECT_EQ(record_text(1), c.result);
    }
}

TEST_F(FeedLimit, TruncateFeedSaturates)
{
    EXPECT_EQ(truncate_feed(670.82f), 670);
    // Truncation goes toward zero, so -1.5 gives -1 and not -2.
    EXPECT_EQ(truncate_feed(-1.5f), -1);
    // Converting a float outside the 32-bit range, or a NaN, to an integer is undefined in C++, so
    // these inputs need defined results: the nearest limit, or 0 for NaN.
    EXPECT_EQ(truncate_feed(3e10f), INT32_MAX);
    EXPECT_EQ(truncate_feed(-3e10f), INT32_MIN);
    EXPECT_EQ(truncate_feed(std::nanf("")), 0);
}

} // namespace
