/* The HTML page's bounded summaries of a conversion (page_summary.h). */
#include "page_summary.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>

#include "page_place_spool.h"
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

/* An empty index with room for `most` keys before it grows. */
void start_key_index(key_index *index, size_t most)
{
    size_t slots = 16;
    while (slots < 2 * (most + 1))
        slots *= 2;
    index->slots.assign(slots, key_slot{});
    index->keys = 0;
}

void clear_key_index(key_index *index)
{
    std::fill(index->slots.begin(), index->slots.end(), key_slot{});
    index->keys = 0;
}

/* The slot of `key`, or the free slot where it would go. */
key_slot *slot_of(key_index *index, uint64_t key)
{
    size_t mask = index->slots.size() - 1;
    size_t at = (size_t)((key * 0x9E3779B97F4A7C15u) >> 32) & mask;
    while (index->slots[at].place_plus_one != 0 && index->slots[at].key != key)
        at = (at + 1) & mask;
    return &index->slots[at];
}

/* The place of `key`; -1 when it has none. */
int64_t place_of_key(key_index *index, uint64_t key)
{
    const key_slot *slot = slot_of(index, key);
    return slot->place_plus_one == 0 ? -1 : (int64_t)slot->place_plus_one - 1;
}

/* Adds `key`, which has no place yet, at `place`.  A table half full
 * doubles first (the budgets keep it from doing so). */
void add_key(key_index *index, uint64_t key, size_t place)
{
    if (2 * (index->keys + 1) > index->slots.size()) {
        std::vector<key_slot> old;
        old.swap(index->slots);
        index->slots.assign(2 * old.size(), key_slot{});
        for (const key_slot &slot : old)
            if (slot.place_plus_one != 0)
                *slot_of(index, slot.key) = slot;
    }
    *slot_of(index, key) = key_slot{key, (uint32_t)place + 1, 0};
    index->keys++;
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
    if (place_of_key(&view->index, key) >= 0)
        return;
    add_key(&view->index, key, view->segments.size());
    view->segments.push_back(view_segment{{a[0], a[1]}, {b[0], b[1]}, line});
}

/* Doubles the view's cells: each segment's cells halved, the segments that
 * became points or alike dropped, the first drawn kept. */
void coarsen_view(path_view_summary *view)
{
    view->cell *= 2.0;
    std::vector<view_segment> old;
    old.swap(view->segments);
    view->segments.reserve(view->budget + 1);
    clear_key_index(&view->index);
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
    view->segments.reserve(budget + 1); /* the most it holds before it coarsens */
    start_key_index(&view->index, budget);
}

/* ---- things counted by cell ---------------------------------------------- */

void start_grid(mark_grid *grid, int64_t span, size_t budget)
{
    grid->cell = first_cell;
    grid->span = span;
    grid->budget = budget;
    grid->marks.clear();
    grid->marks.reserve(budget + 1); /* the most it holds before it coarsens */
    start_key_index(&grid->index, budget);
}

/* `count` more in the mark of `cell`, which stands at the first's point. */
void add_to_mark(mark_grid *grid, const int64_t *cell, int32_t first, int32_t count,
                 const float *at)
{
    uint64_t key = key_of(cell, cell);
    int64_t found = place_of_key(&grid->index, key);
    if (found < 0) {
        add_key(&grid->index, key, grid->marks.size());
        grid->marks.push_back(counted_mark{{cell[0], cell[1]}, first, count, {at[0], at[1]}});
        return;
    }
    counted_mark &mark = grid->marks[(size_t)found];
    mark.count += count;
    if (first < mark.first) {
        mark.first = first;
        mark.at[0] = at[0];
        mark.at[1] = at[1];
    }
}

/* Doubles the grid's cells: the marks of one cell merged. */
void coarsen_grid(mark_grid *grid)
{
    grid->cell *= 2.0;
    std::vector<counted_mark> old;
    old.swap(grid->marks);
    grid->marks.reserve(grid->budget + 1);
    clear_key_index(&grid->index);
    for (counted_mark &mark : old) {
        mark.cell[0] = half_cell(mark.cell[0]);
        mark.cell[1] = half_cell(mark.cell[1]);
        add_to_mark(grid, mark.cell, mark.first, mark.count, mark.at);
    }
}

/* `count` things at (h, v) counted in their cell, a cell at least `least`
 * mm (so that the marks merge at screen resolution); the first of them
 * `first`, its point `at`. */
void count_in_grid(mark_grid *grid, double h, double v, double least, int32_t first, int32_t count,
                   const float *at)
{
    h = finite_coordinate(h);
    v = finite_coordinate(v);
    while (grid->cell < least || std::fabs(h) / grid->cell >= (double)grid->span ||
           std::fabs(v) / grid->cell >= (double)grid->span)
        coarsen_grid(grid);
    int64_t cell[2] = {(int64_t)std::floor(h / grid->cell), (int64_t)std::floor(v / grid->cell)};
    add_to_mark(grid, cell, first, count, at);
    while (grid->marks.size() > grid->budget)
        coarsen_grid(grid);
}

/* An inserted block at (x, y), counted by cell of at least 4 of the top
 * view's. */
void add_inserted(page_summary *summary, float x, float y, int32_t out_line)
{
    const float at[2] = {x, y};
    count_in_grid(&summary->inserted_marks, x, y, summary->views[0].cell * 4.0, out_line, 1, at);
}

/* `count` error places past the detailed ones, the first of them `first`,
 * at `line` (their newest): counted on each path view by cell of at least
 * 4 of the view's, and on the feed plot by stretch of path length. */
void count_gathered(page_summary *summary, int32_t first, int32_t count, const page_line &line)
{
    for (int k = 0; k < 3; k++) {
        const path_view_summary &view = summary->views[k];
        const float at[2] = {line.end[view.h], line.end[view.v]};
        count_in_grid(&summary->gathered[k], at[0], at[1], view.cell * 4.0, first, count, at);
    }
    const float at[2] = {line.end_s, (float)line.feed};
    count_in_grid(&summary->gathered[3], line.end_s, 0.0, 0.0, first, count, at);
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
void add_to_bins(page_summary *summary, double from, double to, int32_t written, int32_t programmed,
                 const page_line &line)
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

/* Detailed place p while it is not complete (in memory), NULL once it is
 * in the spool. */
page_place *detailed_place(page_summary *summary, size_t p)
{
    if (summary->spool == nullptr)
        return &summary->places[p];
    auto found = summary->pending.find(p);
    return found != summary->pending.end() ? &found->second : nullptr;
}

/* Place p is complete: its mark filled in, and with a spool the place
 * written there (with its newest line's texts) and out of memory. */
void place_completed(page_summary *summary, size_t p, page_place *place)
{
    page_place_mark &mark = summary->marks[p];
    mark.number = place->number;
    std::copy(place->at.end, place->at.end + 3, mark.end);
    mark.end_s = place->at.end_s;
    mark.feed = place->at.feed;
    mark.from_s = place->from_s;
    mark.to_s = place->to_s;
    mark.reasons = place->reasons;
    mark.needs = place->needs;
    if (summary->spool == nullptr)
        return;
    mark.spooled_at = summary->spool_bytes;
    int64_t size = 0;
    if (!summary->spool_failed &&
        write_place_record(summary->spool, *place, kept_output_text(*summary, place->at),
                           kept_source_text(*summary, place->at), &size) != 0)
        summary->spool_failed = 1;
    summary->spool_bytes += size;
    summary->pending.erase(p);
}

/* A place that quotes no line that came, at `end`, the end of the path. */
void put_at_end(page_place *place, const page_line &end)
{
    place->at = end;
    place->from_s = end.start_s;
    place->to_s = end.end_s;
    place->state = place_complete;
}

/* The exact feeds about place p: the recent lines from its stretch's start
 * (at most page_detail_lines before its newest) to the few after; the
 * place is complete then. */
void complete_place(page_summary *summary, size_t p)
{
    page_place *place = detailed_place(summary, p);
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
            break;
        const page_line *line = recent_line(summary, out_line);
        if (line == nullptr || line->kind == line_header)
            continue;
        place->detail.push_back(
            page_feed_step{line->start_s, line->end_s, line->feed, line->programmed_feed});
        summary->detail_lines++;
    }
    place_completed(summary, p, place);
}

/* Moves place p on for the line that just came. */
void advance_place(page_summary *summary, size_t p, const page_line &line)
{
    page_place *place = detailed_place(summary, p);
    if (place == nullptr)
        return;
    if (place->state == place_waiting && line.out_line == place->newest_line)
        locate_place(summary, place, line);
    if (place->state != place_found)
        return;
    int32_t until = place->newest_line + (int32_t)page_detail_after;
    if (line.out_line >= until)
        complete_place(summary, p);
    else
        summary->waiting[until].push_back(p);
}

/* A place past the detailed ones: counted on the plots at its newest line,
 * now or when that line comes. */
void gather_place(page_summary *summary, const report_place &place)
{
    int32_t newest = 0;
    for (int32_t out_line : place.out_lines)
        newest = std::max(newest, out_line);
    if (newest == 0) {
        /* put at the end of the path when the run ends */
        if (summary->gathered_unplaced_count == 0)
            summary->gathered_unplaced_first = place.number;
        summary->gathered_unplaced_first = std::min(summary->gathered_unplaced_first, place.number);
        summary->gathered_unplaced_count++;
        return;
    }
    const page_line *line = recent_line(summary, newest);
    if (line != nullptr)
        count_gathered(summary, place.number, 1, *line);
    else
        summary->gathered_waiting[newest].push_back(place.number);
}

/* ---- texts of the kept lines -------------------------------------------- */

/* Each entry of the store of texts: a word that is 0 until a compaction
 * moves the entry (then its new place, with moved_entry set), the output
 * text, the source text. */
constexpr size_t entry_head = sizeof(uint32_t);
constexpr uint32_t moved_entry = 1u << 31;

/* The store of texts keeps only what the kept lines refer to: each kept
 * line's entry copied once into a new store (copies of one line share it:
 * the first copy leaves its new place in the old entry's head), every
 * reference moved to the copy. */
void compact_texts(page_summary *summary)
{
    std::vector<char> kept;
    kept.reserve(summary->texts_live * 2);
    auto move = [&](page_line &line) {
        size_t size = (size_t)line.output_size + line.source_size;
        if (size == 0)
            return;
        char *entry = summary->texts.data() + line.text_at;
        uint32_t head;
        std::memcpy(&head, entry, entry_head);
        if (!(head & moved_entry)) {
            head = moved_entry | (uint32_t)kept.size();
            uint32_t fresh = 0;
            kept.insert(kept.end(), (const char *)&fresh, (const char *)&fresh + entry_head);
            kept.insert(kept.end(), entry + entry_head, entry + entry_head + size);
            std::memcpy(entry, &head, entry_head);
        }
        line.text_at = head & ~moved_entry;
    };
    for (path_view_summary &view : summary->views)
        for (view_segment &segment : view.segments)
            move(segment.line);
    for (feed_piece &piece : summary->pieces)
        move(piece.first);
    for (feed_bin &bin : summary->bins)
        move(bin.lowest);
    for (page_place &place : summary->places)
        move(place.at);
    for (auto &pending : summary->pending)
        move(pending.second.at);
    for (page_line &line : summary->recent)
        move(line);
    summary->texts.swap(kept);
    summary->texts_used = summary->texts_live = summary->texts.size();
}

/* The bytes in use at which the store is compacted: twice what was in use
 * after the last compaction, and at least page_texts_floor. */
size_t texts_limit(const page_summary *summary)
{
    return std::max(page_texts_floor, 2 * summary->texts_live);
}

/* The line's texts into the store. */
void store_texts(page_summary *summary, page_line *line, const report_line_texts *texts)
{
    if (texts == nullptr)
        return;
    size_t output = texts->output.size, source = texts->source.size;
    if (output + source == 0)
        return;
    if (summary->texts_used >= texts_limit(summary))
        compact_texts(summary);
    /* Room grows by doubling, never past what is used before a compaction. */
    size_t need = summary->texts_used + entry_head + output + source;
    if (need > summary->texts.size())
        summary->texts.resize(
            std::max(need, std::min(2 * summary->texts.size(),
                                    texts_limit(summary) + entry_head + 2 * line_text_kept)));
    char *at = summary->texts.data() + summary->texts_used;
    const uint32_t head = 0;
    std::memcpy(at, &head, entry_head);
    std::memcpy(at + entry_head, texts->output.text, output);
    std::memcpy(at + entry_head + output, texts->source.text, source);
    line->text_at = (uint32_t)summary->texts_used;
    line->output_size = (uint8_t)output;
    line->source_size = (uint8_t)source;
    line->texts_cut = (uint8_t)((texts->output.cut ? output_text_cut : 0) |
                                (texts->source.cut ? source_text_cut : 0));
    summary->texts_used = need;
}

} // namespace

std::string kept_output_text(const page_summary &summary, const page_line &line)
{
    if (line.output_size == 0)
        return std::string();
    return std::string(summary.texts.data() + line.text_at + entry_head, line.output_size);
}

std::string kept_source_text(const page_summary &summary, const page_line &line)
{
    if (line.source_size == 0)
        return std::string();
    return std::string(summary.texts.data() + line.text_at + entry_head + line.output_size,
                       line.source_size);
}

void start_page_summary(page_summary *summary)
{
    *summary = page_summary{};
    start_view(&summary->views[0], 0, 1, page_plan_segments);
    start_view(&summary->views[1], 0, 2, page_side_segments);
    start_view(&summary->views[2], 1, 2, page_side_segments);
    start_grid(&summary->inserted_marks, page_inserted_span, page_inserted_cells);
    for (mark_grid &grid : summary->gathered)
        start_grid(&grid, page_inserted_span, page_gathered_cells);
    summary->feed_exact = 1;
    summary->bin_width = first_cell;
    summary->recent.assign(page_recent_lines, page_line{});
    summary->marks.reserve(page_detailed_places);
}

void page_summary_use_spool(page_summary *summary, FILE *spool)
{
    summary->spool = spool;
    summary->spool_bytes = 0;
    summary->spool_failed = 0;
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
    auto waiting =
        summary->waiting.empty() ? summary->waiting.end() : summary->waiting.find(line.out_line);
    if (waiting != summary->waiting.end()) {
        std::vector<size_t> places;
        places.swap(waiting->second);
        summary->waiting.erase(waiting);
        for (size_t p : places)
            advance_place(summary, p, info);
    }
    auto gathered = summary->gathered_waiting.empty()
                        ? summary->gathered_waiting.end()
                        : summary->gathered_waiting.find(line.out_line);
    if (gathered != summary->gathered_waiting.end()) {
        for (int32_t number : gathered->second)
            count_gathered(summary, number, 1, info);
        summary->gathered_waiting.erase(gathered);
    }
}

void page_summary_add_place(page_summary *summary, const report_place &place,
                            const std::deque<report_error> &errors)
{
    summary->place_count++;
    if (summary->marks.size() >= page_detailed_places) {
        gather_place(summary, place);
        return;
    }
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
        entry.needs |= 1u << (error.need.kind & 31);
        if (error.need.kind == need_window_braking)
            entry.window_mm = std::max(entry.window_mm, error.need.window_mm);
    }
    for (int32_t out_line : place.out_lines) {
        if (out_line <= 0)
            continue;
        entry.newest_line = std::max(entry.newest_line, out_line);
        entry.oldest_line =
            entry.oldest_line == 0 ? out_line : std::min(entry.oldest_line, out_line);
    }
    entry.state = place_waiting;
    size_t p = summary->marks.size();
    page_place_mark mark{};
    mark.number = place.number;
    mark.spooled_at = -1;
    summary->marks.push_back(mark);
    int32_t newest = entry.newest_line;
    page_place *kept;
    if (summary->spool == nullptr) {
        summary->places.push_back(std::move(entry));
        kept = &summary->places.back();
    } else {
        kept = &summary->pending.emplace(p, std::move(entry)).first->second;
    }
    if (newest == 0) {
        /* Put at the end of the path when the run ends; with a spool it
         * goes there now, its point filled in then. */
        if (summary->spool != nullptr) {
            summary->at_end.push_back(p);
            place_completed(summary, p, kept);
        }
        return;
    }
    const page_line *line = recent_line(summary, newest);
    if (line == nullptr) {
        summary->waiting[newest].push_back(p);
        return;
    }
    /* Its lines came first: found now, and complete too when the lines
     * after it came as well. */
    page_line newest_info = *line;
    locate_place(summary, kept, newest_info);
    int32_t until = newest + (int32_t)page_detail_after;
    if (summary->last_out_line >= until)
        complete_place(summary, p);
    else
        summary->waiting[until].push_back(p);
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
    /* The end of the path, where the places that found no line stand. */
    page_line end{};
    if (last != nullptr)
        end = *last;
    else
        std::copy(summary->at, summary->at + 3, end.end);
    summary->end_line = end;
    for (size_t p : summary->at_end) {
        page_place_mark &mark = summary->marks[p];
        std::copy(end.end, end.end + 3, mark.end);
        mark.end_s = end.end_s;
        mark.feed = end.feed;
        mark.from_s = end.start_s;
        mark.to_s = end.end_s;
    }
    /* The places not complete yet, in the order they came. */
    std::vector<size_t> open;
    if (summary->spool == nullptr) {
        for (size_t p = 0; p < summary->places.size(); p++)
            if (summary->places[p].state != place_complete)
                open.push_back(p);
    } else {
        for (const auto &pending : summary->pending)
            open.push_back(pending.first);
        std::sort(open.begin(), open.end());
    }
    for (size_t p : open) {
        page_place *place = detailed_place(summary, p);
        if (place->state == place_waiting) {
            /* A place that quotes no line that came (a failed run): at the
             * end of the path. */
            put_at_end(place, end);
            place_completed(summary, p, place);
        } else {
            complete_place(summary, p);
        }
    }
    summary->waiting.clear();
    if (summary->spool != nullptr && std::fflush(summary->spool) != 0)
        summary->spool_failed = 1;
    /* The places past the detailed ones that found no line: at the end of
     * the path. */
    for (const auto &waiting : summary->gathered_waiting)
        for (int32_t number : waiting.second)
            count_gathered(summary, number, 1, end);
    summary->gathered_waiting.clear();
    if (summary->gathered_unplaced_count > 0)
        count_gathered(summary, summary->gathered_unplaced_first, summary->gathered_unplaced_count,
                       end);
}

void start_reading_places(const page_summary &summary, page_place_reader *reader)
{
    reader->next = 0;
    reader->position = -1;
    reader->failed = summary.spool_failed;
}

const page_place *read_next_place(const page_summary &summary, page_place_reader *reader)
{
    if (reader->failed || reader->next >= summary.marks.size())
        return nullptr;
    size_t p = reader->next++;
    if (summary.spool == nullptr) {
        const page_place &place = summary.places[p];
        reader->at_output = kept_output_text(summary, place.at);
        reader->at_source = kept_source_text(summary, place.at);
        return &place;
    }
    /* The places were written as they completed, mostly in order: the
     * spool is moved only where the next one lies elsewhere. */
    int64_t at = summary.marks[p].spooled_at, size = 0;
    if (at < 0 || at > (int64_t)LONG_MAX ||
        (reader->position != at && std::fseek(summary.spool, (long)at, SEEK_SET) != 0) ||
        read_place_record(summary.spool, &reader->place, &reader->at_output, &reader->at_source,
                          &size) != 0) {
        reader->failed = 1;
        return nullptr;
    }
    reader->position = at + size;
    if (reader->place.state == place_waiting) {
        /* spooled as it came, before the end of the path was known */
        put_at_end(&reader->place, summary.end_line);
        reader->at_output = kept_output_text(summary, summary.end_line);
        reader->at_source = kept_source_text(summary, summary.end_line);
    }
    return &reader->place;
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
