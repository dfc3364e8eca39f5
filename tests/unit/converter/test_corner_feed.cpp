// corner_feed and arc_tangent: corner feeds by angle, straight junctions,
// arc tangents in each sense of rotation, and a zero reversal feed.
#include "corner_feed.h"
#include "feed_arithmetic.h"
#include "test_core_support.h"

#include <vector>

namespace {

// Tests the feed allowed at the corner between two moves, the tangents of arcs, and the float sums
// of squares and products. The expected corner feeds are worked out by hand as 2R / (1 - c), with
// R the reversal limit above zero and c the cosine between the two directions, rounded to three
// decimals. corner_feed and arc_tangent also depend on the global valtor, so the tests load its
// settings and state before each call. Results are compared bit for bit.
struct junction_case {
    const char *name;
    // Zero is a case of its own: the right angle then expects 2, not the 0 that 2R would give.
    float limit; // reverse_feed_limit
    int plane;
    int motion_mode;
    // By axis: X, Y, Z and I, J, K. The plane picks the pair that counts, so in G17 a K of 7
    // changes nothing.
    float move[3], offsets[3];
    int is_arc;
    float next[3], next_offsets[3];
    int next_is_arc;
    int corner; // 1: a corner feed, 0: straight
    float feed; // the corner feed when corner is 1
};

// The base fixture resets valtor but sets no reversal limit, so a test has to set its own.
class CornerFeed : public ConverterCore {};

TEST_F(CornerFeed, CornerFeedsByJunction)
{
    // Makes (-5, s3) and (5, s3) 10 long, so their cosines with (10, 0) are -0.5 and 0.5: 200 /
    // 1.5 and 200 / 0.5 = 400.
    const float s3 = 8.6602540f; // 10 * sin 60
    // clang-format off
    const std::vector<junction_case> cases = {
        {"full reversal gives R", 100, 17, 1, {10, 0, 0}, {}, 0, {-10, 0, 0}, {}, 0, 1, 100.0f},
        {"120 degrees", 100, 17, 1, {10, 0, 0}, {}, 0, {-5, s3, 0}, {}, 0, 1, (float)(200.0 / 1.5)},
        {"right angle gives 2R", 100, 17, 1, {10, 0, 0}, {}, 0, {0, 10, 0}, {}, 0, 1, 200.0f},
        {"60 degrees", 100, 17, 1, {10, 0, 0}, {}, 0, {5, s3, 0}, {}, 0, 1, 400.0f},
        {"same direction is straight", 100, 17, 1, {10, 0, 0}, {}, 0, {3, 0, 0}, {}, 0, 0, 0.0f},
        {"below 1.8 degrees prints as 1.000", 100, 17, 1, {10, 0, 0}, {}, 0, {10, 0.25f, 0}, {}, 0, 0, 0.0f},
        {"zero current move gives 2R", 100, 17, 1, {0, 0, 0}, {}, 0, {10, 0, 0}, {}, 0, 1, 200.0f},
        {"zero next move gives 2R", 100, 17, 1, {0, 0, 5}, {}, 0, {0, 0, 0}, {}, 0, 1, 200.0f},
        {"the cosine is rounded to three decimals first", 100, 17, 1, {10, 0, 0}, {}, 0, {10, 1, 0}, {}, 0, 1,
         (float)(200.0 / (1.0 - (double)0.995f))},
        {"G02 end tangent (0,-10) then Y-5 is straight", 100, 17, 2, {10, -10, 0}, {0, 10, 0}, 1, {0, -5, 0}, {}, 0, 0, 0.0f},
        {"G02 end tangent (0,-10) then X5 is a right angle", 100, 17, 2, {10, -10, 0}, {0, 10, 0}, 1, {5, 0, 0}, {}, 0, 1, 200.0f},
        {"G03 end tangent (0,-10) then Y-5 is straight", 100, 17, 3, {-10, -10, 0}, {0, 10, 0}, 1, {0, -5, 0}, {}, 0, 0, 0.0f},
        {"next G02 starts with (10,0): X5 before it is straight", 100, 17, 1, {5, 0, 0}, {}, 0, {10, -10, 0}, {0, 10, 0}, 1, 0, 0.0f},
        {"G18 takes X and Z with I and K", 100, 18, 2, {10, 0, -10}, {0, 0, 10}, 1, {0, 0, -5}, {}, 0, 0, 0.0f},
        {"G19 takes Y and Z with J and K", 100, 19, 2, {0, 10, -10}, {0, 0, 10}, 1, {0, 5, 0}, {}, 0, 1, 200.0f},
        {"offsets outside the plane are ignored", 100, 17, 2, {10, -10, 0}, {0, 10, 7}, 1, {0, -5, 0}, {}, 0, 0, 0.0f},
        /* c = -100 / (10 * sqrt(100.2025)) = -0.99899 prints as -0.999; 200 / 1.999 in double
         * is 100.0500250..., the float 100.050026 (the quotient in float: 100.050018). */
        {"the corner feed is formed in double", 100, 17, 1, {10, 0, 0}, {}, 0, {-10, 0.45f, 0}, {}, 0, 1,
         100.050026f},
        {"R 0: a full reversal gives 0", 0, 17, 1, {10, 0, 0}, {}, 0, {-10, 0, 0}, {}, 0, 1, 0.0f},
        {"R 0: a right angle gives 2", 0, 17, 1, {10, 0, 0}, {}, 0, {0, 10, 0}, {}, 0, 1, 2.0f},
    };
    // clang-format on
    for (const junction_case &c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp runs once per test, not per row; a value left unset here would carry over from the
        // row before.
        valtor.settings.reverse_feed_limit = c.limit;
        valtor.state.active_plane = c.plane;
        valtor.state.motion_mode = c.motion_mode;
        // No row expects -1, so a corner reported without its feed being stored fails below.
        float corner = -1.0f;
        ASSERT_EQ(corner_feed(c.move, c.offsets, c.is_arc, c.next, c.next_offsets, c.next_is_arc,
                              &corner),
                  c.corner);
        if (c.corner) {
            // A tolerant comparison would accept 100.050018 for 100.050026 and miss a quotient
            // formed in float.
            EXPECT_EQ(corner, c.feed); // bit-exact
        }
    }
}

TEST_F(CornerFeed, LeavesItsArgumentsUnchanged)
{
    valtor.settings.reverse_feed_limit = 100;
    valtor.state.motion_mode = 2;
    const float move[3] = {10, -10, 0}, offsets[3] = {0, 10, 0};
    float next[3] = {10, -10, 0}, next_offsets[3] = {0, 10, 0};
    float corner;
    // arc_tangent overwrites the chord it is given; applied directly to next, it would turn (10,
    // -10) into (10, 0), which the check of next[1] catches.
    corner_feed(move, offsets, 1, next, next_offsets, 1, &corner);
    EXPECT_EQ(next[0], 10.0f);
    EXPECT_EQ(next[1], -10.0f);
}

struct tangent_case {
    const char *name;
    int motion_mode, mode;
    float a, b, p, q;
    float tangent_p, tangent_q;
};

TEST_F(CornerFeed, ArcTangentSignsFollowTheMoveAndTheRotation)
{
    // Worked example, G02 end with (A, B) = (3, 4) and chord (1, 2): the signs give (-3, 4),
    // adding the chord gives (-2, 6), and the quarter turn (y, -x) gives (6, 2). G03 turns the
    // other way, (-y, x). A start tangent skips the chord.
    const std::vector<tangent_case> cases = {
        {"G02 from the top to the right side, end", 2, 2, 0, 10, 10, -10, 0, -10},
        {"G03 from the top to the left side, end", 3, 2, 0, 10, -10, -10, 0, -10},
        {"G02 start takes the perpendicular of (A, B)", 2, 1, 0, 10, 10, -10, 10, 0},
        {"offsets count as magnitudes", 2, 1, 0, -10, 10, -10, 10, 0},
        {"a mode other than 2 acts as 1", 3, 7, 3, 4, -5, 5, -4, 3},
        {"quadrant e>0 d<0: (-A,-B) moved by the chord", 2, 2, 3, 4, -1, 2, -2, 4},
        {"quadrant e>0 d>=0: (-A,+B)", 2, 2, 3, 4, 1, 2, 6, 2},
        {"quadrant e<=0 d>0: (+A,+B)", 2, 2, 3, 4, 1, -2, 2, -4},
        {"quadrant e<=0 d<=0: (+A,-B)", 2, 2, 3, 4, -1, -2, -6, -2},
        {"G03 flips both signs before the chord", 3, 2, 3, 4, 1, -2, 6, -2},
    };
    for (const tangent_case &c : cases) {
        SCOPED_TRACE(c.name);
        valtor.state.motion_mode = c.motion_mode;
        // The chord goes in and the tangent comes out through the same two variables, so the const
        // row is copied.
        float p = c.p, q = c.q;
        arc_tangent(c.a, c.b, &p, &q, c.mode);
        EXPECT_EQ(p, c.tangent_p);
        EXPECT_EQ(q, c.tangent_q);
    }
}

/* The order of the sums is fixed: with one component 1 and two of 2^-12
 * (squares of 2^-24, half an ulp of 1 each), (y² + x²) + z² rounds each
 * half ulp away, and only the sum that adds x² and z² first keeps them. */
TEST(SquaredLength, SumsYThenXThenZ)
{
    const float small = 1.0f / 4096.0f;
    const float one_ulp_up = 1.0f + 1.0f / 8388608.0f;
    struct order_case {
        float v[3];
        float squared;
    };
    // The 1 stands in a different place in each row, so the row that gains an ulp shows which two
    // squares were added first. Sums held in wider precision would keep the half ulps and fail the
    // first two rows.
    const order_case cases[] = {
        {{small, 1.0f, small}, 1.0f},
        {{1.0f, small, small}, 1.0f},
        {{small, small, 1.0f}, one_ulp_up},
    };
    for (const order_case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.v[0] << ", " << c.v[1] << ", " << c.v[2]);
        EXPECT_EQ(squared_length(c.v), c.squared);
        EXPECT_EQ(dot_product(c.v, c.v), c.squared);
    }
    // The sum is 14 + 33 + 65 = 112, exact in float; pairing the components any other way gives
    // less.
    const float a[3] = {2.0f, 3.0f, 5.0f}, b[3] = {7.0f, 11.0f, 13.0f};
    EXPECT_EQ(dot_product(a, b), 2.0f * 7.0f + 3.0f * 11.0f + 5.0f * 13.0f);
}

} // namespace
