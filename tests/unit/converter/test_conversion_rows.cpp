// Whole conversions worked out by hand, each row with the settings it runs
// with (the derivations are in tests/data/convert_derivations.md): the
// look-ahead past a feed-only line, the centripetal limit's rounding, a
// short arc against a braking distance other than 1 mm, the window across
// its flushes, and the window store wrapping round.
#include "conversion_driver.h"
#include "test_conversion_support.h"

#include <string>
#include <vector>

namespace {

struct row_settings {
    float reverse_feed_limit, max_feed, acceleration, centripetal_acceleration, arc_brake_distance;
    int32_t feed_coding, five_digit_numbering;
};

// The post's defaults, but plain feeds and a braking distance of 1 mm.
constexpr row_settings plain = {100, 1200, 50, 5, 1, 0, 0};

struct conversion_row {
    const char *name;
    row_settings settings;
    std::string source;
    std::string output;
};

class ConversionRows : public ConversionTest {};

// The line "%", then N1..N<count>, each followed by `block` and, with
// `own_text`, a comment of its own "(B<i>)"; as the source writes the
// numbers, or renumbered 001, 002, ...
std::string numbered(int count, const std::string &block, bool own_text, bool renumbered)
{
    std::string text = "%\n";
    for (int i = 1; i <= count; i++) {
        char number[16];
        snprintf(number, sizeof number, renumbered ? "%03d" : "%d", i);
        text += "N" + std::string(number) + block;
        if (own_text)
            text += "(B" + std::to_string(i) + ")";
        text += "\n";
    }
    return text;
}

TEST_F(ConversionRows, ConvertAsDerivedByHand)
{
    const std::vector<conversion_row> rows = {
        {"a feed-only line with a G word after a move loses its F and gets the stop block", plain,
         "%\nN1G01X1000F800\nN2G04F300\nN3M30\n",
         "%\nN001G01X1000F800\nN002F0000\nN003G04\nN004M30\n"},
        {"the same with feed codes",
         {100, 1200, 50, 5, 1, 1, 0},
         "%\nN1G01X1000F800\nN2G04F300\nN3M30\n",
         "%\nN001G01X1000F0680\nN002F0000\nN003G04\nN004M30\n"},
        {"a feed-only line with an L word after a move", plain,
         "%\nN1G01X1000F800\nN2L05F300\nN3M30\n",
         "%\nN001G01X1000F800\nN002F0000\nN003L05\nN004M30\n"},
        {"the centripetal limit 1181.99976 prints as 1182.000",
         {100, 2400, 2400, 2, 1, 0, 0},
         "%\nN1G01Y1000F2000\nN2G02X1000Y1000I1393F2000\nN3M30\n",
         "%\nN001G01Y1000F2000\nN002G02X1000Y1000I1393F1182\nN003F0000\nN004M30\n"},
        {"an arc of chord 1.41 is short against a distance of 2: it takes the next feed",
         {100, 1200, 50, 1200, 2, 0, 0},
         "%\nN1G01X1000F1000\nN2G02X100Y-100J100\nN3G01Y-1000F400\nN4M30\n",
         "%\nN001G01X1000F1000\nN002G02X100Y-100J100F400\nN003G01Y-1000F400\nN004F0000\nN005M30\n"},
        {"the short arc before a corner takes the corner feed itself, no braking block",
         {100, 1200, 50, 1200, 2, 0, 0},
         "%\nN1G01X1000F1000\nN2G02X100Y-100J100\nN3G01X1000F1000\nN4M30\n",
         "%\nN001G01X1000F1000\nN002G02X100Y-100J100F200\nN003G01X1000F1000\nN004F0000\nN005M30\n"},
        {"the backward pass takes the short arc's feed whole",
         {100, 1200, 50, 1200, 2, 0, 0},
         "%\nN1G01X1000F1000\nN2G02X100Y-100J100\nN3G01Y-50F1000\nN4G01Y-1000F100\nN5M30\n",
         "%\nN001G01X1000F1000\nN002G02X100Y-100J100F435\nN003G01Y-50F435\nN004G01Y-1000F100\n"
         "N005F0000\nN006M30\n"},
        {"the same arc against a distance of 1 is braked",
         {100, 1200, 50, 1200, 1, 0, 0},
         "%\nN1G01X1000F1000\nN2G02X100Y-100J100\nN3G01Y-1000F400\nN4M30\n",
         "%\nN001G01X1000F1000\nN002G02X100Y-100J100F817\nN003G01Y-1000F400\nN004F0000\nN005M30\n"},
        // A right angle's corner feed is 2R / (1 - cos 90°) = 2R.  With R 500
        // it is 1000, the feed of both moves: they are not faster than the
        // corner, so no braking block.  The 0.2 mm move Y20 is a short move,
        // held to 2R = 1000 as well, and the corner after it is the same.
        {"a corner entered at exactly its corner feed gets no braking block",
         {500, 1200, 50, 5, 1, 0, 0},
         "%\nN1G01X1000F1000\nN2Y20\nN3X1000\nN4M30\n",
         "%\nN001G01X1000F1000\nN002Y20\nN003X1000\nN004F0000\nN005M30\n"},
        // With R 499 the corner feed 998 is below 1000: the braking block
        // N000F998; the short move runs at 2R = 998 and the move after it
        // gets its 1000 back; the second corner (998 into 1000, corner
        // 998) is not faster than the corner on the side it is entered.
        {"a corner entered above its corner feed gets the braking block",
         {499, 1200, 50, 5, 1, 0, 0},
         "%\nN1G01X1000F1000\nN2Y20\nN3X1000\nN4M30\n",
         "%\nN001G01X1000F1000\nN002F998\nN003Y20F998\nN004X1000F1000\nN005F0000\nN006M30\n"},
        {"the window keeps slot 18 across a flush", plain,
         numbered(17, "M08", false, false) + "N18F300\nN19G04\n",
         numbered(17, "M08", false, true) + "N018F300\nN019G04\n"},
        {"300 distinct blocks pass the 256-record store whole", plain,
         numbered(300, "M08", true, false), numbered(300, "M08", true, true)},
    };
    for (const conversion_row &row : rows) {
        SCOPED_TRACE(row.name);
        conversion_settings &s = valtor.settings;
        s.reverse_feed_limit = row.settings.reverse_feed_limit;
        s.max_feed = row.settings.max_feed;
        s.acceleration = row.settings.acceleration;
        s.centripetal_acceleration = row.settings.centripetal_acceleration;
        s.arc_brake_distance = row.settings.arc_brake_distance;
        s.feed_coding = row.settings.feed_coding;
        s.five_digit_numbering = row.settings.five_digit_numbering;
        std::string output;
        EXPECT_EQ(convert(row.source, &output), convert_done);
        EXPECT_EQ(output, row.output);
        EXPECT_EQ(valtor.error_count, 0);
    }
}

} // namespace
