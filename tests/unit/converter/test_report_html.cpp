// The HTML report's page: escaping of outside texts, marks of every inserted
// block and error place on each plot, the bounded summaries that keep a long
// program's page small and its drawing true, and the tracing of the tool
// path.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <unistd.h>

#include "conversion_record.h"
#include "report_html.h"
#include "report_html_advice.h"
#include "page_summary.h"
#include "report_plot.h"
#include "test_report_lines.h"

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
        error.out_lines = std::vector<int32_t>{line - 1, line};
        report_place place{};
        place.number = error.place;
        place.errors.assign(1, (int32_t)record.errors.size());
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

// The part of the page between `from` and the next `to` after it.
std::string between(const std::string &page, const std::string &from, const std::string &to)
{
    size_t start = page.find(from);
    if (start == std::string::npos)
        return std::string();
    start += from.size();
    return page.substr(start, page.find(to, start) - start);
}

// The page's data block (script#page-data), without its tags.
std::string page_data(const std::string &page)
{
    return between(page, "<script type=\"application/json\" id=\"page-data\">", "</script>");
}

// The sum of the data-count of the inserted blocks' marks.
size_t inserted_counted(const std::string &plot)
{
    size_t sum = 0;
    const std::string key = "data-count=\"";
    for (size_t at = plot.find(key); at != std::string::npos; at = plot.find(key, at + 1))
        sum += std::stoul(plot.substr(at + key.size()));
    return sum;
}

// The d attributes of a plot's path trail, joined.
std::string trail_of(const std::string &plot)
{
    return between(plot, "<g class=\"trail\">", "</g>");
}

TEST(ReportHtmlPage, RecordTextsAreEscapedEverywhere)
{
    // 1500 places: texts that try to end the data block or add markup in
    // every field a place entry shows, for the first places and the last.
    conversion_record record = raster_record(30000, 10, 20);
    ASSERT_GT(record.places.size(), 1000u);
    record.source_path = "/tmp/a\"><script>alert(1)</script>.ptp";
    record.output_path = "/tmp/<img src=x onerror=alert(2)>.up";
    for (size_t p = 0; p < record.places.size(); p++) {
        record.places[p].src_lines.assign(1, 7);
        record.places[p].src_texts = {"N007X1</script><iframe src=//x>&amp;\"'"};
        record.errors[p].message = "\n </pre><script>alert(3)</script><!--\n";
    }
    std::string page;
    compose_html_report(record, &page);
    EXPECT_EQ(2u, count_of(page, "<script")) << "the page's data and its own script only";
    EXPECT_EQ(0u, count_of(page, "<img"));
    EXPECT_EQ(0u, count_of(page, "<iframe"));
    EXPECT_EQ(0u, count_of(page, "<!--"));
    EXPECT_NE(std::string::npos, page.find("/tmp/&lt;img src=x onerror=alert(2)&gt;.up"));
    std::string data = page_data(page);
    ASSERT_FALSE(data.empty());
    EXPECT_EQ(std::string::npos, data.find_first_of("<>&")) << "no markup character in the data";
    // Every place's text is in the data, escaped, the last one's too.
    const std::string text = "\"N007X1\\u003c/script\\u003e\\u003ciframe src=//x\\u003e"
                             "\\u0026amp;\\\"'\"";
    EXPECT_EQ(record.places.size(), count_of(data, text));
    // The messages' lines are kept once, in the data's strings.
    EXPECT_EQ(1u, count_of(data, "\" \\u003c/pre\\u003e\\u003cscript\\u003ealert(3)"
                                 "\\u003c/script\\u003e\\u003c!--\""));
    // The page asks for nothing: no address and no reference outside itself.
    EXPECT_EQ(std::string::npos, page.find("http:"));
    EXPECT_EQ(std::string::npos, page.find("https:"));
    EXPECT_EQ(std::string::npos, page.find("src=\""));
    EXPECT_NE(std::string::npos, page.find("default-src 'none'"));
    EXPECT_EQ(std::string::npos, page.find("unsafe-inline"));
    EXPECT_NE(std::string::npos, page.find("script-src 'sha256-"));
    EXPECT_NE(std::string::npos, page.find("<meta charset=\"utf-8\">"));
}

// Each path view and the feed plot carry one mark per error place, the top
// view the inserted blocks counted by cell, and the data one entry per
// place, for a short program and for one long enough to be reduced.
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
        {"thousands of places", 30000, 3, 30},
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
        EXPECT_EQ(inserted, inserted_counted(page)) << c.name;
        EXPECT_EQ(inserted, inserted_counted(plan)) << c.name;
        EXPECT_LE(count_of(plan, "data-inserted=\""), page_inserted_cells) << c.name;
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
        // Every place is in the data the list is made from.
        std::string data = page_data(page);
        EXPECT_EQ(record.places.size(), count_of(data, "{\"n\":")) << c.name;
        for (const report_place &place : record.places)
            EXPECT_NE(std::string::npos,
                      data.find("{\"n\":" + std::to_string(place.number) + ",\"lines\":["))
                << c.name << " place " << place.number;
    }
}

// Each plot says which view it is (data-view).
TEST(ReportHtmlPage, PlotsNameTheirViews)
{
    conversion_record record = raster_record(60, 7, 25);
    std::string page;
    compose_html_report(record, &page);
    const std::vector<std::pair<std::string, std::string>> views = {
        {"plan", "top"}, {"side-xz", "xz"}, {"side-yz", "yz"}, {"feed-plot", "feed"}};
    for (const auto &view : views)
        EXPECT_NE(std::string::npos, plot_of(page, view.first)
                                         .find("data-view=\"" + view.second + "\""))
            << view.first;
    EXPECT_EQ(4u, count_of(page, "data-view=\""));
}

// A random walk of `blocks` moves in XY (Z up and down, feeds 100 to
// 1123), an inserted braking block after every `inserted_every`-th move
// (0: none), the lines numbered in order.
conversion_record random_walk_record(int blocks, int inserted_every)
{
    conversion_record record{};
    uint32_t seed = 12345;
    for (int b = 0; b < blocks; b++) {
        seed = seed * 1103515245u + 12345u;
        float x = (float)((int)(seed >> 16 & 1023) - 511) / 64.0f;
        seed = seed * 1103515245u + 12345u;
        float y = (float)((int)(seed >> 16 & 1023) - 511) / 64.0f;
        record.lines.push_back(move_line(b + 1, x, y, b % 3 == 0 ? 0.5f : -0.25f,
                                         100 + (int)(seed >> 20 & 1023)));
        if (inserted_every > 0 && b % inserted_every == 0)
            record.lines.push_back(inserted_line(b + 1, line_corner_braking, 50));
    }
    for (size_t i = 0; i < record.lines.size(); i++)
        record.lines[i].out_line = (int32_t)i + 1;
    return record;
}

// A random walk of a million moves: every budget is reached, and the page
// is no larger than that of a walk an eighth as long.
TEST(ReportHtmlPage, PageSizeIsBoundedAtAnyLength)
{
    std::string small_page, large_page;
    compose_html_report(random_walk_record(125000, 4), &small_page);
    compose_html_report(random_walk_record(1000000, 4), &large_page);
    EXPECT_LT(large_page.size(), 8u * 1024 * 1024);
    EXPECT_LT(large_page.size(), small_page.size() * 11 / 10);
}

// A closed path repeated many times draws exactly like the path once: the
// same segments on every view, the same bounds.
TEST(ReportHtmlPage, RepeatedProgramDrawsLikeTheProgramOnce)
{
    auto repeated = [](int times) {
        conversion_record record{};
        int32_t out = 0;
        for (int t = 0; t < times; t++) {
            // A star of 200 moves that ends where it started, in whole
            // quarter millimetres (exact in float).
            float sum[3] = {0, 0, 0};
            for (int k = 0; k < 199; k++) {
                float x = (float)(((k * 37) % 81) - 40) / 4.0f, y = (float)(((k * 53) % 61) - 30) / 4.0f;
                float z = k % 10 == 0 ? -1.0f : k % 10 == 5 ? 1.0f : 0.0f;
                record.lines.push_back(move_line(++out, x, y, z, 200 + 100 * (k % 9)));
                sum[0] += x, sum[1] += y, sum[2] += z;
            }
            record.lines.push_back(move_line(++out, -sum[0], -sum[1], -sum[2], 500));
        }
        return record;
    };
    std::string once, many;
    compose_html_report(repeated(1), &once);
    compose_html_report(repeated(66), &many);
    for (const char *id : {"plan", "side-xz", "side-yz"}) {
        std::string a = plot_of(once, id), b = plot_of(many, id);
        ASSERT_FALSE(a.empty()) << id;
        EXPECT_EQ(between(a, "data-bounds=\"", "\""), between(b, "data-bounds=\"", "\"")) << id;
        // The segments are the same; the lines they name are the first
        // pass's, as are the lines of the program once.
        std::string ta = trail_of(a), tb = trail_of(b);
        EXPECT_GT(ta.size(), 1000u) << id;
        EXPECT_EQ(ta, tb) << id;
    }
}

// A feed line reduced to bins is still exact around each error place:
// one sub-path a place, of the lines' own feeds.
TEST(ReportHtmlPage, ReducedFeedLineIsExactAroundEachPlace)
{
    conversion_record record = raster_record(100000, 0, 25000);
    ASSERT_EQ(4u, record.places.size());
    std::string page;
    compose_html_report(record, &page);
    std::string plot = plot_of(page, "feed-plot");
    ASSERT_NE(std::string::npos, plot.find("class=\"written-band\"")) << "reduced";
    std::string d = between(plot, "<path class=\"written detail\" d=\"", "\"");
    ASSERT_FALSE(d.empty());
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
    // Each place: its two lines and the three after it, a step each.
    EXPECT_GE(vertices, record.places.size() * 2 * 4) << d;
}

// A run that failed says what failed and nothing about error places.
TEST(ReportHtmlPage, FailedRunSaysWhatFailed)
{
    struct failure_case {
        const char *name;
        int32_t valtor_error;
        std::string source, expected;
    };
    const std::vector<failure_case> cases = {
        {"source missing", -1, "/nonexistent/nosuch.ptp",
         u8"исходная программа <code>/nonexistent/nosuch.ptp</code> не прочитана (файла нет)"},
        {"source is a folder", -1, "/", u8"не прочитана (это папка)"},
        {"output", -2, "a.ptp", u8"выходная программа <code>b.up</code> не создана"},
    };
    for (const failure_case &c : cases) {
        conversion_record record{};
        record.source_path = c.source;
        record.output_path = "b.up";
        record.result.valtor_error = c.valtor_error;
        record.result.error_count = 1;
        report_error error{};
        error.number = 1;
        error.code = c.valtor_error;
        error.message = " \n source not readable <b>";
        error.place = 1;
        report_place place{};
        place.number = 1;
        place.errors.assign(1, 0);
        record.errors = {error};
        record.places = {place};
        std::string page;
        compose_html_report(record, &page);
        EXPECT_NE(std::string::npos, page.find(c.expected)) << c.name;
        EXPECT_NE(std::string::npos, page.find("source not readable &lt;b&gt;")) << c.name;
        std::string shown = between(page, "<main>", "</main>");
        EXPECT_EQ(std::string::npos, shown.find(u8"мест")) << c.name << ": nothing of places";
        EXPECT_EQ(std::string::npos, shown.find(u8"Мест")) << c.name;
        EXPECT_EQ(std::string::npos, shown.find("data-error-place")) << c.name;
        EXPECT_EQ(std::string::npos, shown.find("id=\"places\"")) << c.name;
        EXPECT_NE(std::string::npos, page.find("</html>")) << c.name;
    }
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

// Each kind of need is in the data with its figures (the script shows them
// with what to change; the browser test reads the texts), in whole UTF-8.
TEST(ReportHtmlPage, NeedsAreInThePageData)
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
    std::string data = page_data(page);
    // [number, code, message's lines, kind, target, start, window, needed,
    // enough, chord, chord rounded down, arc distance]; the message "error"
    // is the data's first string.
    EXPECT_NE(std::string::npos, data.find("\"strings\":[\"error\"]"));
    EXPECT_NE(std::string::npos, data.find("[1,-11,[0],1,200,610,2.5,9.25,185,0,0,0]"));
    EXPECT_NE(std::string::npos, data.find("[2,-11,[0],1,200,610,0,0.922,null,0,0,0]"));
    // Not above the chord: 1.246, not the rounded 1.247.
    EXPECT_NE(std::string::npos, data.find("[3,-11,[0],2,0,0,0,0,0,1.2468,1.246,50]"));
    EXPECT_NE(std::string::npos, data.find("\"settings\":{\"acceleration\":50,"));
    // (A text with "²" stays out of the macro: its stringized argument is
    // Windows-1251, which has no "²".)
    const std::string advice = u8"ускорение не ниже {0} мм/с² (задано {1})";
    EXPECT_NE(std::string::npos, data.find(advice));
}

// Counts in groups of three, times over a minute also as h:mm:ss, no
// negative zero.
TEST(ReportHtmlPage, NumbersAreReadable)
{
    conversion_record record = raster_record(60, 7, 0);
    record.result.error_count = 1037522;
    record.result.time_s = 4321.4;
    record.result.time2_s = 59.4;
    record.result.sum_x = -0.001;
    record.result.sum_y = -12.5;
    std::string page;
    compose_html_report(record, &page);
    EXPECT_NE(std::string::npos, page.find(u8"1\u00A0037\u00A0522"));
    EXPECT_NE(std::string::npos, page.find(u8"4321\u00A0с (1:12:01)"));
    EXPECT_NE(std::string::npos, page.find(u8"59\u00A0с</td>"));
    EXPECT_EQ(std::string::npos, page.find("-0.00"));
    EXPECT_NE(std::string::npos, page.find(">-12.50<"));
}

// The feed axis is the written feeds': programmed feeds above it are
// marked clipped at its top.
TEST(ReportHtmlPage, FeedAxisFitsTheWrittenFeeds)
{
    conversion_record record = raster_record(60, 0, 0);
    for (report_line &line : record.lines) {
        line.programmed_feed = 6000;
        line.feed = 1200;
    }
    record.lines[10].feed = 300;
    std::string page;
    compose_html_report(record, &page);
    std::string plot = plot_of(page, "feed-plot");
    std::string bounds = between(plot, "data-bounds=\"", "\"");
    EXPECT_EQ("1200", bounds.substr(bounds.rfind(' ') + 1)) << bounds;
    EXPECT_NE(std::string::npos, plot.find("class=\"clipped\""));
    EXPECT_EQ(std::string::npos, plot.find(" 6000")) << "no vertex above the axis";
    EXPECT_NE(std::string::npos, page.find(u8"до 6\u00A0000 мм/мин"));
    // Feeds within the axis: nothing clipped.
    for (report_line &line : record.lines)
        line.programmed_feed = 1000;
    compose_html_report(record, &page);
    EXPECT_EQ(std::string::npos, plot_of(page, "feed-plot").find("class=\"clipped\""));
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
    std::string data = page_data(page);
    EXPECT_EQ(std::string::npos, data.find("inf"));
    EXPECT_EQ(std::string::npos, data.find("nan"));
    // The summary's path length and times: a dash, as the JSON's null.
    record.result.time_s = INFINITY;
    record.result.sum_x = NAN;
    compose_html_report(record, &page);
    std::string shown = between(page, "<main>", "</main>");
    EXPECT_EQ(std::string::npos, shown.find("inf"));
    EXPECT_EQ(std::string::npos, shown.find("nan"));
    EXPECT_NE(std::string::npos, shown.find(u8"<b>—\u00A0мм</b>")) << "the path length";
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

// The texts of a line as the run gives them.
report_line_texts texts_of(const std::string &output, const std::string &source, bool output_cut,
                           bool source_cut)
{
    report_line_texts texts{};
    texts.output.size = (uint8_t)std::snprintf(texts.output.text, sizeof texts.output.text, "%s",
                                               output.c_str());
    texts.source.size = (uint8_t)std::snprintf(texts.source.text, sizeof texts.source.text, "%s",
                                               source.c_str());
    texts.output.cut = output_cut;
    texts.source.cut = source_cut;
    return texts;
}

// Each line of the page's data carries its output text and its source
// text, as JSON strings: UTF-8 from Windows-1251, escaped so that no text
// can end the data, "…" after a cut text, none for an inserted block.
TEST(ReportHtmlPage, LinesCarryTheirOutputAndSourceTexts)
{
    struct text_case {
        const char *name;
        report_line_texts texts;
        int32_t kind;
        std::string expected; /* the data's entry from the output text on */
    };
    const std::string eighty(line_text_kept, 'x');
    const std::vector<text_case> cases = {
        {"plain", texts_of("N002G01X1F0531", "N002G01X1", false, false), line_source_block,
         "\"N002G01X1F0531\",\"N002G01X1\"]"},
        {"Windows-1251, also valid as UTF-8", texts_of("N002X1(\xD1\xB8)", "N002X1(\xD1\xB8)", false, false),
         line_source_block, u8"\"N002X1(Сё)\",\"N002X1(Сё)\"]"},
        {"markup", texts_of("N002X1(</script><b>&)", "N002X1('\"\\)", false, false),
         line_source_block,
         "\"N002X1(\\u003c/script\\u003e\\u003cb\\u003e\\u0026)\",\"N002X1('\\\"\\\\)\"]"},
        {"cut after line_text_kept", texts_of(eighty, "N002" + eighty.substr(4), true, true),
         line_source_block, "\"" + eighty + u8"…\",\"N002" + eighty.substr(4) + u8"…\"]"},
        {"inserted block", texts_of("N000F0000", "", false, false), line_stop,
         "\"N000F0000\",\"\"]"},
    };
    for (const text_case &c : cases) {
        conversion_record record{};
        record.lines = {move_line(1, 10, 0, 0, 600), move_line(2, 5, 0, 0, 300)};
        record.lines[1].kind = c.kind;
        record.line_texts = {texts_of("N001G01X10F0600", "N001G01X10F600", false, false), c.texts};
        std::string page;
        compose_html_report(record, &page);
        std::string lines = between(page_data(page), "\"lines\":[", "]}");
        EXPECT_NE(std::string::npos, lines.find("[2,2," + std::to_string(c.kind) + ","))
            << c.name << ": " << lines;
        EXPECT_NE(std::string::npos, lines.find("," + c.expected)) << c.name << ": " << lines;
        EXPECT_NE(std::string::npos, lines.find(",\"N001G01X10F0600\",\"N001G01X10F600\"]"))
            << c.name << ": " << lines;
        EXPECT_EQ(std::string::npos, page_data(page).find_first_of("<>&")) << c.name;
    }
}

// ---- the summaries --------------------------------------------------------

page_summary summary_of(const conversion_record &record)
{
    page_summary summary;
    summarise_record(record, &summary);
    return summary;
}

TEST(PageSummary, ShortProgramIsDrawnWhole)
{
    conversion_record record{};
    record.lines = {move_line(1, 10, 0, 0, 1200), move_line(2, 0, 10, 0, 150),
                    move_line(3, -10, 0, 0, 150), move_line(4, 0, -5, 0, 900)};
    page_summary summary = summary_of(record);
    const path_view_summary &top = summary.views[0];
    // 10 mm from 0 in fewer than 4096 cells: cells of 1/256 mm.
    EXPECT_EQ(1.0 / 256.0, top.cell);
    ASSERT_EQ(4u, top.segments.size());
    // (0,0) (10,0) (10,10) (0,10) (0,5) in those cells.
    const int64_t corners[5][2] = {{0, 0}, {2560, 0}, {2560, 2560}, {0, 2560}, {0, 1280}};
    for (size_t k = 0; k < 4; k++) {
        EXPECT_EQ(corners[k][0], top.segments[k].a[0]) << k;
        EXPECT_EQ(corners[k][1], top.segments[k].a[1]) << k;
        EXPECT_EQ(corners[k + 1][0], top.segments[k].b[0]) << k;
        EXPECT_EQ(corners[k + 1][1], top.segments[k].b[1]) << k;
        EXPECT_EQ((int32_t)k + 1, top.segments[k].line.out_line) << k;
    }
    EXPECT_EQ(900, top.segments[3].line.feed);
    // The feed: three pieces, the two lines at 150 in one.
    ASSERT_TRUE(summary.feed_exact);
    ASSERT_EQ(3u, summary.pieces.size());
    EXPECT_EQ(10.0f, summary.pieces[1].start_s);
    EXPECT_EQ(30.0f, summary.pieces[1].end_s);
    EXPECT_EQ(3, summary.pieces[1].last_out_line);
}

// Many moves: each view within its budget, and not reduced further than
// needed; the inserted blocks within theirs, every one counted.
TEST(PageSummary, ViewsKeepTheirBudgets)
{
    conversion_record record = raster_record(300000, 4, 0, 5000, 0.01f);
    page_summary summary = summary_of(record);
    EXPECT_LE(summary.views[0].segments.size(), page_plan_segments);
    EXPECT_GT(summary.views[0].segments.size(), page_plan_segments / 4);
    EXPECT_LE(summary.views[1].segments.size(), page_side_segments);
    EXPECT_LE(summary.inserted_marks.marks.size(), page_inserted_cells);
    size_t counted = 0;
    for (const counted_mark &mark : summary.inserted_marks.marks)
        counted += (size_t)mark.count;
    EXPECT_EQ(75000u, counted);
    // The pen ends in the cell of the path's end.
    const path_view_summary &top = summary.views[0];
    EXPECT_EQ((int64_t)std::floor(summary.at[0] / top.cell), top.pen[0]);
    EXPECT_EQ((int64_t)std::floor(summary.at[1] / top.cell), top.pen[1]);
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
        // The highest feed 1 (or none) gives a step of 0.15: the largest
        // feed is 1.4e10 steps, far beyond an int, and in the last class.
        {1, 2147483647, 7}, {0, 2147483647, 7},
    };
    for (const scale_case &c : cases) {
        feed_scale scale = make_feed_scale(c.highest);
        EXPECT_EQ(c.expected_class, feed_class_of(&scale, c.feed)) << c.highest << " " << c.feed;
    }
}

TEST(PageSummary, FeedBinsKeepEveryDipAndPeak)
{
    conversion_record record{};
    for (int i = 0; i < 100000; i++)
        record.lines.push_back(move_line(i + 1, 1, 0, 0, 800 + (i % 2) * 10));
    record.lines[31234].feed = 30;   // one braking dip
    record.lines[77777].feed = 2400; // one peak
    page_summary summary = summary_of(record);
    ASSERT_FALSE(summary.feed_exact);
    // 100 000 mm in at most 4000 bins of a power of two: 32 mm.
    EXPECT_EQ(32.0, summary.bin_width);
    ASSERT_EQ(3125u, summary.bins.size());
    float low = INFINITY, high = -INFINITY;
    for (const feed_bin &bin : summary.bins) {
        ASSERT_TRUE(bin.reached);
        low = std::min(low, bin.low);
        high = std::max(high, bin.high);
        double mean = bin.written_sum / bin.covered;
        ASSERT_LE(bin.low, mean);
        ASSERT_GE(bin.high, mean);
    }
    EXPECT_EQ(30.0f, low);
    EXPECT_EQ(2400.0f, high);
    // 32 lines a bin, 16 at 800 and 16 at 810; line 31234 lies in bin 976,
    // and is the bin's lowest line.
    EXPECT_DOUBLE_EQ(805.0, summary.bins[5].written_sum / summary.bins[5].covered);
    const feed_bin &dip = summary.bins[976];
    EXPECT_DOUBLE_EQ((15 * 800.0 + 30.0 + 16 * 810.0) / 32.0, dip.written_sum / dip.covered);
    EXPECT_EQ(30.0f, dip.low);
    EXPECT_EQ(31235, dip.lowest.out_line);
    EXPECT_EQ(810.0f, summary.bins[0].programmed_high);
}

// A place finds its lines whether it comes before them or after them.
TEST(PageSummary, PlacesAreFoundInEitherOrder)
{
    conversion_record record = raster_record(2000, 7, 300);
    page_summary before = summary_of(record); // places first
    page_summary after;
    start_page_summary(&after);
    size_t next = 0;
    for (const report_line &line : record.lines) {
        page_summary_add_line(&after, line, nullptr);
        // each place right after the lines after its newest one
        while (next < record.places.size() &&
               line.out_line >= record.places[next].out_lines.back() + 5)
            page_summary_add_place(&after, record.places[next++], record.errors);
    }
    while (next < record.places.size())
        page_summary_add_place(&after, record.places[next++], record.errors);
    finish_page_summary(&after, record);
    ASSERT_EQ(before.places.size(), after.places.size());
    ASSERT_GT(before.places.size(), 5u);
    for (size_t p = 0; p < before.places.size(); p++) {
        const page_place &a = before.places[p], &b = after.places[p];
        EXPECT_EQ(a.newest_line, a.at.out_line) << p;
        EXPECT_EQ(a.at.out_line, b.at.out_line) << p;
        EXPECT_EQ(a.from_s, b.from_s) << p;
        EXPECT_EQ(a.to_s, b.to_s) << p;
        EXPECT_EQ(a.detail.size(), b.detail.size()) << p;
        // From its older line's start to its newer line's end: the lengths
        // of its two lines.
        const report_line &older = record.lines[(size_t)a.newest_line - 2];
        const report_line &newer = record.lines[(size_t)a.newest_line - 1];
        EXPECT_NEAR(older.length_mm + newer.length_mm, a.to_s - a.from_s, 0.01) << p;
    }
}

// The places past the detailed ones, counted on one plot: the sum of
// their marks' counts, the marks, the lowest first place of a mark.
struct gathered_marks {
    size_t counted = 0, marks = 0;
    long first = 0;
};
gathered_marks gathered_of(const std::string &plot)
{
    gathered_marks g;
    const std::string key = "data-error-places=\"";
    for (size_t at = plot.find(key); at != std::string::npos; at = plot.find(key, at + 1)) {
        long first = std::stol(plot.substr(at + key.size()));
        size_t count_at = plot.find("data-count=\"", at);
        g.counted += std::stoul(plot.substr(count_at + 12));
        g.marks++;
        g.first = g.marks == 1 ? first : std::min(g.first, first);
    }
    return g;
}

// However many error places: the first page_detailed_places in full (a
// mark each on every plot, an entry in the data), every later one counted
// on every plot by cell; the page and the summary stay bounded, whether
// the places come before their lines or after them.
TEST(ReportHtmlPage, PlacesPastTheDetailedOnesAreCountedOnEveryPlot)
{
    struct many_case {
        const char *name;
        int blocks, place_every;
        bool lines_first;
    };
    const std::vector<many_case> cases = {
        {"fewer places than detailed", 20000, 10, false},
        {"12 000 places, places first", 24000, 2, false},
        {"12 000 places, lines first", 24000, 2, true},
        {"20 000 places over 200 000 lines", 200000, 10, false},
        {"100 000 places over 200 000 lines", 200000, 2, false},
    };
    std::vector<size_t> sizes;
    for (const many_case &c : cases) {
        SCOPED_TRACE(c.name);
        conversion_record record = raster_record(c.blocks, 0, c.place_every);
        size_t total = record.places.size(), detailed = std::min(total, page_detailed_places);
        page_summary summary;
        if (c.lines_first) {
            start_page_summary(&summary);
            size_t next = 0;
            for (const report_line &line : record.lines) {
                page_summary_add_line(&summary, line, nullptr);
                while (next < total && line.out_line >= record.places[next].out_lines.back() + 5)
                    page_summary_add_place(&summary, record.places[next++], record.errors);
            }
            while (next < total)
                page_summary_add_place(&summary, record.places[next++], record.errors);
            finish_page_summary(&summary, record);
        } else {
            summarise_record(record, &summary);
        }
        EXPECT_EQ(detailed, summary.places.size());
        EXPECT_EQ(total, summary.place_count);
        std::string page;
        compose_html_page(summary, &page);
        sizes.push_back(page.size());
        EXPECT_EQ(detailed, count_of(page, "data-error-place=\""));
        for (const char *id : {"plan", "side-xz", "side-yz", "feed-plot"}) {
            SCOPED_TRACE(id);
            std::string plot = plot_of(page, id);
            const std::string attribute =
                std::string(id) == "plan" ? "data-error-place=\"" : "data-place=\"";
            EXPECT_EQ(detailed, count_of(plot, attribute));
            EXPECT_NE(std::string::npos, plot.find(attribute + std::to_string(detailed) + "\""));
            gathered_marks g = gathered_of(plot);
            EXPECT_EQ(total - detailed, g.counted);
            EXPECT_LE(g.marks, page_gathered_cells);
            if (total > detailed) {
                EXPECT_EQ((long)detailed + 1, g.first);
                EXPECT_LT(g.marks, total - detailed) << "gathered by cell";
            }
        }
        EXPECT_EQ(detailed, count_of(page_data(page), "{\"n\":"));
        EXPECT_NE(std::string::npos, page.find(u8"Места ошибок: " + std::to_string(total / 1000) +
                                               u8"\u00A0"))
            << "the heading counts every place";
    }
    // 100 000 places make no larger a page than 20 000 on the same path.
    EXPECT_LT(sizes[4], sizes[3] * 11 / 10);
    EXPECT_LT(sizes[4], 8u * 1024 * 1024);
}

// ---- the detailed places in a spool ----------------------------------------

// The summary of `record` fed as a run feeds it, its lines with texts
// ("O<n><&>" and "S<n>", every third output text cut) and each place `lag`
// lines after its newest (-1: every place before the lines), its places
// spooled to `spool` (NULL: kept in memory).
void feed_record(const conversion_record &record, int lag, FILE *spool, page_summary *summary)
{
    start_page_summary(summary);
    page_summary_use_spool(summary, spool);
    auto newest_of = [](const report_place &place) {
        int32_t newest = 0;
        for (int32_t line : place.out_lines)
            newest = std::max(newest, line);
        return newest;
    };
    size_t next = 0;
    for (; lag < 0 && next < record.places.size(); next++)
        page_summary_add_place(summary, record.places[next], record.errors);
    for (const report_line &line : record.lines) {
        report_line_texts texts = texts_of("O" + std::to_string(line.out_line) + "<&>",
                                           "S" + std::to_string(line.src_line),
                                           line.out_line % 3 == 0, false);
        page_summary_add_line(summary, line, &texts);
        while (next < record.places.size() &&
               line.out_line >= newest_of(record.places[next]) + lag)
            page_summary_add_place(summary, record.places[next++], record.errors);
    }
    for (; next < record.places.size(); next++)
        page_summary_add_place(summary, record.places[next], record.errors);
    finish_page_summary(summary, record);
}

// A raster with places every `place_every` lines whose errors have each
// kind of need, quote source lines (one with markup) or no line at all.
conversion_record varied_places_record(int blocks, int place_every)
{
    conversion_record record = raster_record(blocks, 7, place_every);
    for (size_t p = 0; p < record.places.size(); p++) {
        report_place &place = record.places[p];
        report_error &error = record.errors[(size_t)place.errors[0]];
        error.message = "N" + std::to_string(p) + " error\nsecond line <b>";
        error.need.kind = (int32_t)(p % 3); // none, window, arc
        error.need.window_mm = 0.5 + (double)p / 7.0;
        error.need.arc_chord_mm = 0.0123 * (double)p;
        place.src_lines = {(int32_t)p + 1, (int32_t)p + 2};
        place.src_texts = {"N" + std::to_string(p) + "X1</script>\n", "N2Y1\r\n"};
        if (p % 97 == 3)
            place.out_lines.clear(); // quotes no line: at the end of the path
    }
    return record;
}

// The page of places read back from the spool is the page of places kept
// in memory, however the places come: before their lines, after them, in
// bins or exact pieces of feed, past the detailed ones, or in a run that
// failed half-way; and the places then are in the spool, not in memory.
TEST(PageSummary, SpooledPlacesGiveTheSamePage)
{
    struct spool_case {
        const char *name;
        int blocks, place_every, lag;
        bool failed;
    };
    const std::vector<spool_case> cases = {
        {"few places, exact feeds, each after its lines", 2000, 50, 5, false},
        {"places before their lines", 20000, 10, -1, false},
        {"places the moment their newest line came", 20000, 10, 0, false},
        {"12 000 places, feeds in bins", 24000, 2, 8, false},
        {"a run that failed half-way", 20000, 10, 5, true},
    };
    for (const spool_case &c : cases) {
        SCOPED_TRACE(c.name);
        conversion_record record = varied_places_record(c.blocks, c.place_every);
        if (c.failed) {
            record.result.valtor_error = -2;
            record.lines.resize(record.lines.size() / 2);
        }
        FILE *spool = std::tmpfile();
        ASSERT_NE(nullptr, spool);
        page_summary kept, spooled;
        feed_record(record, c.lag, nullptr, &kept);
        feed_record(record, c.lag, spool, &spooled);
        EXPECT_EQ(std::min(record.places.size(), page_detailed_places), spooled.marks.size());
        EXPECT_TRUE(spooled.places.empty());
        EXPECT_TRUE(spooled.pending.empty());
        EXPECT_GT(spooled.spool_bytes, (int64_t)(100 * spooled.marks.size()));
        std::string from_memory, from_spool;
        EXPECT_EQ(0, compose_html_page(kept, &from_memory));
        EXPECT_EQ(0, compose_html_page(spooled, &from_spool));
        EXPECT_GT(from_memory.size(), 10000u);
        EXPECT_TRUE(from_memory == from_spool) << "the pages differ";
        if (!c.failed) {
            // the page with the places read back twice is the same too
            std::string again;
            EXPECT_EQ(0, compose_html_page(spooled, &again));
            EXPECT_TRUE(again == from_spool);
        }
        std::fclose(spool);
    }
}

// A place that quotes no line cannot find its point until the run ends (the
// end of the path): with a spool it goes there as it comes, and the page
// is that of the places kept in memory.
TEST(PageSummary, PlacesThatQuoteNoLineAreSpooledAsTheyCome)
{
    conversion_record record = varied_places_record(4000, 10);
    for (report_place &place : record.places)
        place.out_lines.clear();
    FILE *spool = std::tmpfile();
    ASSERT_NE(nullptr, spool);
    page_summary kept, spooled;
    start_page_summary(&spooled);
    page_summary_use_spool(&spooled, spool);
    for (const report_place &place : record.places)
        page_summary_add_place(&spooled, place, record.errors);
    EXPECT_TRUE(spooled.pending.empty()) << "none waits in memory";
    EXPECT_EQ(record.places.size(), spooled.at_end.size());
    for (size_t k = 0; k < record.lines.size(); k++) {
        report_line_texts texts = texts_of("O" + std::to_string(k), "S", false, true);
        page_summary_add_line(&spooled, record.lines[k], &texts);
    }
    finish_page_summary(&spooled, record);
    // the same lines and texts, the places kept in memory
    start_page_summary(&kept);
    for (const report_place &place : record.places)
        page_summary_add_place(&kept, place, record.errors);
    for (size_t k = 0; k < record.lines.size(); k++) {
        report_line_texts texts = texts_of("O" + std::to_string(k), "S", false, true);
        page_summary_add_line(&kept, record.lines[k], &texts);
    }
    finish_page_summary(&kept, record);
    std::string from_memory, from_spool;
    EXPECT_EQ(0, compose_html_page(kept, &from_memory));
    EXPECT_EQ(0, compose_html_page(spooled, &from_spool));
    EXPECT_TRUE(from_memory == from_spool) << "the pages differ";
    // every place stands at the last line's end on the top view
    const page_line &last = kept.places.back().at;
    EXPECT_EQ((int32_t)record.lines.size(), last.out_line);
    for (const page_place_mark &mark : spooled.marks) {
        EXPECT_EQ(last.end[0], mark.end[0]);
        EXPECT_EQ(last.end_s, mark.end_s);
    }
    std::fclose(spool);
}

// A spool that cannot be written, or read back whole, fails the page: no
// page is made from what is left of it.
TEST(PageSummary, SpoolFaultsFailThePage)
{
    conversion_record record = varied_places_record(4000, 10);
    const std::string whole_path = std::string(::testing::TempDir()) + "h33_spool_faults";
    {
        // a file open for reading only: every write to it fails
        FILE *make = std::fopen(whole_path.c_str(), "wb");
        ASSERT_NE(nullptr, make);
        std::fclose(make);
        FILE *read_only = std::fopen(whole_path.c_str(), "rb");
        ASSERT_NE(nullptr, read_only);
        page_summary summary;
        feed_record(record, 5, read_only, &summary);
        EXPECT_TRUE(summary.spool_failed);
        std::string page;
        EXPECT_EQ(-1, compose_html_page(summary, &page));
        FILE *out = std::tmpfile();
        ASSERT_NE(nullptr, out);
        EXPECT_EQ(-1, write_html_page(out, summary));
        std::fclose(out);
        std::fclose(read_only);
    }
    {
        // a spool cut short after the run: its last places cannot be read
        FILE *spool = std::tmpfile();
        ASSERT_NE(nullptr, spool);
        page_summary summary;
        feed_record(record, 5, spool, &summary);
        EXPECT_FALSE(summary.spool_failed);
        std::string page;
        ASSERT_EQ(0, compose_html_page(summary, &page));
        ASSERT_EQ(0, ftruncate(fileno(spool), (off_t)(summary.spool_bytes - 10)));
        EXPECT_EQ(-1, compose_html_page(summary, &page));
        std::fclose(spool);
    }
    std::remove(whole_path.c_str());
}

struct arc_case {
    const char *name;
    int plane, motion;
    float move[3], offsets[3];
    float centre[3]; // mm from the arc's start point; all 0: drawn as its chord
};

// An arc whose radii are not both finite (a NaN or infinite word in the
// record) is drawn as its chord: only its end point, and no angle made of
// a NaN turned into a count of steps (the sanitizer build sees that).
// A long program whose every line has texts of the longest kept length:
// the store of texts stays bounded (compacted to the lines still kept), and
// every kept line still finds its own texts after the compactions.
TEST(PageSummary, TextsOfKeptLinesStayTheirsInBoundedMemory)
{
    conversion_record record = raster_record(800000, 5, 997);
    page_summary summary;
    start_page_summary(&summary);
    for (const report_place &place : record.places)
        page_summary_add_place(&summary, place, record.errors);
    // Each line's texts name its own number: "O<n>" and "S<n>", padded.
    auto text_of = [](char kind, int32_t out_line) {
        std::string text = kind + std::to_string(out_line);
        return text + std::string(line_text_kept - text.size(), kind == 'O' ? '.' : '-');
    };
    size_t largest = 0;
    for (const report_line &line : record.lines) {
        report_line_texts texts = texts_of(text_of('O', line.out_line),
                                           text_of('S', line.out_line), false, false);
        page_summary_add_line(&summary, line, &texts);
        largest = std::max(largest, summary.texts.size());
    }
    finish_page_summary(&summary, record);
    // Kept: the lines of the segments, pieces or bins, places and recent
    // lines, 164 bytes each (a word and two texts); the store at most
    // twice that, or its floor, and one line more.  (The lines about the
    // places keep their feeds only, no texts.)
    size_t kept = page_plan_segments + 2 * page_side_segments + page_feed_pieces +
                  page_recent_lines + record.places.size();
    const size_t entry = 4 + 2 * line_text_kept;
    EXPECT_LE(largest, std::max(page_texts_floor, 2 * kept * entry) + entry);
    EXPECT_LT(largest, record.lines.size() * 2 * line_text_kept / 8) << "compacted as it went";
    size_t checked = 0;
    auto check = [&](const page_line &line) {
        if (line.out_line <= 0)
            return;
        checked++;
        ASSERT_EQ(text_of('O', line.out_line), kept_output_text(summary, line));
        ASSERT_EQ(text_of('S', line.out_line), kept_source_text(summary, line));
    };
    for (const path_view_summary &view : summary.views)
        for (const view_segment &segment : view.segments)
            check(segment.line);
    for (const feed_bin &bin : summary.bins)
        if (bin.reached)
            check(bin.lowest);
    for (const page_place &place : summary.places)
        check(place.at);
    EXPECT_GT(checked, 10000u);
    EXPECT_FALSE(summary.feed_exact) << "the feed in bins: their lowest lines checked";
}

// The longest texts on every line of a path that fills every budget of
// the plots, with thousands of places: the page keeps within 8 MB, its
// lines' texts within page_text_bytes (then null, "not kept"), and the
// first lines keep theirs; texts of markup characters, six bytes each as
// JSON escapes, too.
TEST(ReportHtmlPage, LineTextsKeepThePageWithinItsBound)
{
    struct bound_case {
        const char *name;
        char filler;
        int places;
        size_t quoted; /* source lines each place quotes, of 99 characters */
    };
    const std::vector<bound_case> cases = {
        {"80 characters a text, no places", '.', 0, 0},
        {"80 characters a text, 50 000 places", '.', 50000, 0},
        {"80 markup characters a text, 50 000 places", '<', 50000, 0},
        {"50 000 places quoting 20 long source lines each", '.', 50000, 20},
    };
    for (const bound_case &c : cases) {
        SCOPED_TRACE(c.name);
        conversion_record record = random_walk_record(1000000, 0);
        for (int k = 0; k < c.places; k++) {
            report_error error{};
            error.number = k + 1;
            error.code = -11;
            error.message = "error";
            error.place = k + 1;
            error.out_lines = {k * 20 + 1, k * 20 + 2};
            report_place place{};
            place.number = k + 1;
            place.errors.assign(1, k);
            place.out_lines = error.out_lines;
            for (size_t q = 0; q < c.quoted; q++) {
                place.src_lines.push_back(k * 20 + 1 + (int32_t)q);
                place.src_texts.push_back(std::string(99, 'q'));
            }
            record.errors.push_back(error);
            record.places.push_back(place);
        }
        page_summary summary;
        start_page_summary(&summary);
        for (const report_place &place : record.places)
            page_summary_add_place(&summary, place, record.errors);
        const std::string fill(line_text_kept, c.filler);
        for (const report_line &line : record.lines) {
            report_line_texts texts = texts_of(fill, fill, true, true);
            page_summary_add_line(&summary, line, &texts);
        }
        finish_page_summary(&summary, record);
        std::string page;
        compose_html_page(summary, &page);
        EXPECT_LT(page.size(), 8u * 1024 * 1024);
        std::string lines = between(page_data(page), "\"lines\":[\n", "]}");
        // The texts' bytes: the lines' entries less what they hold besides.
        size_t texts = 0, nulls = 0;
        for (size_t at = lines.find(",\""); at != std::string::npos; at = lines.find(",\"", at + 1)) {
            size_t end = lines.find('"', at + 2);
            while (lines[end - 1] == '\\')
                end = lines.find('"', end + 1);
            texts += end + 1 - (at + 1);
        }
        nulls = count_of(lines, ",null");
        EXPECT_LE(texts, page_text_bytes);
        EXPECT_GT(nulls, 0u);
        if (c.quoted == 0) {
            EXPECT_GT(texts, page_text_bytes * 9 / 10) << "the texts fill their bound first";
            EXPECT_EQ(0u, count_of(lines.substr(0, lines.find('\n', 1)), "null"))
                << "the first lines keep theirs";
        } else {
            // The places' quoted lines came first: the first place keeps
            // its texts, the last detailed one's are not kept.
            std::string data = page_data(page);
            EXPECT_NE(std::string::npos, data.find("{\"n\":1,\"lines\":[1,2],\"src\":[[1,\"qqq"));
            EXPECT_NE(std::string::npos, data.find("{\"n\":" + std::to_string(page_detailed_places) +
                                                   ",\"lines\":[99981,99982],\"src\":[[99981,null]"));
        }
    }
}

TEST(ReportPlot, ArcsWithoutFiniteRadiiAreDrawnAsTheirChord)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float moves[][3] = {{nan, inf, 0}, {inf, inf, 0}, {10, inf, 0}};
    const float offsets[][3] = {{10, 0, 0}, {inf, 0, 0}, {0, 10, 0}};
    for (const auto &move : moves) {
        for (const auto &offset : offsets) {
            report_line line = move_line(2, move[0], move[1], move[2], 500);
            line.is_arc = 1;
            line.motion = 2;
            line.plane = 17;
            std::copy(offset, offset + 3, line.offsets_mm);
            std::vector<float> points;
            const float start[3] = {0, 0, 0};
            line_path_points(line, start, &points);
            EXPECT_EQ(3u, points.size()) << move[0] << " " << move[1] << " / " << offset[0];
        }
    }
}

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
        report_line line = move_line(2, c.move[0], c.move[1], c.move[2], 500);
        line.is_arc = 1;
        line.motion = c.motion;
        line.plane = c.plane;
        std::copy(c.offsets, c.offsets + 3, line.offsets_mm);
        std::vector<float> points;
        const float start[3] = {2, 3, 4};
        line_path_points(line, start, &points);
        ASSERT_EQ(0u, points.size() % 3) << c.name;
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

// The advice at the top of the page: each setting's value as its grid
// prints it, with the bound, the set value and the count one step short;
// a setting without a value says why and what in the program to change;
// no advice on a page without errors, on a failed run's page or when it
// was not worked out.
TEST(ReportHtmlAdvice, EachSettingSaysItsValueOrWhatToChange)
{
    report_settings settings{};
    settings.acceleration = 5;
    settings.arc_brake_distance = 50;
    settings.reverse_feed_limit = 100;
    report_advice_value none_in_range{};
    none_in_range.why_none = "no_value_in_range";
    report_advice_value not_monotone{};
    not_monotone.why_none = "not_monotone";
    report_advice_value unread{};
    unread.why_none = "source_unread";
    auto found = [](double value, int at_least, int short_errors) {
        report_advice_value v{};
        v.found = 1;
        v.value = value;
        v.at_least = at_least;
        v.errors_one_step_short = short_errors;
        return v;
    };
    struct advice_case {
        const char *name;
        report_advice_value acceleration, arc, reverse;
        std::vector<std::string> texts; /* each in the section, in this order */
    } cases[] = {
        {"values found", found(25.0, 1, 2), found(1.245, 0, 3), found(641, 1, 2),
         {u8"Ускорение не ниже 25.00\u00A0мм/с²</b> (сейчас 5.00; при 24.99 ошибок 2)",
          u8"Дистанция торможения на окружности не больше 1.245\u00A0мм</b> (сейчас 50.000; "
          u8"при 1.246 ошибок 3)",
          u8"Подача при полном реверсе не ниже 641\u00A0мм/мин</b> (сейчас 100; при 640 ошибок 2)"}},
        {"reverse feed lowered", found(17.5, 1, 1), found(0.5, 0, 1), found(60, 0, 4),
         {u8"не ниже 17.50", u8"не больше 0.500", u8"Подача при полном реверсе не больше "
          u8"60\u00A0мм/мин</b> (сейчас 100; при 61 ошибок 4)"}},
        {"no value in range", none_in_range, none_in_range, none_in_range,
         {u8"Ускорение: значения нет</b> — даже наибольшее допустимое значение "
          u8"2400.00\u00A0мм/с² оставляет ошибки; в программе удлините перемещения",
          u8"Дистанция торможения на окружности: значения нет</b> — даже наименьшее допустимое "
          u8"значение 0.160\u00A0мм оставляет ошибки; в программе измените короткие дуги",
          u8"Подача при полном реверсе: значения нет</b> — ни одно допустимое значение "
          u8"(1–1200\u00A0мм/мин) не убирает все ошибки"}},
        {"no single threshold", not_monotone, unread, not_monotone,
         {u8"Ускорение: значения нет</b> — ошибки то исчезают, то появляются снова",
          u8"окружности: значения нет</b> — исходная программа больше не читается",
          u8"реверсе: значения нет</b> — ошибки то исчезают"}},
    };
    for (const advice_case &c : cases) {
        report_advice advice{};
        advice.worked_out = 1;
        advice.acceleration = c.acceleration;
        advice.arc_brake_distance = c.arc;
        advice.reverse_feed = c.reverse;
        report_result result{};
        result.error_count = 7;
        std::string page;
        write_advice(&page, advice, settings, result);
        size_t at = 0;
        for (const std::string &text : c.texts) {
            size_t found_at = page.find(text, at);
            EXPECT_NE(found_at, std::string::npos) << c.name << ": no \"" << text << "\" in\n"
                                                   << page;
            if (found_at != std::string::npos)
                at = found_at + text.size();
        }
        EXPECT_EQ(count_of(page, "<li>"), 3u) << c.name;

        std::string silent;
        result.error_count = 0;
        write_advice(&silent, advice, settings, result);
        result.error_count = 7;
        result.valtor_error = -1;
        write_advice(&silent, advice, settings, result);
        result.valtor_error = 0;
        advice.worked_out = 0;
        write_advice(&silent, advice, settings, result);
        EXPECT_EQ(silent, "") << c.name;
    }
}

// The page puts the advice before the settings' table, and only when it
// was worked out.
TEST(ReportHtmlAdvice, PageShowsTheAdviceAtTheTop)
{
    conversion_record record = raster_record(40, 10, 20);
    record.result.error_count = 2;
    record.advice.worked_out = 1;
    record.advice.acceleration.found = 1;
    record.advice.acceleration.value = 25;
    record.advice.acceleration.at_least = 1;
    record.advice.acceleration.errors_one_step_short = 2;
    record.advice.arc_brake_distance.why_none = "no_value_in_range";
    record.advice.reverse_feed.why_none = "no_value_in_range";
    std::string page;
    compose_html_report(record, &page);
    size_t advice = page.find(u8"Ускорение не ниже 25.00");
    ASSERT_NE(advice, std::string::npos);
    EXPECT_LT(advice, page.find(u8"<caption>Настройки"));
    record.advice.worked_out = 0;
    compose_html_report(record, &page);
    EXPECT_EQ(page.find("id=\"advice\""), std::string::npos);
}
