/* The HTML page's bounded summaries of a conversion (page_summary.h). */
#include "page_summary.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "report_plot.h"

namespace {

/* The first cell of every grid and the first width of the feed bins, mm. */
constexpr double first_cell = 1.0 / 1024.0;
/* Coordinates and path lengths beyond this (an infinite move) are held at
 * it, so that every grid index is finite. */
constexpr double largest_coordinate = 1e30;

double finite_coordinate(double x)
{
    if (std::isnan(x))
        return 0.0;
    return std::min(std::max(x, -largest_coordinate), largest_coordinate);
}

/* A path length or a time as a float: beyond a float's range at its
 * largest (an infinite one stays infinite). */
float as_float(double value)
{
    if (std::isfinite(value) && std::fabs(value) > (double)FLT_MAX)
        return value > 0 ? FLT_MAX : -FLT_MAX;
    return (float)value;
}

/* floor(i / 2) for negative i too. */
int64_t half_cell(int64_t i)
{
    return i >= 0 ? i / 2 : -((-i + 1) / 2);
}

/* The key of a cell pair: each index within +-32767 in 16 bits. */
uint64_t key_of(const int64_t *a, const int64_t *b)
{
    uint64_t key = 0;
    const int64_t parts[4] = {a[0], a[1], b[0], b[1]};
    for (int64_t part : parts)
        key = (key << 16) | ((uint64_t)(part + 32768) & 0xFFFFu);
    return key;
}

/* A segment's key, the same both ways round. */
uint64_t segment_key(const int64_t *a, const int64_t *b)
{
    bool swap = a[0] > b[0] || (a[0] == b[0] && a[1] > b[1]);
    return swap ? key_of(b, a) : key_of(a, b);
}

/* ---- path views ---------------------------------------------------------- */

void add_view_segment(path_view_summary *view, const int64_t *a, const int64_t *b,
                      const page_line &line)
{
    if (a[0] == b[0] && a[1] == b[1])
        return;
    uint64_t key = segment_key(a, b);
    if (view->index.find(key) != view->index.end())
        return;
    view->index.emplace(key, view->segments.size());
    view->segments.push_back(view_segment{{a[0], a[1]}, {b[0], b[1]}, line});
}

/* Doubles the view's cells: each segment's cells halved, the segments that
 * became points or alike dropped, the first drawn kept. */
void coarsen_view(path_view_summary *view)
{
    view->cell *= 2.0;
    std::vector<view_segment> old;
    old.swap(view->segments);
    view->index.clear();
    for (view_segment &segment : old) {
        for (int k = 0; k < 2; k++) {
            segment.a[k] = half_cell(segment.a[k]);
            segment.b[k] = half_cell(segment.b[k]);
        }
        add_view_segment(view, segment.a, segment.b, segment.line);
    }
    view->pen[0] = half_cell(view->pen[0]);
    view->pen[1] = half_cell(view->pen[1]);
}

void view_add_point(path_view_summary *view, const float *point, const page_line &line)
{
    double h = finite_coordinate(point[view->h]), v = finite_coordinate(point[view->v]);
    while (std::fabs(h) / view->cell >= (double)page_view_cells ||
           std::fabs(v) / view->cell >= (double)page_view_cells)
        coarsen_view(view);
    int64_t cell[2] = {(int64_t)std::floor(h / view->cell), (int64_t)std::floor(v / view->cell)};
    if (cell[0] == view->pen[0] && cell[1] == view->pen[1])
        return;
    add_view_segment(view, view->pen, cell, line);
    view->pen[0] = cell[0];
    view->pen[1] = cell[1];
    while (view->segments.size() > view->budget)
        coarsen_view(view);
}

void start_view(path_view_summary *view, int h, int v, size_t budget)
{
    view->h = h;
    view->v = v;
    view->budget = budget;
    view->cell = first_cell;
    view->pen[0] = view->pen[1] = 0;
    view->segments.clear();
    view->index.clear();
}

/* ---- inserted blocks ----------------------------------------------------- */

void coarsen_inserted(page_summary *summary)
{
    summary->inserted_cell *= 2.0;
    std::vector<inserted_mark> old;
    old.swap(summary->inserted_marks);
    summary->inserted_index.clear();
    for (inserted_mark &mark : old) {
        mark.cell[0] = half_cell(mark.cell[0]);
        mark.cell[1] = half_cell(mark.cell[1]);
        uint64_t key = key_of(mark.cell, mark.cell);
        auto found = summary->inserted_index.find(key);
        if (found != summary->inserted_index.end()) {
            summary->inserted_marks[found->second].count += mark.count;
            continue;
        }
        summary->inserted_index.emplace(key, summary->inserted_marks.size());
        summary->inserted_marks.push_back(mark);
    }
}

/* An inserted block at (x, y) counted in its cell: a cell at least 4 of
 * the top view's, so that the marks merge at screen resolution. */
void add_inserted(page_summary *summary, float x, float y, int32_t out_line)
{
    double h = finite_coordinate(x), v = finite_coordinate(y);
    while (summary->inserted_cell < summary->views[0].cell * 4.0 ||
           std::fabs(h) / summary->inserted_cell >= (double)page_inserted_span ||
           std::fabs(v) / summary->inserted_cell >= (double)page_inserted_span)
        coarsen_inserted(summary);
    int64_t cell[2] = {(int64_t)std::floor(h / summary->inserted_cell),
                       (int64_t)std::floor(v / summary->inserted_cell)};
    uint64_t key = key_of(cell, cell);
    auto found = summary->inserted_index.find(key);
    if (found != summary->inserted_index.end()) {
        summary->inserted_marks[found->second].count++;
        return;
    }
    summary->inserted_index.emplace(key, summary->inserted_marks.size());
    summary->inserted_marks.push_back(inserted_mark{{cell[0], cell[1]}, out_line, 1, {x, y}});
    while (summary->inserted_marks.size() > page_inserted_cells)
        coarsen_inserted(summary);
}

/* ---- feed along the path --------------------------------------------------- */

/* Doubles the width of the bins, two into one. */
void merge_bins(page_summary *summary)
{
    std::vector<feed_bin> &bins = summary->bins;
    size_t n = (bins.size() + 1) / 2;
    for (size_t j = 0; j < n; j++) {
        feed_bin merged = bins[2 * j];
        if (2 * j + 1 < bins.size()) {
            const feed_bin &other = bins[2 * j + 1];
            if (other.reached && (!merged.reached || other.low < merged.low))
                merged.lowest = other.lowest;
            if (other.reached && merged.reached) {
                merged.low = std::min(merged.low, other.low);
                merged.high = std::max(merged.high, other.high);
                merged.programmed_low = std::min(merged.programmed_low, other.programmed_low);
                merged.programmed_high = std::max(merged.programmed_high, other.programmed_high);
            } else if (other.reached) {
                merged.low = other.low;
                merged.high = other.high;
                merged.programmed_low = other.programmed_low;
                merged.programmed_high = other.programmed_high;
            }
            merged.reached |= other.reached;
            merged.written_sum += other.written_sum;
            merged.programmed_sum += other.programmed_sum;
            merged.covered += other.covered;
        }
        bins[j] = merged;
    }
    bins.resize(n);
    summary->bin_width *= 2.0;
}

/* A stretch [from, to] of the path at one feed into the bins it overlaps;
 * a stretch of no length (a block without a move) counts in its bin. */
void add_to_bins(page_summary *summary, double from, double to, int32_t written,
                 int32_t programmed, const page_line &line)
{
    from = finite_coordinate(from);
    to = finite_coordinate(to);
    while (to >= summary->bin_width * (double)page_feed_bins)
        merge_bins(summary);
    double width = summary->bin_width;
    size_t first = (size_t)std::max(0.0, std::floor(from / width));
    /* A stretch that ends on a border does not reach the bin after it. */
    double end = std::floor(to / width);
    if (to > from && end * width == to)
        end -= 1.0;
    size_t last = std::min(page_feed_bins - 1, (size_t)std::max(0.0, end));
    if (summary->bins.size() <= last)
        summary->bins.resize(last + 1, feed_bin{});
    for (size_t j = first; j <= last; j++) {
        double overlap = std::min(to, (j + 1) * width) - std::max(from, j * width);
        if (overlap < 0.0 || (overlap == 0.0 && from != to))
            continue;
        feed_bin &bin = summary->bins[j];
        float w = (float)written, p = (float)programmed;
        if (!bin.reached || w < bin.low)
            bin.lowest = line;
        if (!bin.reached) {
            bin.low = bin.high = w;
            bin.programmed_low = bin.programmed_high = p;
            bin.reached = 1;
        }
        bin.low = std::min(bin.low, w);
        bin.high = std::max(bin.high, w);
        bin.programmed_low = std::min(bin.programmed_low, p);
        bin.programmed_high = std::max(bin.programmed_high, p);
        bin.written_sum += overlap * written;
        bin.programmed_sum += overlap * programmed;
        bin.covered += overlap;
    }
}

/* From exact pieces to bins: the smallest width that holds the path so far. */
void bin_the_pieces(page_summary *summary)
{
    summary->feed_exact = 0;
    summary->bin_width = first_cell;
    summary->bins.clear();
    for (const feed_piece &piece : summary->pieces)
        add_to_bins(summary, piece.start_s, piece.end_s, piece.written, piece.programmed,
                    piece.first);
    summary->pieces.clear();
    summary->pieces.shrink_to_fit();
}

void add_feed(page_summary *summary, const page_line &line)
{
    if (!summary->feed_exact) {
        add_to_bins(summary, line.start_s, line.end_s, line.feed, line.programmed_feed, line);
        return;
    }
    std::vector<feed_piece> &pieces = summary->pieces;
    if (!pieces.empty() && pieces.back().written == line.feed &&
        pieces.back().programmed == line.programmed_feed && pieces.back().end_s == line.start_s) {
        pieces.back().end_s = line.end_s;
        pieces.back().last_out_line = line.out_line;
        return;
    }
    pieces.push_back(
        feed_piece{line.start_s, line.end_s, line.feed, line.programmed_feed, line, line.out_line});
    if (pieces.size() > page_feed_pieces)
        bin_the_pieces(summary);
}

/* ---- error places ---------------------------------------------------------- */

/* Line out_line among the recent ones, or NULL. */
const page_line *recent_line(const page_summary *summary, int32_t out_line)
{
    if (out_line <= 0 || summary->recent.empty())
        return nullptr;
    const page_line &line = summary->recent[(size_t)out_line % page_recent_lines];
    return line.out_line == out_line ? &line : nullptr;
}

/* The place stands at its newest line: the stretch from its oldest line (or
 * its braking window's start) to the newest line's end. */
void locate_place(page_summary *summary, page_place *place, const page_line &newest)
{
    place->at = newest;
    const page_line *oldest = recent_line(summary, place->oldest_line);
    double from = oldest != nullptr ? oldest->start_s : newest.start_s;
    if (place->window_mm > 0.0)
        from = std::min(from, newest.start_s - place->window_mm);
    place->from_s = std::max(0.0, from);
    place->to_s = newest.end_s;
    place->reasons = 0;
    for (int32_t out_line : place->out_lines) {
        const page_line *line = recent_line(summary, out_line);
        if (line != nullptr)
            place->reasons |= line->reasons;
    }
    place->state = place_found;
}

/* The exact feeds about the place: the recent lines from its stretch's
 * start (at most page_detail_lines before its newest) to the few after. */
void complete_place(page_summary *summary, page_place *place)
{
    place->state = place_complete;
    int32_t newest = place->newest_line;
    int32_t earliest = std::max<int32_t>(1, newest - (int32_t)page_detail_lines);
    int32_t last = std::min<int32_t>(summary->last_out_line, newest + (int32_t)page_detail_after);
    int32_t first = newest;
    for (int32_t out_line = newest; out_line >= earliest; out_line--) {
        const page_line *line = recent_line(summary, out_line);
        if (line == nullptr || line->end_s < place->from_s)
            break;
        first = out_line;
    }
    for (int32_t out_line = first; out_line <= last; out_line++) {
        if (summary->detail_lines >= page_detail_budget)
            return;
        const page_line *line = recent_line(summary, out_line);
        if (line == nullptr || line->kind == line_header)
            continue;
        place->detail.push_back(*line);
        summary->detail_lines++;
    }
}

/* Moves place p on for the line that just came. */
void advance_place(page_summary *summary, size_t p, const page_line &line)
{
    page_place &place = summary->places[p];
    if (place.state == place_waiting && line.out_line == place.newest_line)
        locate_place(summary, &place, line);
    if (place.state != place_found)
        return;
    int32_t until = place.newest_line + (int32_t)page_detail_after;
    if (line.out_line >= until)
        complete_place(summary, &place);
    else
        summary->waiting[until].push_back(p);
}

/* ---- texts of the kept lines -------------------------------------------- */

/* The store of texts keeps only what the kept lines refer to: each kept
 * line's texts copied once into a new store (copies of one line share
 * theirs), every reference moved to the copy. */
void compact_texts(page_summary *summary)
{
    std::string kept;
    std::unordered_map<uint32_t, uint32_t> moved; /* old place: new place */
    auto move = [&](page_line &line) {
        size_t size = (size_t)line.output_size + line.source_size;
        if (size == 0)
            return;
        auto found = moved.find(line.text_at);
        if (found == moved.end()) {
            found = moved.emplace(line.text_at, (uint32_t)kept.size()).first;
            kept.append(summary->texts, line.text_at, size);
        }
        line.text_at = found->second;
    };
    for (path_view_summary &view : summary->views)
        for (view_segment &segment : view.segments)
            move(segment.line);
    for (feed_piece &piece : summary->pieces)
        move(piece.first);
    for (feed_bin &bin : summary->bins)
        move(bin.lowest);
    for (page_place &place : summary->places) {
        move(place.at);
        for (page_line &line : place.detail)
            move(line);
    }
    for (page_line &line : summary->recent)
        move(line);
    summary->texts.swap(kept);
    summary->texts_live = summary->texts.size();
}

/* The line's texts into the store. */
void store_texts(page_summary *summary, page_line *line, const report_line_texts *texts)
{
    if (texts == nullptr)
        return;
    size_t output = strnlen(texts->output, line_text_kept);
    size_t source = strnlen(texts->source, line_text_kept);
    if (output + source == 0)
        return;
    if (summary->texts.size() >= std::max(page_texts_floor, 2 * summary->texts_live))
        compact_texts(summary);
    line->text_at = (uint32_t)summary->texts.size();
    line->output_size = (uint8_t)output;
    line->source_size = (uint8_t)source;
    line->texts_cut = (uint8_t)((texts->output_cut ? output_text_cut : 0) |
                                (texts->source_cut ? source_text_cut : 0));
    summary->texts.append(texts->output, output);
    summary->texts.append(texts->source, source);
}

} // namespace

std::string kept_output_text(const page_summary &summary, const page_line &line)
{
    return summary.texts.substr(line.text_at, line.output_size);
}

std::string kept_source_text(const page_summary &summary, const page_line &line)
{
    return summary.texts.substr((size_t)line.text_at + line.output_size, line.source_size);
}

void start_page_summary(page_summary *summary)
{
    *summary = page_summary{};
    start_view(&summary->views[0], 0, 1, page_plan_segments);
    start_view(&summary->views[1], 0, 2, page_side_segments);
    start_view(&summary->views[2], 1, 2, page_side_segments);
    summary->inserted_cell = first_cell;
    summary->feed_exact = 1;
    summary->bin_width = first_cell;
    summary->recent.assign(page_recent_lines, page_line{});
}

void page_summary_add_line(page_summary *summary, const report_line &line,
                           const report_line_texts *texts)
{
    /* Phase 1: the counts. */
    summary->line_count++;
    if (line.kind >= 0 && line.kind < output_line_kind_count)
        summary->lines_of_kind[line.kind]++;
    bool inserted = line.kind == line_corner_braking || line.kind == line_stop;
    if (inserted)
        summary->inserted++;
    for (int bit = 0; bit < feed_reason_count; bit++)
        if (line.reasons & (1u << bit))
            summary->lines_with_reason[bit]++;
    if (line.kind != line_header) {
        summary->highest_feed = std::max(summary->highest_feed, line.feed);
        summary->highest_programmed = std::max(summary->highest_programmed, line.programmed_feed);
        if (line.has_move)
            summary->highest_written = std::max(summary->highest_written, line.feed);
    }
    if (line.move_mm[2] != 0.0f && (line.move_mm[0] != 0.0f || line.move_mm[1] != 0.0f))
        summary->moves_in_space = 1;

    /* Phase 2: the line's move on each view. */
    page_line info{};
    info.out_line = line.out_line;
    info.src_line = line.src_line;
    info.kind = line.kind;
    info.programmed_feed = line.programmed_feed;
    info.feed = line.feed;
    info.reasons = line.reasons;
    info.time_s = as_float(line.time_s);
    info.start_s = as_float(summary->path_s);
    float *at = summary->at;
    bool moves = line.move_mm[0] != 0.0f || line.move_mm[1] != 0.0f || line.move_mm[2] != 0.0f;
    summary->path_s += line.length_mm;
    info.end_s = as_float(summary->path_s);
    for (int k = 0; k < 3; k++)
        info.end[k] = at[k] + line.move_mm[k];
    store_texts(summary, &info, texts);
    if (moves) {
        summary->points.clear();
        line_path_points(line, at, &summary->points);
        for (size_t p = 0; p + 2 < summary->points.size(); p += 3) {
            const float *point = &summary->points[p];
            for (int k = 0; k < 3; k++) {
                summary->low[k] = std::min(summary->low[k], point[k]);
                summary->high[k] = std::max(summary->high[k], point[k]);
            }
            for (path_view_summary &view : summary->views)
                view_add_point(&view, point, info);
        }
    }
    std::copy(info.end, info.end + 3, at);

    /* Phase 3: the inserted marks, the feed, the places waiting for it. */
    if (inserted)
        add_inserted(summary, at[0], at[1], line.out_line);
    if (line.kind != line_header)
        add_feed(summary, info);
    if (line.out_line > 0)
        summary->recent[(size_t)line.out_line % page_recent_lines] = info;
    summary->last_out_line = std::max(summary->last_out_line, line.out_line);
    auto waiting = summary->waiting.find(line.out_line);
    if (waiting != summary->waiting.end()) {
        std::vector<size_t> places;
        places.swap(waiting->second);
        summary->waiting.erase(waiting);
        for (size_t p : places)
            advance_place(summary, p, info);
    }
}

void page_summary_add_place(page_summary *summary, const report_place &place,
                            const std::deque<report_error> &errors)
{
    page_place entry{};
    entry.number = place.number;
    entry.out_lines = place.out_lines;
    entry.src_lines = place.src_lines;
    entry.src_texts = place.src_texts;
    for (int32_t e : place.errors) {
        if (e < 0 || (size_t)e >= errors.size())
            continue;
        const report_error &error = errors[(size_t)e];
        entry.errors.push_back(page_error{error.number, error.code, error.message, error.need});
        if (error.need.kind == need_window_braking)
            entry.window_mm = std::max(entry.window_mm, error.need.window_mm);
    }
    for (int32_t out_line : place.out_lines) {
        if (out_line <= 0)
            continue;
        entry.newest_line = std::max(entry.newest_line, out_line);
        entry.oldest_line = entry.oldest_line == 0 ? out_line : std::min(entry.oldest_line, out_line);
    }
    entry.state = place_waiting;
    size_t p = summary->places.size();
    summary->places.push_back(std::move(entry));
    int32_t newest = summary->places[p].newest_line;
    if (newest == 0)
        return; /* put at the end of the path when the run ends */
    const page_line *line = recent_line(summary, newest);
    if (line != nullptr) {
        /* Its lines came first: found now, and its exact feeds too when
         * the lines after it came as well. */
        page_line newest_info = *line;
        advance_place(summary, p, newest_info);
        if (summary->places[p].state == place_found &&
            summary->last_out_line >= newest + (int32_t)page_detail_after)
            complete_place(summary, &summary->places[p]);
        return;
    }
    summary->waiting[newest].push_back(p);
}

void finish_page_summary(page_summary *summary, const conversion_record &run)
{
    summary->source_path = run.source_path;
    summary->output_path = run.output_path;
    summary->settings = run.settings;
    summary->result = run.result;
    summary->advice = run.advice;
    summary->source_lines = run.source_lines;
    summary->folded_lines = (int32_t)run.folded.size();
    const page_line *last = recent_line(summary, summary->last_out_line);
    for (page_place &place : summary->places) {
        if (place.state == place_waiting) {
            /* A place that quotes no line that came (a failed run): at the
             * end of the path. */
            page_line end{};
            if (last != nullptr)
                end = *last;
            else
                std::copy(summary->at, summary->at + 3, end.end);
            place.at = end;
            place.from_s = end.start_s;
            place.to_s = end.end_s;
            place.state = place_complete;
        } else if (place.state == place_found) {
            complete_place(summary, &place);
        }
    }
    summary->waiting.clear();
}

void summarise_record(const conversion_record &record, page_summary *summary)
{
    start_page_summary(summary);
    for (const report_place &place : record.places)
        page_summary_add_place(summary, place, record.errors);
    for (size_t k = 0; k < record.lines.size(); k++)
        page_summary_add_line(summary, record.lines[k],
                              k < record.line_texts.size() ? &record.line_texts[k] : nullptr);
    finish_page_summary(summary, record);
}
