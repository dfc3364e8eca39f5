/* Junction geometry: the highest feed through the corner between two moves.
 *
 * The direction at the end of the current move and at the start of the next
 * one give the cosine of the change of direction; the corner feed grows from
 * reverse_feed_limit (a full reversal) as the corner opens.  Arcs contribute
 * their tangent at the junction. */
#include <cmath>

#include "block_words.h"
#include "corner_feed.h"
#include "feed_arithmetic.h"
#include "valtor.h"

/* The source writes centre offsets as magnitudes; the signs follow from the
 * quadrant of the move and the sense of rotation, which gives the true
 * tangent for an arc that stays within one quadrant. */
void arc_tangent(float offset_first, float offset_second, float *first, float *second, int mode)
{
    float chord_first = *first;
    float chord_second = *second;
    float radius_first = std::fabs(offset_first);
    float radius_second = std::fabs(offset_second);
    if (mode == arc_tangent_at_end) {
        /* The start point seen from the centre ... */
        if (chord_second > 0.0f) {
            radius_first = -radius_first;
            if (chord_first < 0.0f)
                radius_second = -radius_second;
        } else if (chord_first <= 0.0f) {
            radius_second = -radius_second;
        }
        if (valtor.state.motion_mode == motion_arc_ccw) {
            radius_first = -radius_first;
            radius_second = -radius_second;
        }
        /* ... and, moved by the chord, the end point. */
        radius_first = radius_first + chord_first;
        radius_second = radius_second + chord_second;
    }
    *first = sign_of(chord_first) * std::fabs(radius_second);
    *second = sign_of(chord_second) * std::fabs(radius_first);
}

/* Indices of the plane's two in-plane components in {x, y, z}. */
static void plane_axes(int plane, int *first, int *second)
{
    switch (plane) {
    case plane_zx:
        *first = 0;
        *second = 2;
        break;
    case plane_yz:
        *first = 1;
        *second = 2;
        break;
    default:
        *first = 0;
        *second = 1;
        break;
    }
}

static float vector_length(const float v[3])
{
    return (float)std::sqrt((double)squared_length(v));
}

/* The cosine as the control prints it: three decimals, read back. */
static float printed_cosine(float cosine)
{
    return rounded_to_thousandths(cosine);
}

int corner_feed(const float move[3], const float offsets[3], int is_arc, const float next_move[3],
                const float next_offsets[3], int next_is_arc, float *corner)
{
    float current[3] = {move[0], move[1], move[2]};
    float next[3] = {next_move[0], next_move[1], next_move[2]};
    int first, second;
    plane_axes(valtor.state.active_plane, &first, &second);

    if (is_arc)
        arc_tangent(offsets[first], offsets[second], &current[first], &current[second],
                    arc_tangent_at_end);
    if (next_is_arc)
        arc_tangent(next_offsets[first], next_offsets[second], &next[first], &next[second],
                    arc_tangent_at_start);

    float current_length = vector_length(current);
    float next_length = vector_length(next);
    float cosine = 0.0f;
    if (current_length != 0.0f && next_length != 0.0f)
        cosine = dot_product(next, current) / (next_length * current_length);
    cosine = printed_cosine(cosine);
    if (cosine == 1.0f)
        return 0;

    float limit = valtor.settings.reverse_feed_limit;
    if (limit != 0.0f)
        *corner = (float)(2.0 * (double)limit / (1.0 - (double)cosine));
    else if (cosine == -1.0f)
        *corner = 0.0f;
    else
        *corner = (float)(2.0 / (1.0 - (double)cosine));
    return 1;
}
