/* The plots of the HTML report as data (report_plot.h): the traced tool
 * path, its views reduced to screen resolution and the feed profiles. */
#include "report_plot.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double pi = 3.14159265358979323846;
/* An arc is drawn in steps of at most 5 degrees. */
constexpr double arc_step = pi / 36.0;
/* The first tolerance of a view: 1/2000 of its extent, half a pixel of a
 * view 1000 pixels wide. */
constexpr double first_tolerance_share = 1.0 / 2000.0;

/* The two in-plane axes of a plane and the offsets that go with them. */
struct plane_axes {
    int a, b, third;
};
plane_axes axes_of_plane(int plane)
{
    if (plane == 18)
        return {0, 2, 1};
    if (plane == 19)
        return {1, 2, 0};
    return {0, 1, 2};
}

/* A step of 1, 1.5, 2, 2.5, 3, 4, 5, 6, 7.5 or 8 times a power of ten, the
 * smallest of them not below `raw`. */
double round_step(double raw)
{
    static const double mantissas[] = {1, 1.5, 2, 2.5, 3, 4, 5, 6, 7.5, 8, 10};
    double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : mantissas)
        if (m * power >= raw * (1.0 - 1e-12))
            return m * power;
    return 10.0 * power;
}

/* The distance (mm) of two points as the view of axes h and v shows it. */
double planar_distance(const float *p, const float *q, int h, int v)
{
    double dh = (double)p[h] - (double)q[h], dv = (double)p[v] - (double)q[v];
    return std::sqrt(dh * dh + dv * dv);
}

} // namespace

feed_scale make_feed_scale(int32_t highest_feed)
{
    double top = highest_feed > 0 ? (double)highest_feed : 1.0;
    return feed_scale{round_step(top / feed_class_count)};
}

int feed_class_of(const feed_scale *scale, int32_t feed)
{
    if (feed <= 0)
        return 0;
    int k = (int)std::floor((double)feed / scale->step);
    return std::min(k, feed_class_count - 1);
}

void line_path_points(const std::vector<report_line> &lines, const path_trace *trace, size_t index,
                      std::vector<float> *points)
{
    const report_line &line = lines[index];
    float start[3] = {0.0f, 0.0f, 0.0f};
    if (index > 0) {
        start[0] = trace->x[index - 1];
        start[1] = trace->y[index - 1];
        start[2] = trace->z[index - 1];
    }
    float end[3] = {start[0] + line.move_mm[0], start[1] + line.move_mm[1],
                    start[2] + line.move_mm[2]};
    if (line.is_arc) {
        /* Phase 1: the start point seen from the centre, by the quadrant
         * of the move and the sense of rotation (as arc_tangent's mode 2). */
        plane_axes ax = axes_of_plane(line.plane);
        double d = line.move_mm[ax.a], e = line.move_mm[ax.b];
        double big_a = std::fabs(line.offsets_mm[ax.a]), big_b = std::fabs(line.offsets_mm[ax.b]);
        double f, g;
        if (e > 0)
            f = -big_a, g = d < 0 ? -big_b : big_b;
        else
            f = big_a, g = d > 0 ? big_b : -big_b;
        if (line.motion == 3)
            f = -f, g = -g;
        /* Phase 2: the short way round the centre from start to end, when
         * the offsets fit the move. */
        double r0 = std::hypot(f, g), r1 = std::hypot(f + d, g + e);
        bool fits = r0 > 0 && std::fabs(r1 - r0) <= 0.05 * std::max(r0, r1) + 0.01;
        if (fits) {
            double a0 = std::atan2(g, f), sweep = std::atan2(g + e, f + d) - a0;
            if (sweep > pi)
                sweep -= 2 * pi;
            else if (sweep <= -pi)
                sweep += 2 * pi;
            int steps = std::max(1, (int)std::ceil(std::fabs(sweep) / arc_step));
            double ca = start[ax.a] - f, cb = start[ax.b] - g;
            for (int k = 1; k < steps; k++) {
                double t = (double)k / steps, angle = a0 + sweep * t, r = r0 + (r1 - r0) * t;
                float p[3];
                p[ax.a] = (float)(ca + r * std::cos(angle));
                p[ax.b] = (float)(cb + r * std::sin(angle));
                p[ax.third] = (float)(start[ax.third] + line.move_mm[ax.third] * t);
                points->insert(points->end(), p, p + 3);
            }
        }
    }
    points->insert(points->end(), end, end + 3);
}

void trace_tool_path(const std::vector<report_line> &lines, path_trace *trace)
{
    size_t n = lines.size();
    trace->x.assign(n, 0.0f);
    trace->y.assign(n, 0.0f);
    trace->z.assign(n, 0.0f);
    trace->s.assign(n, 0.0f);
    trace->moves_in_space = 0;
    for (int k = 0; k < 3; k++)
        trace->low[k] = trace->high[k] = 0.0f;
    float at[3] = {0.0f, 0.0f, 0.0f};
    double s = 0.0;
    std::vector<float> points;
    for (size_t i = 0; i < n; i++) {
        const report_line &line = lines[i];
        if (line.move_mm[2] != 0.0f && (line.move_mm[0] != 0.0f || line.move_mm[1] != 0.0f))
            trace->moves_in_space = 1;
        if (line.is_arc) {
            points.clear();
            line_path_points(lines, trace, i, &points);
            for (size_t p = 0; p + 2 < points.size(); p += 3)
                for (int k = 0; k < 3; k++) {
                    trace->low[k] = std::min(trace->low[k], points[p + k]);
                    trace->high[k] = std::max(trace->high[k], points[p + k]);
                }
        }
        for (int k = 0; k < 3; k++) {
            at[k] += line.move_mm[k];
            trace->low[k] = std::min(trace->low[k], at[k]);
            trace->high[k] = std::max(trace->high[k], at[k]);
        }
        s += line.length_mm;
        trace->x[i] = at[0];
        trace->y[i] = at[1];
        trace->z[i] = at[2];
        trace->s[i] = (float)s;
    }
}

namespace {

/* Adds the segment from the last point kept to `point` in feed class
 * `feed_class` to the drawing. */
void add_segment(view_drawing *drawing, const float *kept, const float *point, int h, int v,
                 int feed_class)
{
    std::vector<view_polyline> &lines = drawing->polylines;
    if (lines.empty() || lines.back().feed_class != feed_class) {
        lines.push_back(view_polyline{feed_class, {kept[h], kept[v]}});
        drawing->point_count++;
    }
    lines.back().points.push_back(point[h]);
    lines.back().points.push_back(point[v]);
    drawing->point_count++;
}

/* One drawing of the view at one tolerance. */
void draw_at_tolerance(const std::vector<report_line> &lines, const path_trace *trace,
                       const feed_scale *scale, int h, int v, double tolerance,
                       view_drawing *drawing)
{
    drawing->polylines.clear();
    drawing->point_count = 0;
    drawing->tolerance = tolerance;
    float kept[3] = {0.0f, 0.0f, 0.0f}, last[3] = {0.0f, 0.0f, 0.0f};
    double covered[feed_class_count] = {};
    bool pending = false;
    std::vector<float> points;
    for (size_t i = 0; i < lines.size(); i++) {
        const report_line &line = lines[i];
        if (line.move_mm[0] == 0.0f && line.move_mm[1] == 0.0f && line.move_mm[2] == 0.0f)
            continue;
        int feed_class = feed_class_of(scale, line.feed);
        points.clear();
        line_path_points(lines, trace, i, &points);
        for (size_t p = 0; p + 2 < points.size(); p += 3) {
            const float *point = &points[p];
            covered[feed_class] += planar_distance(last, point, h, v);
            std::copy(point, point + 3, last);
            pending = true;
            if (planar_distance(kept, point, h, v) < tolerance)
                continue;
            int most = (int)(std::max_element(covered, covered + feed_class_count) - covered);
            add_segment(drawing, kept, point, h, v, most);
            std::copy(point, point + 3, kept);
            std::fill(covered, covered + feed_class_count, 0.0);
            pending = false;
        }
    }
    if (pending) {
        int most = (int)(std::max_element(covered, covered + feed_class_count) - covered);
        add_segment(drawing, kept, last, h, v, most);
    }
}

} // namespace

void draw_path_view(const std::vector<report_line> &lines, const path_trace *trace,
                    const feed_scale *scale, int horizontal_axis, int vertical_axis,
                    size_t point_budget, view_drawing *drawing)
{
    int h = horizontal_axis, v = vertical_axis;
    double extent =
        std::max((double)trace->high[h] - trace->low[h], (double)trace->high[v] - trace->low[v]);
    if (!(extent > 0.0))
        extent = 1.0;
    double tolerance = extent * first_tolerance_share;
    for (;;) {
        draw_at_tolerance(lines, trace, scale, h, v, tolerance, drawing);
        if (drawing->point_count <= point_budget || tolerance > extent)
            return;
        tolerance *= 2.0;
    }
}

void feed_steps(const std::vector<report_line> &lines, const path_trace *trace, profiled_feed which,
                size_t first, size_t last, std::vector<float> *s, std::vector<float> *feed)
{
    s->clear();
    feed->clear();
    bool started = false;
    float current = 0.0f, at = 0.0f;
    for (size_t i = first; i <= last && i < lines.size(); i++) {
        if (lines[i].kind == line_header)
            continue;
        int32_t value = which == profiled_feed::written ? lines[i].feed : lines[i].programmed_feed;
        float start = i > 0 ? trace->s[i - 1] : 0.0f;
        if (!started || (float)value != current) {
            if (started) {
                s->push_back(start);
                feed->push_back(current);
            }
            s->push_back(start);
            feed->push_back((float)value);
            current = (float)value;
            started = true;
        }
        at = trace->s[i];
    }
    if (started) {
        s->push_back(at);
        feed->push_back(current);
    }
}

void profile_feed(const std::vector<report_line> &lines, const path_trace *trace,
                  profiled_feed which, size_t point_budget, feed_profile *profile)
{
    /* Phase 1: the exact step line. */
    std::vector<float> &s = profile->s, &feed = profile->feed;
    profile->low.clear();
    profile->high.clear();
    profile->mean.clear();
    feed_steps(lines, trace, which, 0, lines.size(), &s, &feed);
    float at = s.empty() ? 0.0f : s.back();
    profile->exact = s.size() <= point_budget || at <= 0.0f;
    if (profile->exact)
        return;

    /* Phase 2: the stretches of the step line.  A step covers the
     * stretches its length overlaps; a vertical step at a stretch's
     * border belongs to the stretch after it. */
    size_t stretches = std::max<size_t>(1, point_budget / 4);
    double width = (double)at / (double)stretches;
    profile->stretch = width;
    std::vector<double> covered(stretches, 0.0), weighted(stretches, 0.0);
    profile->low.assign(stretches, INFINITY);
    profile->high.assign(stretches, -INFINITY);
    auto stretch_of = [&](double where) {
        return std::min(stretches - 1, (size_t)std::max(0.0, std::floor(where / width)));
    };
    for (size_t k = 0; k + 1 < s.size(); k++) {
        double from = s[k], to = s[k + 1];
        float value = feed[k];
        for (size_t j = stretch_of(from); j <= stretch_of(to); j++) {
            double overlap = std::min(to, (j + 1) * width) - std::max(from, j * width);
            if (overlap < 0.0 || (overlap == 0.0 && from != to))
                continue;
            profile->low[j] = std::min(profile->low[j], value);
            profile->high[j] = std::max(profile->high[j], value);
            covered[j] += overlap;
            weighted[j] += overlap * value;
        }
    }
    s.clear();
    feed.clear();
    profile->mean.resize(stretches);
    for (size_t j = 0; j < stretches; j++) {
        if (!(profile->low[j] <= profile->high[j])) { /* not reached: the step before */
            profile->low[j] = j > 0 ? profile->low[j - 1] : 0.0f;
            profile->high[j] = j > 0 ? profile->high[j - 1] : 0.0f;
        }
        profile->mean[j] = covered[j] > 0.0 ? (float)(weighted[j] / covered[j])
                                            : (profile->low[j] + profile->high[j]) / 2.0f;
    }
}
