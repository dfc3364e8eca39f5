/* The plots of the HTML report: the colour classes of the feed and the
 * points of a line's move.
 *
 * The source program writes increments, so the path starts at (0, 0, 0),
 * the program's start point.  Arcs are traced from their centre offsets with
 * the sign rule of the corner feed (arc_tangent): exact for an arc within
 * one quadrant, the form every arc of a post's program has.  An arc whose
 * offsets do not fit its move (start and end radius differ) is drawn as its
 * chord. */
#ifndef H33_REPORT_PLOT_H
#define H33_REPORT_PLOT_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "conversion_record.h"

/* Colour classes of the written feed: class k holds the feeds from
 * k * step (inclusive) to (k + 1) * step; the last class also holds
 * feed_class_count * step and above. */
constexpr int feed_class_count = 8;
struct feed_scale {
    double step; /* mm/min */
};
/* A scale whose classes cover 0 to highest_feed in round steps. */
feed_scale make_feed_scale(int32_t highest_feed);
int feed_class_of(const feed_scale *scale, int32_t feed);

/* The points of `line` after its start point `start` (mm), its end point
 * last: one for a straight move, several along an arc.  Appends x, y, z
 * triples to `points`. */
void line_path_points(const report_line &line, const float start[3], std::vector<float> *points);

#endif
