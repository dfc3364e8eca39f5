/* The plots of the HTML report as data: the tool path of the output
 * program traced from its moves, each view of it reduced to what a screen
 * shows, and the feeds along the path.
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

/* The end point of every line (mm) and the path length up to its end (mm,
 * the sum of the converter's move lengths); bounds of the whole path. */
struct path_trace {
    std::vector<float> x, y, z, s;
    float low[3], high[3]; /* mm, the box of every point (arcs included) */
    int moves_in_space;    /* 1: some move changes Z together with X or Y */
};
void trace_tool_path(const std::vector<report_line> &lines, path_trace *trace);

/* The points of line `index` after its start point, its end point last:
 * one for a straight move, several along an arc.  Appends x, y, z triples
 * to `points`. */
void line_path_points(const std::vector<report_line> &lines, const path_trace *trace, size_t index,
                      std::vector<float> *points);

/* One view of the path (axis indices 0, 1, 2 for X, Y, Z) as polylines of
 * one feed class each.  Points closer than `tolerance` (mm) to the last
 * one kept are dropped; the tolerance starts at 1/2000 of the view's extent
 * and doubles until at most point_budget points remain.  A dropped stretch
 * takes the class that covered most of its length. */
struct view_polyline {
    int feed_class;
    std::vector<float> points; /* mm: h0 v0 h1 v1 ... */
};
struct view_drawing {
    std::vector<view_polyline> polylines;
    double tolerance; /* mm */
    size_t point_count;
};
void draw_path_view(const std::vector<report_line> &lines, const path_trace *trace,
                    const feed_scale *scale, int horizontal_axis, int vertical_axis,
                    size_t point_budget, view_drawing *drawing);

/* A feed along the path.  While its step line needs at most point_budget
 * vertices it is kept whole: (path length mm, feed mm/min) vertices, a
 * vertical step where the feed changes.  Otherwise the path is cut into
 * point_budget / 4 equal stretches, and each keeps the lowest and highest
 * feed on it (so no dip or peak is lost at screen resolution) and the mean
 * over its length.  Header lines have no feed. */
struct feed_profile {
    int exact;                          /* 1: the whole step line in s and feed */
    std::vector<float> s, feed;         /* exact: the vertices */
    double stretch;                     /* reduced: the length of each stretch, mm */
    std::vector<float> low, high, mean; /* reduced: per stretch, mm/min */
};
enum class profiled_feed { written, programmed };
/* The exact step line of lines first to last (indices, inclusive): a
 * vertex (path length mm, feed mm/min) where the feed changes. */
void feed_steps(const std::vector<report_line> &lines, const path_trace *trace, profiled_feed which,
                size_t first, size_t last, std::vector<float> *s, std::vector<float> *feed);
void profile_feed(const std::vector<report_line> &lines, const path_trace *trace,
                  profiled_feed which, size_t point_budget, feed_profile *profile);

#endif
