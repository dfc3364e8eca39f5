// The HTML report's page: escaping of outside texts, marks of every inserted
// block and error place on each plot, the reduction of long programs to
// screen resolution, and the tracing of the tool path.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "conversion_record.h"
#include "report_html.h"
#include "report_plot.h"

namespace {

std::string escaped(const std::string &text)
{
    std::string page;
    append_html_text(&page, text.data(), text.size());
    return page;
}

size_t count_of(const std::string &text, const std::string &what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        n++;
    return n;
}

// The part of the page from the opening of plot `id` to its end.
std::string plot_of(const std::string &page, const std::string &id)
{
    size_t start = page.find("<svg class=\"plot\" id=\"" + id + "\"");
    if (start == std::string::npos)
        return std::string();
    size_t end = page.find("</svg>", start);
    return page.substr(start, end - start);
}

report_line move_line(int32_t out_line, float x, float y, float z, int32_t feed)
{
    report_line line{};
    line.out_line = out_line;
    line.src_line = out_line;
    line.kind = line_source_block;
    line.motion = 1;
    line.plane = 17;
    line.has_move = 1;
    line.move_mm[0] = x;
    line.move_mm[1] = y;
    line.move_mm[2] = z;
    line.length_mm = std::sqrt(x * x + y * y + z * z);
    line.feed = line.programmed_feed = feed;
    return line;
}

report_line inserted_line(int32_t out_line, int32_t kind, int32_t feed)
{
    report_line line{};
    line.out_line = out_line;
    line.kind = kind;
    line.motion = 1;
    line.plane = 17;
    line.feed = feed;
    return line;
}

// A record of `blocks` moves of `step` mm along X, `per_row` to a row, rows
// 1 mm apart, a zigzag raster that also dips in Z, with a braking block
// after every `every`-th move and an error place every `place_every` lines.
conversion_record raster_record(int blocks, int every, int place_every, int per_row = 50,
                                float step = 1.0f)
{
    conversion_record record{};
    record.source_path = "raster.ptp";
    record.output_path = "raster.up";
    record.settings = {100, 1200, 50, 5, 50, 0, 1};
    int32_t out = 0;
    for (int b = 0; b < blocks; b++) {
        float x = (b / per_row) % 2 == 0 ? step : -step;
        float y = b % per_row == per_row - 1 ? 1.0f : 0.0f;
        record.lines.push_back(
            move_line(++out, x, y, b % 7 == 0 ? 0.01f : 0.0f, 600 + (b % 5) * 100));
        if (every > 0 && b % every == every - 1)
            record.lines.push_back(inserted_line(++out, line_corner_braking, 200));
    }
    for (int32_t line = place_every; place_every > 0 && line <= out; line += place_every) {
        report_error error{};
        error.number = (int32_t)record.errors.size() + 1;
        error.code = -11;
        error.message = "error";
        error.place = (int32_t)record.places.size() + 1;
        error.out_lines = {line - 1, line};
        report_place place{};
        place.number = error.place;
        place.errors = {(int32_t)record.errors.size()};
        place.out_lines = error.out_lines;
        record.errors.push_back(error);
        record.places.push_back(place);
    }
    record.result.error_count = (int32_t)record.errors.size();
    return record;
}

struct escape_case {
    const char *name;
    std::string text, expected;
};

TEST(ReportHtmlText, OutsideTextsCannotMakeMarkup)
{
    const std::vector<escape_case> cases = {
        {"markup", "<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
        {"attribute quotes", "a\"b'c", "a&quot;b&#39;c"},
        {"ampersand first", "&lt;", "&amp;lt;"},
        {"line feed and tab stay", "N1\tX1\n", "N1\tX1\n"},
        {"control characters",
         std::string("a\x01"
                     "b\x7f"
                     "c\r",
                     6),
         u8"a\uFFFDb\uFFFDc\uFFFD"},
        {"NUL inside", std::string("a\0b", 3), u8"a\uFFFDb"},
        {"UTF-8 Cyrillic stays", u8"Ошибка Ё", u8"Ошибка Ё"},
        {"Windows-1251 bytes are not UTF-8", "\xCE\xF8", u8"\uFFFD\uFFFD"},
        {"overlong slash", "\xC0\xAF", u8"\uFFFD\uFFFD"},
        {"cut sequence at the end", "ab\xD0", u8"ab\uFFFD"},
        {"surrogate", "\xED\xA0\x80", u8"\uFFFD\uFFFD\uFFFD"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", u8"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"four-byte character stays", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
    };
    for (const escape_case &c : cases)
        EXPECT_EQ(c.expected, escaped(c.text)) << c.name;
}

TEST(ReportHtmlPage, RecordTextsAreEscapedEverywhere)
{
    conversion_record record = raster_record(40, 10, 20);
    record.source_path = "/tmp/a\"><script>alert(1)</script>.ptp";
    record.output_path = "/tmp/<img src=x onerror=alert(2)>.up";
    record.errors[0].message = "\n </pre><script>alert(3)</script>\n";
    record.places[0].src_lines = {7};
    record.places[0].src_texts = {"N007X1<iframe src=//x>"};
    std::string page;
    compose_html_report(record, &page);
    EXPECT_EQ(1u, count_of(page, "<script")) << "only the page's own script";
    EXPECT_EQ(0u, count_of(page, "<img"));
    EXPECT_EQ(0u, count_of(page, "<iframe"));
    EXPECT_NE(std::string::npos, page.find("&lt;iframe src=//x&gt;"));
    EXPECT_NE(std::string::npos, page.find("&lt;/pre&gt;&lt;script&gt;alert(3)"));
    // The page asks for nothing: no address and no reference outside itself.
    EXPECT_EQ(std::string::npos, page.find("http:"));
    EXPECT_EQ(std::string::npos, page.find("https:"));
    EXPECT_EQ(std::string::npos, page.find("src=\""));
    EXPECT_NE(std::string::npos, page.find("default-src 'none'"));
    EXPECT_NE(std::string::npos, page.find("<meta charset=\"utf-8\">"));
}

// Each path view and the feed plot carry one mark per error place, and the
// top view one mark per inserted block, for a short program and for one
// long enough to be reduced.
TEST(ReportHtmlPage, EveryInsertedBlockAndErrorPlaceHasItsMarks)
{
    struct marks_case {
        const char *name;
        int blocks, every, place_every;
    };
    const std::vector<marks_case> cases = {
        {"short program", 60, 7, 25},
        {"no errors, no inserted blocks", 30, 0, 0},
        {"long program reduced to screen resolution", 100000, 3, 997},
        {"places beyond the first 1000 listed one line each", 30000, 3, 30},
    };
    for (const marks_case &c : cases) {
        conversion_record record = raster_record(c.blocks, c.every, c.place_every);
        size_t inserted = 0;
        for (const report_line &line : record.lines)
            inserted += line.kind == line_corner_braking;
        std::string page;
        compose_html_report(record, &page);
        std::string plan = plot_of(page, "plan"), feed = plot_of(page, "feed-plot");
        ASSERT_FALSE(plan.empty()) << c.name;
        ASSERT_FALSE(feed.empty()) << c.name;
        EXPECT_EQ(inserted, count_of(page, "data-inserted=\"")) << c.name;
        EXPECT_EQ(inserted, count_of(plan, "data-inserted=\"")) << c.name;
        // The page holds one data-error-place mark per place, on the top
        // view; every other plot marks each place with data-place.
        EXPECT_EQ(record.places.size(), count_of(page, "data-error-place=\"")) << c.name;
        for (const char *id : {"plan", "side-xz", "side-yz", "feed-plot"}) {
            std::string plot = plot_of(page, id);
            ASSERT_FALSE(plot.empty()) << c.name << " " << id; // the raster moves in Z
            const std::string attribute =
                std::string(id) == "plan" ? "data-error-place=\"" : "data-place=\"";
            EXPECT_EQ(record.places.size(), count_of(plot, attribute)) << c.name << " " << id;
            for (const report_place &place : record.places)
                EXPECT_NE(std::string::npos,
                          plot.find(attribute + std::to_string(place.number) + "\""))
                    << c.name << " " << id << " place " << place.number;
        }
        // Every place has its entry and its links in the list: two for the
        // first 1000, one (to both plots) for a short entry after them.
        size_t places = record.places.size(), full = std::min<size_t>(places, 1000);
        EXPECT_EQ(places, count_of(page, "<li id=\"place-")) << c.name;
        EXPECT_EQ(places - full, count_of(page, "class=\"short\"")) << c.name;
        EXPECT_EQ(2 * full + (places - full), count_of(page, "data-goto=\"")) << c.name;
    }
}

TEST(ReportHtmlPage, LongProgramStaysSmall)
{
    conversion_record record = raster_record(100000, 3, 0);
    std::string page;
    compose_html_report(record, &page);
    // The marks of 33 333 inserted blocks take about 1.3 MB, the reduced
    // views and feed lines about as much; drawn line by line, the 133 333
    // lines would take more than 10 MB.
    EXPECT_LT(page.size(), 4u * 1024 * 1024);
}

// A feed line reduced to stretches is still exact around each error place:
// one sub-path a place, of the lines' own feeds.
TEST(ReportHtmlPage, ReducedFeedLineIsExactAroundEachPlace)
{
    conversion_record record = raster_record(100000, 0, 25000);
    ASSERT_EQ(4u, record.places.size());
    std::string page;
    compose_html_report(record, &page);
    std::string plot = plot_of(page, "feed-plot");
    ASSERT_NE(std::string::npos, plot.find("class=\"written-band\"")) << "reduced";
    size_t start = plot.find("<path class=\"written detail\" d=\"");
    ASSERT_NE(std::string::npos, start);
    start = plot.find("d=\"", start) + 3;
    std::string d = plot.substr(start, plot.find('"', start) - start);
    EXPECT_EQ(record.places.size(), count_of(d, "M"));
    // Vertices "s feed": every feed is one the lines have (600 to 1000).
    size_t vertices = 0;
    for (size_t at = 0; at < d.size();) {
        size_t next = d.find_first_of("ML", at + 1);
        std::string vertex =
            d.substr(at + 1, (next == std::string::npos ? d.size() : next) - at - 1);
        int feed = std::stoi(vertex.substr(vertex.find(' ') + 1));
        EXPECT_TRUE(feed >= 600 && feed <= 1000 && feed % 100 == 0) << vertex;
        vertices++;
        at = next == std::string::npos ? d.size() : next;
    }
    EXPECT_GE(vertices, record.places.size() * 2 * 3);
}

// A run that failed before any line was written still gets its page, with
// the marks of its error place at the start.
TEST(ReportHtmlPage, FailedRunWithoutLinesHasItsPlaceMarks)
{
    conversion_record record{};
    record.result.valtor_error = -1;
    report_error error{};
    error.number = 1;
    error.code = -1;
    error.message = "source not readable";
    error.place = 1;
    report_place place{};
    place.number = 1;
    place.errors = {0};
    record.errors = {error};
    record.places = {place};
    std::string page;
    compose_html_report(record, &page);
    EXPECT_EQ(1u, count_of(plot_of(page, "plan"), "data-error-place=\"1\""));
    EXPECT_EQ(1u, count_of(plot_of(page, "feed-plot"), "data-place=\"1\""));
    EXPECT_NE(std::string::npos, page.find("source not readable"));
    EXPECT_NE(std::string::npos, page.find("</html>"));
}

// Well-formed UTF-8: every lead byte followed by its continuation bytes.
bool is_utf8(const std::string &text)
{
    for (size_t i = 0; i < text.size();) {
        unsigned char c = (unsigned char)text[i];
        size_t n = c < 0x80             ? 1
                   : (c & 0xE0) == 0xC0 ? 2
                   : (c & 0xF0) == 0xE0 ? 3
                   : (c & 0xF8) == 0xF0 ? 4
                                        : 0;
        if (n == 0 || i + n > text.size())
            return false;
        for (size_t k = 1; k < n; k++)
            if (((unsigned char)text[i + k] & 0xC0) != 0x80)
                return false;
        i += n;
    }
    return true;
}

// Each kind of need is shown with its figures and what to change, in whole
// UTF-8 texts however long.
TEST(ReportHtmlPage, NeedsAreShownWithWhatToChange)
{
    conversion_record record = raster_record(60, 0, 20);
    ASSERT_EQ(3u, record.places.size());
    record.settings.acceleration = 50;
    record.errors[0].need = {need_window_braking, 200, 610, 2.5, 9.25, 185.0, 0, 0};
    record.errors[1].need = {need_window_braking, 200, 610, 0.0, 0.922, INFINITY, 0, 0};
    record.errors[2].need = {need_arc_braking, 0, 0, 0, 0, 0, 1.2468, 50.0};
    std::string page;
    compose_html_report(record, &page);
    EXPECT_TRUE(is_utf8(page));
    EXPECT_EQ(3u, count_of(page, u8"Что изменить"));
    EXPECT_EQ(0u, count_of(page, u8"пути окна почти хватает"));
    // An estimate below the set acceleration (the window's length would do
    // for a continuous braking) does not advise the acceleration already set.
    record.errors[0].need.enough_acceleration = 48.7;
    compose_html_report(record, &page);
    EXPECT_EQ(0u, count_of(page, u8"ускорение не ниже 48.7"));
    EXPECT_EQ(1u, count_of(page, u8"пути окна почти хватает"));
    record.errors[0].need.enough_acceleration = 185.0;
    compose_html_report(record, &page);
    // (A text with "²" stays out of the macro: its stringized argument is
    // Windows-1251, which has no "²".)
    const std::string enough = u8"ускорение не ниже 185.0 мм/с² (задано 50)";
    EXPECT_NE(std::string::npos, page.find(enough));
    EXPECT_NE(std::string::npos, page.find(u8"никакого: кадры окна не дают пути"));
    // Not above the chord: 1.246, not the rounded 1.247.
    EXPECT_NE(std::string::npos, page.find(u8"не больше 1.246 мм"));
    EXPECT_NE(std::string::npos, page.find(u8"с 610 до 200 мм/мин"));
}

// A word value beyond a float's range makes an infinite move and length:
// the plots still hold only numbers that SVG and the script can read.
TEST(ReportHtmlPage, InfiniteMovesGiveFiniteNumbers)
{
    conversion_record record{};
    record.lines = {move_line(1, 10, 0, 0, 500), move_line(2, INFINITY, 0, 0, 500),
                    move_line(3, 0, -1, 0, 500), move_line(4, -INFINITY, 0, 0, 500)};
    ASSERT_TRUE(std::isinf(record.lines[1].length_mm));
    std::string page;
    compose_html_report(record, &page);
    for (const char *id : {"plan", "feed-plot"}) {
        std::string plot = plot_of(page, id);
        ASSERT_FALSE(plot.empty()) << id;
        EXPECT_EQ(std::string::npos, plot.find("inf")) << id;
        EXPECT_EQ(std::string::npos, plot.find("nan")) << id;
    }
}

// A flat program gets no side views.
TEST(ReportHtmlPage, SideViewsOnlyForMovesInSpace)
{
    conversion_record record{};
    record.lines = {move_line(1, 10, 0, 0, 500), move_line(2, 0, 0, -2, 100),
                    move_line(3, 0, 10, 0, 500)};
    std::string page;
    compose_html_report(record, &page);
    EXPECT_FALSE(plot_of(page, "plan").empty());
    EXPECT_TRUE(plot_of(page, "side-xz").empty());
    record.lines[1] = move_line(2, 3, 0, -2, 100);
    compose_html_report(record, &page);
    EXPECT_FALSE(plot_of(page, "side-xz").empty());
    EXPECT_FALSE(plot_of(page, "side-yz").empty());
}

// ---- the plot data ------------------------------------------------------

TEST(ReportPlot, ReducedViewKeepsItsBudgetAndEndsWhereThePathEnds)
{
    conversion_record record = raster_record(300000, 0, 0, 5000, 0.01f);
    path_trace trace;
    trace_tool_path(record.lines, &trace);
    feed_scale scale = make_feed_scale(1200);
    const size_t budget = 5000;
    view_drawing drawing;
    draw_path_view(record.lines, &trace, &scale, 0, 1, budget, &drawing);
    EXPECT_LE(drawing.point_count, budget);
    EXPECT_GT(drawing.point_count, budget / 8) << "reduced no further than needed";
    size_t points = 0;
    for (const view_polyline &polyline : drawing.polylines)
        points += polyline.points.size() / 2;
    EXPECT_EQ(drawing.point_count, points);
    ASSERT_FALSE(drawing.polylines.empty());
    EXPECT_EQ(0.0f, drawing.polylines.front().points[0]);
    EXPECT_EQ(0.0f, drawing.polylines.front().points[1]);
    const std::vector<float> &last = drawing.polylines.back().points;
    EXPECT_EQ(trace.x.back(), last[last.size() - 2]);
    EXPECT_EQ(trace.y.back(), last[last.size() - 1]);
}

TEST(ReportPlot, ShortProgramIsDrawnWhole)
{
    conversion_record record{};
    record.lines = {move_line(1, 10, 0, 0, 1200), move_line(2, 0, 10, 0, 150),
                    move_line(3, -10, 0, 0, 150), move_line(4, 0, -5, 0, 900)};
    path_trace trace;
    trace_tool_path(record.lines, &trace);
    feed_scale scale = make_feed_scale(1200);
    view_drawing drawing;
    draw_path_view(record.lines, &trace, &scale, 0, 1, 100, &drawing);
    // Three feed classes in three polylines: 1200, 150 twice, 900.
    ASSERT_EQ(3u, drawing.polylines.size());
    EXPECT_EQ(feed_class_count - 1, drawing.polylines[0].feed_class);
    EXPECT_EQ(1, drawing.polylines[1].feed_class);
    EXPECT_EQ((std::vector<float>{10, 0, 10, 10, 0, 10}), drawing.polylines[1].points);
    EXPECT_EQ(6, drawing.polylines[2].feed_class);
}

struct scale_case {
    int32_t highest, feed;
    int expected_class;
};

TEST(ReportPlot, FeedClassesCoverTheHighestFeedInRoundSteps)
{
    EXPECT_EQ(150.0, make_feed_scale(1200).step);
    EXPECT_EQ(300.0, make_feed_scale(2400).step);
    EXPECT_EQ(15.0, make_feed_scale(113).step);
    const std::vector<scale_case> cases = {
        {1200, 0, 0},    {1200, 149, 0},   {1200, 150, 1}, {1200, 1199, 7},
        {1200, 1200, 7}, {1200, 99999, 7}, {1200, -5, 0},
    };
    for (const scale_case &c : cases) {
        feed_scale scale = make_feed_scale(c.highest);
        EXPECT_EQ(c.expected_class, feed_class_of(&scale, c.feed)) << c.highest << " " << c.feed;
    }
}

TEST(ReportPlot, ReducedFeedProfileKeepsEveryDipAndPeak)
{
    conversion_record record{};
    for (int i = 0; i < 100000; i++)
        record.lines.push_back(move_line(i + 1, 1, 0, 0, 800 + (i % 2) * 10));
    record.lines[31234].feed = 30;   // one braking dip
    record.lines[77777].feed = 2400; // one peak
    path_trace trace;
    trace_tool_path(record.lines, &trace);
    feed_profile profile;
    profile_feed(record.lines, &trace, profiled_feed::written, 4000, &profile);
    EXPECT_FALSE(profile.exact);
    EXPECT_EQ(1000u, profile.mean.size());
    EXPECT_EQ(30.0f, *std::min_element(profile.low.begin(), profile.low.end()));
    EXPECT_EQ(2400.0f, *std::max_element(profile.high.begin(), profile.high.end()));
    for (size_t k = 0; k < profile.mean.size(); k++) {
        ASSERT_LE(profile.low[k], profile.mean[k]) << k;
        ASSERT_GE(profile.high[k], profile.mean[k]) << k;
    }
    // 100 lines a stretch: 50 at 800 and 50 at 810, one of them at 30 in
    // the dip's stretch (line 31234 lies in stretch 312).
    EXPECT_FLOAT_EQ(805.0f, profile.mean[5]);
    EXPECT_FLOAT_EQ((49 * 800.0f + 30.0f + 50 * 810.0f) / 100.0f, profile.mean[312]);
    EXPECT_EQ(30.0f, profile.low[312]);

    // Few steps are drawn exactly: a vertical step where the feed changes.
    record.lines.resize(3);
    record.lines[1].feed = 30;
    trace_tool_path(record.lines, &trace);
    profile_feed(record.lines, &trace, profiled_feed::written, 4000, &profile);
    EXPECT_TRUE(profile.exact);
    EXPECT_EQ((std::vector<float>{0, 1, 1, 2, 2, 3}), profile.s);
    EXPECT_EQ((std::vector<float>{800, 800, 30, 30, 800, 800}), profile.feed);
}

struct arc_case {
    const char *name;
    int plane, motion;
    float move[3], offsets[3];
    float centre[3]; // mm from the arc's start point; all 0: drawn as its chord
};

// Arcs within one quadrant, traced from their offset magnitudes: every
// point lies on the circle about the centre, the last one at the end.
TEST(ReportPlot, QuadrantArcsAreTracedRoundTheirCentre)
{
    const std::vector<arc_case> cases = {
        {"G02 top to right", 17, 2, {10, -10, 0}, {0, 10, 0}, {0, -10, 0}},
        {"G03 top to left", 17, 3, {-10, -10, 0}, {0, 10, 0}, {0, -10, 0}},
        {"G03 right to top", 17, 3, {-10, 10, 0}, {10, 0, 0}, {-10, 0, 0}},
        {"G02 helix quarter", 17, 2, {5, 5, -1}, {5, 0, 0}, {5, 0, 0}},
        {"G18 quarter", 18, 2, {10, 0, -10}, {0, 0, 10}, {0, 0, -10}},
        {"G19 quarter", 19, 3, {0, -10, -10}, {0, 0, 10}, {0, 0, -10}},
        {"offsets that fit no circle", 17, 2, {10, -10, 0}, {0, 30, 0}, {0, 0, 0}},
    };
    for (const arc_case &c : cases) {
        conversion_record record{};
        report_line line = move_line(1, c.move[0], c.move[1], c.move[2], 500);
        line.is_arc = 1;
        line.motion = c.motion;
        line.plane = c.plane;
        std::copy(c.offsets, c.offsets + 3, line.offsets_mm);
        record.lines = {move_line(1, 2, 3, 4, 500), line};
        record.lines[1].out_line = 2;
        path_trace trace;
        trace_tool_path(record.lines, &trace);
        std::vector<float> points;
        line_path_points(record.lines, &trace, 1, &points);
        ASSERT_EQ(0u, points.size() % 3) << c.name;
        const float start[3] = {2, 3, 4};
        for (int k = 0; k < 3; k++)
            EXPECT_EQ(start[k] + c.move[k], points[points.size() - 3 + k]) << c.name;
        bool chord = c.centre[0] == 0 && c.centre[1] == 0 && c.centre[2] == 0;
        if (chord) {
            EXPECT_EQ(3u, points.size()) << c.name;
            continue;
        }
        EXPECT_GE(points.size(), 3u * 18) << c.name << ": a quarter in steps of 5 degrees";
        int third = c.plane == 17 ? 2 : c.plane == 18 ? 1 : 0;
        double radius = 0;
        for (int k = 0; k < 3; k++)
            if (k != third)
                radius += (double)c.centre[k] * c.centre[k];
        radius = std::sqrt(radius);
        for (size_t p = 0; p < points.size(); p += 3) {
            double r = 0;
            for (int k = 0; k < 3; k++)
                if (k != third) {
                    double d = points[p + k] - (start[k] + c.centre[k]);
                    r += d * d;
                }
            EXPECT_NEAR(radius, std::sqrt(r), 1e-4) << c.name << " point " << p / 3;
        }
    }
}

} // namespace
