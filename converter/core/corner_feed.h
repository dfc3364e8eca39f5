/* The feed a junction of two moves allows. */
#ifndef H33_CORNER_FEED_H
#define H33_CORNER_FEED_H

/* Moves and offsets are {x, y, z} and {i, j, k} in mm.  Returns 1 and the
 * corner feed in *corner when the junction needs braking, 0 when it is
 * straight. */
int corner_feed(const float move[3], const float offsets[3], int is_arc, const float next_move[3],
                const float next_offsets[3], int next_is_arc, float *corner);
/* The direction of an arc at one of its ends, in the plane's two axes.
 * In: offset_first, offset_second, the centre offsets (their magnitudes
 * count); *first, *second, the arc's chord in mm.  Out: *first, *second,
 * the tangent (not of unit length).  arc_tangent_at_start gives the
 * tangent where the arc begins (an arc that follows a junction);
 * arc_tangent_at_end the tangent where it ends (an arc that leads into
 * one), with valtor.state.motion_mode's sense of rotation. */
constexpr int arc_tangent_at_start = 1;
constexpr int arc_tangent_at_end = 2;
void arc_tangent(float offset_first, float offset_second, float *first, float *second, int mode);

#endif
