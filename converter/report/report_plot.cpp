/* The plots of the HTML report (report_plot.h): feed classes and the points
 * of a move. */
#include "report_plot.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double pi = 3.14159265358979323846;
/* An arc is drawn in steps of at most 5 degrees. */
constexpr double arc_step = pi / 36.0;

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
    /* Compared before the conversion: a feed far above the scale's top
     * gives a quotient no int holds. */
    double k = std::floor((double)feed / scale->step);
    return k < feed_class_count - 1 ? (int)k : feed_class_count - 1;
}

void line_path_points(const report_line &line, const float start[3], std::vector<float> *points)
{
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
        /* Radii that are not finite (a huge or infinite word) draw no arc:
         * their angles would be NaN. */
        bool fits = r0 > 0 && std::isfinite(r0) && std::isfinite(r1) &&
                    std::fabs(r1 - r0) <= 0.05 * std::max(r0, r1) + 0.01;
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

