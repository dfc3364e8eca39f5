/* The HTML report: one self-contained UTF-8 page of a conversion record.
 *
 * The page holds a summary (settings, check sums, times, errors, the lines
 * each reason changed), the tool path seen from above (and from the side
 * for a program that moves in space) coloured by the written feed, the
 * programmed and written feed along the path, and the list of error places.
 * The plots are inline SVG reduced to screen resolution (report_plot.cpp);
 * every inserted block keeps a mark of its own on the top view
 * (data-inserted, its output line) and every error place one mark on each
 * plot (data-error-place, its number).  Style and script are inline and the
 * page forbids itself every request (Content-Security-Policy).
 *
 * Every text from the record (paths, messages, block texts) is escaped, and
 * bytes that are not UTF-8 are replaced, so that no input can change the
 * page's markup.  The page's own labels are UTF-8 literals (u8"..."): the
 * page is UTF-8, whatever charset the plug-in's listing texts use. */
#include <algorithm>
#include <cstdarg>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "conversion_record.h"
#include "report_html.h"
#include "report_text.h"
#include "report_html_assets.h"
#include "report_plot.h"
#include "run_report.h"
#include "valtor.h"

namespace {

/* Points of each path view and vertices of each feed line at most. */
constexpr size_t view_point_budget = 12000;
constexpr size_t feed_point_budget = 40000;
/* A reduced feed line is drawn exactly around each error place, over at
 * most this many lines a place and this many vertices in all. */
constexpr size_t detail_lines_per_place = 400;
constexpr size_t detail_point_budget = 100000;
/* Marks of more inserted blocks than this hide the path: they are drawn
 * hidden, and the page's switch shows them. */
constexpr size_t inserted_shown_at_most = 5000;
/* Error places listed with their messages and needs; the later ones are
 * listed on one line each (number, links, lines), so that a program with ten
 * thousand places gives a page of 13 MB rather than 34 MB. */
constexpr size_t places_in_full = 1000;

/* Plot sizes in viewBox units (pixels at 100 %): the whole picture and the
 * margins that hold the axes. */
constexpr double margin_left = 66, margin_right = 14, margin_top = 12, margin_bottom = 44;
constexpr double plan_width = 900, flat_plan_width = 1400, side_width = 600, feed_width = 1400,
                 feed_height = 360;

/* The page grows by appending; the writes happen once, at the end. */
void append(std::string *page, const char *text)
{
    page->append(text);
}

/* A number in the shortest of "%.*f" with at most `decimals` decimals.
 * Numbers are kept within +-1e30 and a NaN is 0: a word value beyond a
 * float's range makes an infinite length, and SVG (which reads its numbers
 * as floats) and the page's script take only finite ones. */
void append_number(std::string *page, double value, int decimals)
{
    constexpr double largest = 1e30;
    if (std::isnan(value))
        value = 0.0;
    value = std::min(std::max(value, -largest), largest);
    char text[96];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    char *point = std::strchr(text, '.');
    if (point != nullptr) {
        char *end = text + std::strlen(text);
        while (end > point + 1 && end[-1] == '0')
            *--end = '\0';
        if (end == point + 1)
            *point = '\0';
    }
    page->append(std::strcmp(text, "-0") == 0 ? "0" : text);
}

/* A printf-formatted text of the page's own, whole whatever its length. */
void append_format(std::string *page, const char *format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;
void append_format(std::string *page, const char *format, ...)
{
    char text[512];
    va_list args, again;
    va_start(args, format);
    va_copy(again, args);
    int length = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (length >= (int)sizeof text) {
        size_t at = page->size();
        page->resize(at + (size_t)length + 1);
        std::vsnprintf(&(*page)[at], (size_t)length + 1, format, again);
        page->resize(at + (size_t)length);
    } else if (length > 0) {
        page->append(text, (size_t)length);
    }
    va_end(again);
}

} // namespace

void append_html_text(std::string *page, const char *text, size_t size)
{
    const unsigned char *p = (const unsigned char *)text;
    size_t i = 0;
    while (i < size) {
        unsigned char c = p[i];
        switch (c) {
        case '&':
            page->append("&amp;");
            i++;
            continue;
        case '<':
            page->append("&lt;");
            i++;
            continue;
        case '>':
            page->append("&gt;");
            i++;
            continue;
        case '"':
            page->append("&quot;");
            i++;
            continue;
        case '\'':
            page->append("&#39;");
            i++;
            continue;
        default: break;
        }
        if ((c < 0x20 && c != '\n' && c != '\t') || c == 0x7F) {
            page->append(u8"\uFFFD"); /* a control character is not text */
            i++;
            continue;
        }
        size_t length = utf8_sequence_length(p + i, size - i);
        if (length == 0) {
            page->append(u8"\uFFFD");
            i++;
            continue;
        }
        page->append(text + i, length);
        i += length;
    }
}

namespace {

/* A text of the record, escaped (see append_html_text). */
void append_text(std::string *page, const std::string &text)
{
    append_html_text(page, text.data(), text.size());
}

/* The file name part of a path (after the last '/' or '\'). */
std::string file_name_of(const std::string &path)
{
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

/* ---- the record read for the page ------------------------------------- */

/* What the page derives from the record once. */
struct page_facts {
    path_trace trace;
    feed_scale scale;
    int32_t highest_feed; /* mm/min, written or programmed: the feed plot's top */
    size_t inserted;      /* lines the conversion inserted */
    size_t lines_of_kind[report_line_kind_count];
    size_t lines_with_reason[report_reason_count];
    /* Per place: the output line (index) its marks stand at, the path
     * stretch its band covers (mm), and its title text. */
    std::vector<long> place_line;
    std::vector<double> place_from, place_to;
};

/* A block the conversion added: it has no source line and no move. */
bool is_inserted(const report_line &line)
{
    return line.kind == line_corner_braking || line.kind == line_stop;
}

/* Index of output line `out_line` in the record, -1 when it has none. */
long line_index(const conversion_record &record, int32_t out_line)
{
    long index = (long)out_line - 1;
    if (index < 0 || index >= (long)record.lines.size())
        return -1;
    return index;
}

/* The path length (mm) where line `index` starts. */
double start_of_line(const path_trace &trace, long index)
{
    return index > 0 ? trace.s[(size_t)index - 1] : 0.0;
}

/* Everything the sections share, computed once: the traced path, the
 * counts of the summary, the feed scale and where each place is marked. */
void gather_facts(const conversion_record &record, page_facts *facts)
{
    trace_tool_path(record.lines, &facts->trace);
    int32_t highest_written = 0; /* mm/min, of the moves: the colour scale's top */
    facts->highest_feed = 0;
    facts->inserted = 0;
    std::fill(std::begin(facts->lines_of_kind), std::end(facts->lines_of_kind), 0);
    std::fill(std::begin(facts->lines_with_reason), std::end(facts->lines_with_reason), 0);
    for (const report_line &line : record.lines) {
        if (line.kind >= 0 && line.kind < report_line_kind_count)
            facts->lines_of_kind[line.kind]++;
        if (is_inserted(line))
            facts->inserted++;
        for (int bit = 0; bit < report_reason_count; bit++)
            if (line.reasons & (1u << bit))
                facts->lines_with_reason[bit]++;
        if (line.kind != line_header) {
            facts->highest_feed =
                std::max(facts->highest_feed, std::max(line.feed, line.programmed_feed));
            if (line.has_move)
                highest_written = std::max(highest_written, line.feed);
        }
    }
    facts->scale = make_feed_scale(highest_written);

    /* A place stands at the newest block it quotes; a place that quotes
     * none (a failed run) at the end of the path. */
    const path_trace &trace = facts->trace;
    long last = (long)record.lines.size() - 1;
    for (const report_place &place : record.places) {
        long newest = -1, oldest = -1;
        for (int32_t out_line : place.out_lines) {
            long index = line_index(record, out_line);
            if (index < 0)
                continue;
            newest = std::max(newest, index);
            oldest = oldest < 0 ? index : std::min(oldest, index);
        }
        double window = 0.0;
        for (int32_t e : place.errors)
            if (e >= 0 && e < (long)record.errors.size() &&
                record.errors[(size_t)e].need.kind == need_window_braking)
                window = std::max(window, record.errors[(size_t)e].need.window_mm);
        if (newest < 0)
            newest = oldest = last;
        facts->place_line.push_back(newest);
        double from = newest >= 0 ? start_of_line(trace, oldest) : 0.0;
        double to = newest >= 0 ? trace.s[(size_t)newest] : 0.0;
        if (newest >= 0 && window > 0.0)
            from = std::min(from, start_of_line(trace, newest) - window);
        facts->place_from.push_back(std::max(0.0, from));
        facts->place_to.push_back(to);
    }
}

/* ---- head and summary -------------------------------------------------- */

/* The head: charset, the policy that forbids every request, the title
 * (the source file's name) and the style sheet. */
void write_head(std::string *page, const conversion_record &record)
{
    append(page, "<!DOCTYPE html>\n<html lang=\"ru\">\n<head>\n<meta charset=\"utf-8\">\n"
                 "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
                 "style-src 'unsafe-inline'; script-src 'unsafe-inline'\">\n"
                 "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                 "<title>");
    append(page, u8"Отчёт о преобразовании: ");
    append_text(page, file_name_of(record.source_path));
    append(page, "</title>\n<style>");
    append(page, report_page_style);
    append(page, "</style>\n</head>\n");
}

/* One figure of the summary's first row; css_class "bad" or "ok" colours
 * it, "" does not. */
void write_card(std::string *page, const char *css_class, const char *caption,
                const std::string &value)
{
    append_format(page, "<div class=\"card%s%s\"><span>", *css_class ? " " : "", css_class);
    append(page, caption);
    append(page, "</span><b>");
    append(page, value.c_str());
    append(page, "</b></div>\n");
}

/* A time as the listing shows it: seconds, minutes, hours and minutes. */
std::string time_text(double seconds)
{
    float minutes, rest;
    int32_t hours;
    post_time_figures((float)seconds, &minutes, &hours, &rest);
    char text[128];
    std::snprintf(text, sizeof text, u8"%.0f с = %.1f мин = %d ч %.1f мин", seconds,
                  (double)minutes, (int)hours, (double)rest);
    return text;
}

/* A row of name and value (already markup-safe) of a summary table. */
void write_row(std::string *page, const char *name, const std::string &value)
{
    append(page, "<tr><th>");
    append(page, name);
    append(page, "</th><td class=\"n\">");
    append(page, value.c_str());
    append(page, "</td></tr>\n");
}

/* One number as printf formats it (a format of the page's own). */
std::string formatted(const char *format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

/* Russian names of the line kinds and reasons, in the order of their
 * values and bits. */
const char *const kind_titles[report_line_kind_count] = {
    u8"строки заголовка", u8"кадры исходной программы", u8"вставленные кадры торможения в углу",
    u8"вставленные кадры останова"};
const char *const reason_titles[report_reason_count] = {
    u8"наибольшая подача (холостого хода)",
    u8"короткое перемещение (до 0,21 мм): двойная подача реверса",
    u8"подача после короткого перемещения восстановлена",
    u8"центростремительный предел дуги",
    u8"подача в углу",
    u8"понижена обратным проходом торможения",
    u8"короткая дуга идёт с подачей следующего кадра",
    u8"код подачи (две значащие цифры)",
    u8"слово F снято у кадра без перемещения",
    u8"строка только с подачей пропущена, её подача не взята",
    u8"останов перед кадром без перемещения",
    u8"слово F с подачей без кодирования (читается как код подачи)"};

/* The page's header and its summary section. */
void write_summary(std::string *page, const conversion_record &record, const page_facts &facts)
{
    const report_result &result = record.result;
    const report_settings &settings = record.settings;
    append(page, "<header>\n<h1>");
    append(page, u8"Отчёт о преобразовании программы");
    append(page, "</h1>\n<p class=\"files\">");
    append(page, u8"Исходная программа: <code>");
    append_text(page, record.source_path);
    append(page, u8"</code><br>Выходная программа: <code>");
    append_text(page, record.output_path);
    append(page, "</code></p>\n</header>\n<section id=\"summary\">\n<h2>");
    append(page, u8"Итог");
    append(page, "</h2>\n<div class=\"cards\">\n");
    write_card(page, result.error_count > 0 ? "bad" : "ok", u8"Ошибок при преобразовании",
               std::to_string(result.error_count));
    if (result.valtor_error != 0)
        write_card(page, "bad", u8"Преобразование не выполнено, код",
                   std::to_string(result.valtor_error));
    write_card(page, "", u8"Время выполнения", formatted(u8"%.0f с", result.time_s));
    write_card(page, "", u8"Строк в выходной программе", std::to_string(record.lines.size()));
    write_card(page, "", u8"Вставлено кадров", std::to_string(facts.inserted));
    double path_length = facts.trace.s.empty() ? 0.0 : facts.trace.s.back();
    write_card(page, "", u8"Длина пути", formatted(u8"%.1f мм", path_length));
    append(page, "</div>\n");
    if (result.error_count > 0)
        append(page, u8"<p class=\"bad-text\">Программу использовать нельзя: исправьте исходную "
                     u8"программу в местах ошибок (список внизу страницы) или настройки.</p>\n");

    append(page, "<div class=\"tables\">\n<table>\n<caption>");
    append(page, u8"Настройки");
    append(page, "</caption>\n");
    write_row(page, u8"Подача при полном реверсе, мм/мин",
              formatted("%.0f", settings.reverse_feed_limit));
    write_row(page, u8"Наибольшая подача (холостого хода), мм/мин",
              formatted("%.0f", settings.max_feed));
    write_row(page, u8"Ускорение, мм/с²", formatted("%.0f", settings.acceleration));
    write_row(page, u8"Центростремительное ускорение, мм/с²",
              formatted("%.0f", settings.centripetal_acceleration));
    write_row(page, u8"Дистанция торможения на окружности, мм",
              formatted("%.2f", settings.arc_brake_distance));
    write_row(page, u8"Номера кадров",
              settings.five_digit_numbering != 0 ? u8"пятизначные" : u8"трёхзначные");
    write_row(page, u8"Подачи записаны",
              settings.feed_coding == 1 ? u8"кодами H33" : u8"числами, мм/мин");
    append(page, "</table>\n<table>\n<caption>");
    append(page, u8"Результаты");
    append(page, "</caption>\n");
    write_row(page,
              "SUMX, "
              u8"мм",
              formatted("%.2f", result.sum_x));
    write_row(page,
              "SUMY, "
              u8"мм",
              formatted("%.2f", result.sum_y));
    write_row(page,
              "SUMZ, "
              u8"мм",
              formatted("%.2f", result.sum_z));
    write_row(page, u8"Время выполнения", time_text(result.time_s));
    write_row(page, u8"Время с 0,33 с на кадр", time_text(result.time2_s));
    write_row(page, u8"Ошибок", std::to_string(result.error_count));
    write_row(page, u8"Мест ошибок", std::to_string(record.places.size()));
    append(page, "</table>\n<table>\n<caption>");
    append(page, u8"Строки выходной программы");
    append(page, "</caption>\n");
    for (int kind = 0; kind < report_line_kind_count; kind++)
        write_row(page, kind_titles[kind], std::to_string(facts.lines_of_kind[kind]));
    write_row(page, u8"исходные строки, вошедшие в другие", std::to_string(record.folded.size()));
    append(page, "</table>\n<table>\n<caption>");
    append(page, u8"Подачи, изменённые по причине");
    append(page, "</caption>\n<tr><th>");
    append(page, u8"причина");
    append(page, "</th><th>");
    append(page, u8"строк");
    append(page, "</th></tr>\n");
    for (int bit = 0; bit < report_reason_count; bit++)
        write_row(page, reason_titles[bit], std::to_string(facts.lines_with_reason[bit]));
    append(page, "</table>\n</div>\n</section>\n");
}

/* ---- plots --------------------------------------------------------------- */

/* Decimals that show a step of `resolution` (mm or mm/min). */
int decimals_for(double resolution)
{
    if (!(resolution > 0.0))
        return 3;
    int d = (int)std::ceil(-std::log10(resolution)) + 1;
    return std::min(std::max(d, 0), 5);
}

/* "h v", the two coordinates of an SVG point. */
void append_point(std::string *page, double h, double v, int decimals)
{
    append_number(page, h, decimals);
    append(page, " ");
    append_number(page, v, decimals);
}

/* "M h v h0": a dot that keeps its size at every zoom (round caps, a
 * stroke that does not scale). */
void append_dot(std::string *page, const char *css_class, double h, double v, int decimals)
{
    append(page, "<path");
    if (css_class != nullptr)
        append_format(page, " class=\"%s\"", css_class);
    append(page, " d=\"M");
    append_point(page, h, v, decimals);
    append(page, "h0\"/>");
}

/* The opening of an svg.plot of `width` by `height` with its data bounds. */
void open_plot(std::string *page, const char *id, const char *kind, double width, double height,
               const double bounds[4], int decimals, const char *x_label, const char *y_label)
{
    append_format(page,
                  "<svg class=\"plot\" id=\"%s\" data-kind=\"%s\" viewBox=\"0 0 %.0f %.0f\" "
                  "data-area=\"%.0f %.0f %.0f %.0f\" data-bounds=\"",
                  id, kind, width, height, margin_left, margin_top,
                  width - margin_left - margin_right, height - margin_top - margin_bottom);
    for (int k = 0; k < 4; k++) {
        if (k > 0)
            append(page, " ");
        append_number(page, bounds[k], decimals);
    }
    append(page, "\" data-x-label=\"");
    append(page, x_label);
    append(page, "\" data-y-label=\"");
    append(page, y_label);
    append(page, "\" data-inserted-label=\"");
    append(page, u8"вставленный кадр, строка");
    append(page, "\" data-place-label=\"");
    append(page, u8"место ошибки");
    append_format(page,
                  "\">\n<defs><clipPath id=\"%s-clip\"><rect x=\"%.0f\" y=\"%.0f\" "
                  "width=\"%.0f\" height=\"%.0f\"/></clipPath></defs>\n"
                  "<rect class=\"frame\" x=\"%.0f\" y=\"%.0f\" width=\"%.0f\" height=\"%.0f\"/>\n"
                  "<g class=\"axes\"></g>\n<g clip-path=\"url(#%s-clip)\"><g class=\"content\">\n",
                  id, margin_left, margin_top, width - margin_left - margin_right,
                  height - margin_top - margin_bottom, margin_left, margin_top,
                  width - margin_left - margin_right, height - margin_top - margin_bottom, id);
}

/* Closes what open_plot opened. */
void close_plot(std::string *page)
{
    append(page, "</g></g>\n</svg>\n");
}

/* The mark of place p at (h, v): a dark dot under a coloured one; feed
 * plots add the band of its stretch first.  The page's script reads the
 * coordinates back from the dots and the band.  The top view's marks carry
 * data-error-place, so that the page has one such mark per place; the
 * same place's marks on the other plots carry data-place. */
void append_place_mark(std::string *page, const conversion_record &record, const page_facts &facts,
                       size_t p, double h, double v, int decimals, bool with_band, bool counted)
{
    append_format(page, "<g %s=\"%d\">", counted ? "data-error-place" : "data-place",
                  (int)record.places[p].number);
    if (with_band) {
        append(page, "<path class=\"band\" d=\"M");
        append_point(page, facts.place_from[p], 0.0, decimals);
        append(page, "H");
        append_number(page, facts.place_to[p], decimals);
        append(page, "V");
        append_number(page, facts.highest_feed > 0 ? facts.highest_feed : 1, decimals);
        append(page, "H");
        append_number(page, facts.place_from[p], decimals);
        append(page, "Z\"/>");
    }
    append_dot(page, nullptr, h, v, decimals);
    append_dot(page, nullptr, h, v, decimals);
    append(page, "</g>\n");
}

/* A path view: axes h and v (0, 1, 2 = X, Y, Z). */
void write_path_view(std::string *page, const conversion_record &record, const page_facts &facts,
                     const char *id, int h, int v, double width, double min_height,
                     double max_height, bool with_inserted)
{
    static const char *const axis_labels[3] = {u8"X, мм", u8"Y, мм", u8"Z, мм"};
    const path_trace &trace = facts.trace;
    view_drawing drawing;
    draw_path_view(record.lines, &trace, &facts.scale, h, v, view_point_budget, &drawing);
    int decimals = decimals_for(drawing.tolerance / 4.0);

    double span_h = std::max((double)trace.high[h] - trace.low[h], 1e-3);
    double span_v = std::max((double)trace.high[v] - trace.low[v], 1e-3);
    double area_width = width - margin_left - margin_right;
    double area_height = std::min(std::max(area_width * span_v / span_h, min_height), max_height);
    double bounds[4] = {trace.low[h], trace.low[v], trace.high[h], trace.high[v]};
    open_plot(page, id, "plan", width, area_height + margin_top + margin_bottom, bounds, decimals,
              axis_labels[h], axis_labels[v]);

    /* Phase 1: the path, one path element per feed class. */
    append(page, "<g class=\"trail\">\n");
    for (int feed_class = 0; feed_class < feed_class_count; feed_class++) {
        bool open = false;
        for (const view_polyline &polyline : drawing.polylines) {
            if (polyline.feed_class != feed_class)
                continue;
            if (!open)
                append_format(page, "<path class=\"f%d\" d=\"", feed_class);
            open = true;
            for (size_t k = 0; k + 1 < polyline.points.size(); k += 2) {
                append(page, k == 0 ? "M" : "L");
                append_point(page, polyline.points[k], polyline.points[k + 1], decimals);
            }
        }
        if (open)
            append(page, "\"/>\n");
    }
    append(page, "</g>\n");

    /* Phase 2: every inserted block, then every error place, as marks of
     * their own. */
    const float *axis[3] = {trace.x.data(), trace.y.data(), trace.z.data()};
    if (with_inserted) {
        append(page, "<g class=\"inserted\">\n");
        for (size_t i = 0; i < record.lines.size(); i++) {
            if (!is_inserted(record.lines[i]))
                continue;
            append_format(page, "<path data-inserted=\"%d\" d=\"M", (int)record.lines[i].out_line);
            append_point(page, axis[h][i], axis[v][i], decimals);
            append(page, "h0\"/>\n");
        }
        append(page, "</g>\n");
    }
    append(page, "<g class=\"errors\">\n");
    for (size_t p = 0; p < record.places.size(); p++) {
        long i = facts.place_line[p];
        double ph = i >= 0 ? axis[h][i] : 0.0, pv = i >= 0 ? axis[v][i] : 0.0;
        append_place_mark(page, record, facts, p, ph, pv, decimals, false, with_inserted);
    }
    append(page, "</g>\n");
    close_plot(page);
}

/* The zoom buttons of `plots`; with inserted >= 0 also the switch of the
 * inserted blocks' marks. */
void write_toolbar(std::string *page, const char *plots, long inserted)
{
    append_format(page, "<div class=\"tools\" data-for=\"%s\">", plots);
    append(page, u8"<button type=\"button\" data-zoom=\"1.5\" title=\"Увеличить\">+</button>"
                 u8"<button type=\"button\" data-zoom=\"0.6667\" title=\"Уменьшить\">−</button>"
                 u8"<button type=\"button\" data-zoom=\"reset\">Сбросить</button>");
    if (inserted >= 0)
        append_format(page,
                      u8"<label><input type=\"checkbox\" id=\"show-inserted\"%s> "
                      u8"вставленные кадры (%ld)</label>",
                      (size_t)inserted <= inserted_shown_at_most ? " checked" : "", inserted);
    append(page, u8"<span class=\"hint\">колесо — масштаб, перетаскивание — сдвиг, двойной щелчок "
                 u8"— сброс</span><span class=\"readout\"></span></div>\n");
}

/* The colour classes of the written feed (mm/min) and the marks' keys. */
void write_legend(std::string *page, const page_facts &facts)
{
    append(page, "<div class=\"legend\"><span>");
    append(page, u8"Записанная подача, мм/мин:");
    append(page, "</span><div><div class=\"scale\">");
    for (int k = 0; k < feed_class_count; k++)
        append_format(page, "<i style=\"background:var(--c%d)\"></i>", k);
    append(page, "</div><div class=\"ticks\">");
    for (int k = 0; k <= feed_class_count; k++) {
        append(page, "<span>");
        if (k == feed_class_count)
            append(page, "&ge;");
        append_number(page, facts.scale.step * k, 1);
        append(page, "</span>");
    }
    append(page, "</div></div><div class=\"keys\"><span><i class=\"key ins\"></i>");
    append(page, u8"вставленный кадр");
    append(page, "</span><span><i class=\"key err\"></i>");
    append(page, u8"место ошибки");
    append(page, "</span></div></div>\n");
}

/* The tool path: the top view, the side views of a program that moves in
 * space, the legend. */
void write_path_section(std::string *page, const conversion_record &record, const page_facts &facts)
{
    bool sides = facts.trace.moves_in_space != 0;
    append(page, "<section id=\"path\">\n<h2>");
    append(page, u8"Траектория инструмента");
    append(page, "</h2>\n");
    write_toolbar(page, sides ? "plan side-xz side-yz" : "plan", (long)facts.inserted);
    append_format(page, "<div class=\"views%s\">\n<figure><figcaption>", sides ? "" : " flat");
    append(page, u8"Вид сверху (XY), от начальной точки программы");
    append(page, "</figcaption>\n");
    write_path_view(page, record, facts, "plan", 0, 1, sides ? plan_width : flat_plan_width, 240,
                    sides ? 760 : 640, true);
    append(page, "</figure>\n");
    if (sides) {
        append(page, "<div class=\"side\">\n<figure><figcaption>");
        append(page, u8"Вид спереди (XZ)");
        append(page, "</figcaption>\n");
        write_path_view(page, record, facts, "side-xz", 0, 2, side_width, 140, 360, false);
        append(page, "</figure>\n<figure><figcaption>");
        append(page, u8"Вид сбоку (YZ)");
        append(page, "</figcaption>\n");
        write_path_view(page, record, facts, "side-yz", 1, 2, side_width, 140, 360, false);
        append(page, "</figure>\n</div>\n");
    }
    append(page, "</div>\n");
    write_legend(page, facts);
    append(page, "</section>\n");
}

/* The exact step lines of a reduced feed line around each error place:
 * from the start of the place's stretch to a few lines after its block. */
void append_place_details(std::string *page, const char *css_class, const conversion_record &record,
                          const page_facts &facts, profiled_feed which, int decimals)
{
    const std::vector<float> &ends = facts.trace.s;
    std::vector<float> s, feed;
    size_t drawn = 0;
    append_format(page, "<path class=\"%s detail\" d=\"", css_class);
    for (size_t p = 0; p < record.places.size() && drawn < detail_point_budget; p++) {
        long newest = facts.place_line[p];
        if (newest < 0)
            continue;
        size_t last = std::min((size_t)newest + 3, ends.size() - 1);
        size_t first =
            (size_t)(std::lower_bound(ends.begin(), ends.end(), (float)facts.place_from[p]) -
                     ends.begin());
        first = std::max(std::min(first, (size_t)newest),
                         last >= detail_lines_per_place ? last - detail_lines_per_place : 0);
        feed_steps(record.lines, &facts.trace, which, first, last, &s, &feed);
        for (size_t k = 0; k < s.size(); k++) {
            append(page, k == 0 ? "M" : "L");
            append_point(page, s[k], feed[k], decimals);
        }
        drawn += s.size();
    }
    append(page, "\"/>\n");
}

/* A feed line: the step line itself, or for a reduced profile the band
 * from the lowest to the highest feed of each stretch and the line of the
 * stretches' means. */
void append_profile(std::string *page, const char *css_class, const feed_profile &profile,
                    int decimals)
{
    if (profile.exact) {
        if (profile.s.empty())
            return;
        append_format(page, "<path class=\"%s\" d=\"", css_class);
        for (size_t k = 0; k < profile.s.size(); k++) {
            append(page, k == 0 ? "M" : "L");
            append_point(page, profile.s[k], profile.feed[k], decimals);
        }
        append(page, "\"/>\n");
        return;
    }
    size_t n = profile.mean.size();
    append_format(page, "<path class=\"%s-band\" d=\"M", css_class);
    for (size_t k = 0; k < n; k++) {
        append(page, k == 0 ? "" : "L");
        append_point(page, profile.stretch * k, profile.high[k], 0);
        append(page, "H");
        append_number(page, profile.stretch * (k + 1), decimals);
    }
    for (size_t k = n; k-- > 0;) {
        append(page, "L");
        append_point(page, profile.stretch * (k + 1), profile.low[k], 0);
        append(page, "H");
        append_number(page, profile.stretch * k, decimals);
    }
    append_format(page, "Z\"/>\n<path class=\"%s reduced\" d=\"", css_class);
    for (size_t k = 0; k < n; k++) {
        append(page, k == 0 ? "M" : "L");
        append_number(page, profile.stretch * (k + 0.5), decimals);
        append(page, " ");
        append_number(page, profile.mean[k], 0);
    }
    append(page, "\"/>\n");
}

/* The programmed and written feed over the path length, with the marks
 * and bands of the error places. */
void write_feed_section(std::string *page, const conversion_record &record, const page_facts &facts)
{
    const path_trace &trace = facts.trace;
    double length = trace.s.empty() ? 0.0 : trace.s.back();
    feed_profile written, programmed;
    profile_feed(record.lines, &trace, profiled_feed::written, feed_point_budget, &written);
    profile_feed(record.lines, &trace, profiled_feed::programmed, feed_point_budget, &programmed);
    int decimals = decimals_for(length / 40000.0);

    append(page, "<section id=\"feed\">\n<h2>");
    append(page, u8"Подача вдоль пути");
    append(page, "</h2>\n");
    write_toolbar(page, "feed-plot", -1);
    double bounds[4] = {0.0, 0.0, length, (double)std::max(facts.highest_feed, 1)};
    open_plot(page, "feed-plot", "feed", feed_width, feed_height, bounds, decimals, u8"путь, мм",
              u8"подача, мм/мин");
    append_profile(page, "programmed", programmed, decimals);
    append_profile(page, "written", written, decimals);
    if (!programmed.exact)
        append_place_details(page, "programmed", record, facts, profiled_feed::programmed,
                             decimals);
    if (!written.exact)
        append_place_details(page, "written", record, facts, profiled_feed::written, decimals);
    append(page, "<g class=\"errors\">\n");
    for (size_t p = 0; p < record.places.size(); p++) {
        long i = facts.place_line[p];
        double s = i >= 0 ? trace.s[(size_t)i] : 0.0;
        double feed = i >= 0 ? record.lines[(size_t)i].feed : 0.0;
        append_place_mark(page, record, facts, p, s, feed, decimals, true, false);
    }
    append(page, "</g>\n");
    close_plot(page);
    append(page, "<div class=\"legend\"><div class=\"keys\"><span><i class=\"key prog\"></i>");
    append(page, u8"запрограммированная подача");
    append(page, "</span><span><i class=\"key writ\"></i>");
    append(page, u8"записанная подача");
    append(page, "</span><span><i class=\"key err\"></i>");
    append(page, u8"место ошибки (полоса — его участок пути)");
    append(page, "</span></div>");
    if (!written.exact || !programmed.exact)
        append(page, u8"<span>Длинная программа: путь разбит на участки шириной в точку экрана; "
                     u8"полоса — от наименьшей до наибольшей подачи участка, линия — средняя "
                     u8"подача участка; у мест ошибок — точные подачи; линии сплошные "
                     u8"(штрих на таком числе точек замедлил бы масштабирование).</span>");
    append(page, "</div>\n</section>\n");
}

/* ---- error places -------------------------------------------------------- */

/* What would have been needed where an error stopped the braking, and
 * what change of the settings or the program would give it. */
void write_need(std::string *page, const report_need &need, const report_settings &settings)
{
    if (need.kind == need_window_braking) {
        append(page, "<table class=\"needed\"><tr><th>");
        append(page, u8"Нужно было затормозить");
        append_format(page, u8"</th><td>с %d до %d мм/мин</td></tr>\n<tr><th>",
                      (int)need.start_feed, (int)need.target_feed);
        append(page, u8"Путь кадров окна");
        append_format(page, u8"</th><td>%.3f мм</td></tr>\n<tr><th>", need.window_mm);
        append(page, u8"Нужный путь торможения");
        append_format(page, u8"</th><td>%.3f мм</td></tr>\n<tr><th>", need.needed_mm);
        append(page, u8"Хватило бы ускорения");
        bool finite = std::isfinite(need.enough_acceleration);
        if (finite)
            append_format(page, u8"</th><td>%.1f мм/с²</td></tr></table>\n",
                          need.enough_acceleration);
        else
            append(page, u8"</th><td>никакого: кадры окна не дают пути</td></tr></table>\n");
        if (finite && need.enough_acceleration > settings.acceleration)
            append_format(page,
                          u8"<p>Что изменить: ускорение не ниже %.1f мм/с² (задано %.0f), если "
                          u8"станок его допускает, или меньшая подача в исходной программе перед "
                          u8"этим местом.</p>\n",
                          need.enough_acceleration, settings.acceleration);
        else if (finite) /* the estimate over the whole window fits; the steps do not */
            append_format(page,
                          u8"<p>Что изменить: пути окна почти хватает при заданном ускорении "
                          u8"(%.0f мм/с²), но подачи снижаются по кадрам, каждая с округлением "
                          u8"вниз; немного большее ускорение или меньшая подача в исходной "
                          u8"программе перед этим местом.</p>\n",
                          settings.acceleration);
        else
            append_format(page,
                          u8"<p>Что изменить: если в окне короткие дуги (хорда меньше дистанции "
                          u8"торможения на окружности, %.2f мм), они идут целиком с подачей "
                          u8"следующего кадра и пути торможения не дают — уменьшите эту "
                          u8"дистанцию; иначе уменьшите подачу в исходной программе перед этим "
                          u8"местом.</p>\n",
                          settings.arc_brake_distance);
    } else if (need.kind == need_arc_braking) {
        append(page, "<table class=\"needed\"><tr><th>");
        append(page, u8"Хорда дуги");
        append_format(page, u8"</th><td>%.3f мм</td></tr>\n<tr><th>", need.arc_chord_mm);
        append(page, u8"Дистанция торможения на окружности");
        append_format(page, u8"</th><td>%.3f мм</td></tr></table>\n", need.arc_brake_distance_mm);
        append_format(page,
                      u8"<p>Короткая дуга (хорда меньше дистанции торможения на окружности) "
                      u8"не тормозится внутри, до 0 её не затормозить. Что изменить: дистанция "
                      u8"торможения на окружности не больше %.3f мм — тогда дуга тормозится по "
                      u8"своей длине.</p>\n",
                      std::floor(need.arc_chord_mm * 1000.0) / 1000.0); /* not above the chord */
    }
}

/* The head of a place's entry: its number, its links to both plots and its
 * output lines. */
void write_place_head(std::string *page, const report_place &place)
{
    int number = (int)place.number;
    append_format(page, u8"<b>Место %d</b> ", number);
    append_format(page, u8"<a href=\"#path\" data-goto=\"%d\">на траектории</a> ", number);
    append_format(page, u8"<a href=\"#feed\" data-goto=\"%d\">на графике подачи</a> ", number);
    if (!place.out_lines.empty()) {
        append(page, u8"<span>строки выхода:");
        for (int32_t out_line : place.out_lines)
            append_format(page, " %d", (int)out_line);
        append(page, "</span>");
    }
}

/* The list entry of place p: its errors, needs, source lines and links. */
void write_place(std::string *page, const conversion_record &record, size_t p)
{
    const report_place &place = record.places[p];
    append_format(page, "<li id=\"place-%d\">\n<div class=\"head\">", (int)place.number);
    write_place_head(page, place);
    append(page, "</div>\n");
    for (int32_t e : place.errors) {
        if (e < 0 || e >= (long)record.errors.size())
            continue;
        const report_error &error = record.errors[(size_t)e];
        append_format(page, u8"<h3>Ошибка %d (код %d)</h3>\n<pre>", (int)error.number,
                      (int)error.code);
        append_text(page, error.message);
        append(page, "</pre>\n");
        write_need(page, error.need, record.settings);
    }
    if (!place.src_lines.empty()) {
        append(page, "<table class=\"lines\"><tr><th>");
        append(page, u8"строка исходной программы");
        append(page, "</th><th>");
        append(page, u8"текст");
        append(page, "</th></tr>\n");
        for (size_t k = 0; k < place.src_lines.size(); k++) {
            append_format(page, "<tr><td class=\"n\">%d</td><td>", (int)place.src_lines[k]);
            if (k < place.src_texts.size())
                append_text(page, place.src_texts[k]);
            append(page, "</td></tr>\n");
        }
        append(page, "</table>\n");
    }
    append(page, "</li>\n");
}

/* The one-line entry of place p: its number as the link that
 * selects and centres its marks on every plot, its output lines, its errors
 * by number and code, its source lines with their texts. */
void write_short_place(std::string *page, const conversion_record &record, size_t p)
{
    const report_place &place = record.places[p];
    int number = (int)place.number;
    append_format(page,
                  u8"<li id=\"place-%d\" class=\"short\"><a href=\"#path\" "
                  u8"data-goto=\"%d\">%d</a>",
                  number, number, number);
    for (int32_t out_line : place.out_lines)
        append_format(page, " %d", (int)out_line);
    append(page, " |");
    for (int32_t e : place.errors)
        if (e >= 0 && e < (long)record.errors.size())
            append_format(page, " %d:%d", (int)record.errors[(size_t)e].number,
                          (int)record.errors[(size_t)e].code);
    append(page, " |");
    for (size_t k = 0; k < place.src_lines.size(); k++) {
        append_format(page, " %d <code>", (int)place.src_lines[k]);
        if (k < place.src_texts.size())
            append_text(page, place.src_texts[k]);
        append(page, "</code>");
    }
    append(page, "</li>\n");
}

/* The list of error places, or the word that there are none. */
void write_places(std::string *page, const conversion_record &record)
{
    append(page, "<section id=\"places\">\n<h2>");
    append_format(page, u8"Места ошибок: %d", (int)record.places.size());
    append(page, "</h2>\n");
    if (record.places.empty()) {
        append(page, u8"<p>Ошибок нет.</p>\n</section>\n");
        return;
    }
    append(page, "<ol class=\"places\">\n");
    for (size_t p = 0; p < record.places.size(); p++) {
        if (p == places_in_full)
            append_format(page,
                          u8"<li class=\"short-note\">Места после %zu-го — кратко: номер "
                          u8"места (ссылка на его отметки на графиках) | строки выхода | ошибки "
                          u8"(номер:код) | строки исходной программы с текстом. Их сообщения и "
                          u8"расчёт торможения — в протоколе и в отчёте JSON.</li>\n",
                          places_in_full);
        if (p < places_in_full)
            write_place(page, record, p);
        else
            write_short_place(page, record, p);
    }
    append(page, "</ol>\n</section>\n");
}

} // namespace

void compose_html_report(const conversion_record &record, std::string *page)
{
    page_facts facts;
    gather_facts(record, &facts);
    page->clear();
    write_head(page, record);
    append(page, facts.inserted > inserted_shown_at_most
                     ? "<body class=\"hide-inserted\">\n<main>\n"
                     : "<body>\n<main>\n");
    write_summary(page, record, facts);
    write_path_section(page, record, facts);
    write_feed_section(page, record, facts);
    write_places(page, record);
    append(page, "</main>\n<script>");
    append(page, report_page_script);
    append(page, "</script>\n</body>\n</html>\n");
}

int write_html_report(FILE *file, const conversion_record &record)
{
    /* The page and the traced path are held in memory (about 30 bytes a
     * line and the page itself): memory running out fails the report, it
     * does not leave the plug-in as an exception. */
    std::string page;
    try {
        compose_html_report(record, &page);
    } catch (const std::bad_alloc &) {
        return -1;
    }
    if (std::fwrite(page.data(), 1, page.size(), file) != page.size())
        return -1;
    return 0;
}
