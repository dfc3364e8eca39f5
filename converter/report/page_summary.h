/* The HTML page's summaries of a conversion, kept as the lines arrive
 * (page_summary.cpp): bounded whatever the program's length, so that the
 * page (report_html.cpp) is made from them at the end without the lines.
 *
 * The summary is fed one output line, one error place at a time, in any
 * order of places and lines: a place waits for the lines it quotes, and
 * finds the lines it quotes among the last page_recent_lines if they came
 * first.
 *
 *  - each path view (XY, XZ, YZ) is a set of segments between cells of a
 *    square grid; a segment drawn again (a program repeated) is kept once,
 *    so a program repeated many times draws like the program once.  When a
 *    view holds more than its budget of segments or spans more than
 *    page_view_cells cells, its cells double in size (exactly: the grid's
 *    cells are powers of two of mm from 0; the path starts at 0, so every
 *    cell index lies within +-page_view_cells);
 *  - the inserted blocks are counted by cell of the top view's own grid of
 *    at most page_inserted_cells marks;
 *  - the first page_detailed_places error places are kept whole (below);
 *    every later one is counted by cell of each path view's own grid, and
 *    by stretch of path length for the feed plot, as the inserted blocks
 *    are (at most page_gathered_cells marks each);
 *  - the feeds along the path are kept as pieces of equal feeds while there
 *    are at most page_feed_pieces, then in bins of path length (doubling in
 *    width) that keep the lowest, the highest and the mean feed;
 *  - each detailed error place is kept with its errors, and the exact
 *    feeds of the lines about it;
 *  - every line it keeps (a segment's, a feed piece's first, a bin's
 *    lowest, a place's, the recent ones) keeps its output text and its
 *    source text, each cut after line_text_kept characters, in one store
 *    of texts that is compacted to the lines still kept whenever it has
 *    grown to twice that (and at least page_texts_floor bytes).
 *
 * Units: mm, mm/min, s. */
#ifndef H33_PAGE_SUMMARY_H
#define H33_PAGE_SUMMARY_H

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "conversion_record.h"

/* Budgets of the summaries. */
constexpr size_t page_plan_segments = 16000; /* the top view's segments at most */
constexpr size_t page_side_segments = 6000;  /* each side view's */
constexpr int64_t page_view_cells = 4096;    /* cells from 0 to a view's farthest point at most */
constexpr size_t page_inserted_cells = 4000; /* marks of inserted blocks at most */
constexpr int64_t page_inserted_span = 1024; /* their grid's extent in cells at most */
constexpr size_t page_feed_pieces = 8000;    /* exact feed pieces at most */
constexpr size_t page_feed_bins = 4000;      /* bins of a reduced feed profile at most */
constexpr size_t page_recent_lines = 512;    /* lines a late place can still find */
constexpr size_t page_detail_lines = 400;    /* exact feed lines before a place at most */
constexpr size_t page_detail_after = 3;      /* and after its newest line */
constexpr size_t page_detail_budget = 12000; /* exact feed lines about places in all */
constexpr size_t page_texts_floor = 1u << 20; /* bytes of texts before a compaction at least */
constexpr size_t page_detailed_places = 5000; /* error places kept whole */
constexpr size_t page_gathered_cells = 2000;  /* marks of the later places per plot at most */

/* What the page tells of one output line. */
struct page_line {
    int32_t out_line, src_line, kind;
    int32_t programmed_feed, feed; /* mm/min */
    uint32_t reasons;              /* feed_reason bits */
    float time_s;
    float start_s, end_s; /* path length at its start and end */
    float end[3];         /* its end point */
    uint32_t text_at;     /* its texts in page_summary::texts: the output's, then the source's */
    uint8_t output_size, source_size; /* bytes, at most line_text_kept each */
    uint8_t texts_cut;                /* page_text_cut bits */
};
enum page_text_cut : uint8_t { output_text_cut = 1, source_text_cut = 2 };

/* A segment of a path view between two cells, drawn by `line`. */
struct view_segment {
    int64_t a[2], b[2]; /* cells (horizontal, vertical) */
    page_line line;
};

struct path_view_summary {
    int h, v;              /* axes: 0, 1, 2 = X, Y, Z */
    size_t budget;         /* segments at most */
    double cell;           /* mm, a power of two */
    int64_t pen[2];        /* the cell of the last point */
    std::vector<view_segment> segments; /* first drawn first, no two alike */
    std::unordered_map<uint64_t, size_t> index; /* a segment's key: its place in segments */
};

/* Things counted by cell of a square grid (inserted blocks, error places
 * past the detailed ones): one mark per cell that holds some, standing at
 * the first one's point. */
struct counted_mark {
    int64_t cell[2];
    int32_t first; /* the first one in the cell: an out line, a place's number */
    int32_t count;
    float at[2];   /* the first one's point: mm (on the feed plot path length and feed) */
};
struct mark_grid {
    double cell;   /* mm, a power of two */
    int64_t span;  /* cells from 0 to the farthest mark at most */
    size_t budget; /* marks at most */
    std::vector<counted_mark> marks;
    std::unordered_map<uint64_t, size_t> index; /* a cell's key: its mark */
};

struct feed_piece {
    float start_s, end_s;
    int32_t written, programmed; /* mm/min */
    page_line first;             /* the first line of the piece */
    int32_t last_out_line;
};
struct feed_bin {
    float low, high;                     /* written feed, mm/min */
    float programmed_low, programmed_high;
    double written_sum, programmed_sum; /* feed times length */
    double covered;                     /* mm */
    int reached;                        /* 1: some line falls in it */
    page_line lowest;                   /* the line of the lowest written feed */
};

/* One error of a place, as the page lists it. */
struct page_error {
    int32_t number, code;
    std::string message;
    report_need need;
};

/* One error place. */
struct page_place {
    int32_t number;
    std::vector<int32_t> out_lines, src_lines;
    std::vector<std::string> src_texts;
    std::vector<page_error> errors;
    int32_t oldest_line, newest_line; /* out lines, 0: quotes none */
    double window_mm;                 /* a braking window's length, 0: none */
    int state;                        /* place_waiting, place_found, place_complete */
    page_line at;                     /* its newest line */
    double from_s, to_s;              /* the stretch of path it concerns */
    uint32_t reasons;                 /* of the lines it quotes */
    std::vector<page_line> detail;    /* the lines about it, for their exact feeds */
};
enum page_place_state { place_waiting = 0, place_found = 1, place_complete = 2 };

struct page_summary {
    /* the run */
    std::string source_path, output_path;
    report_settings settings;
    report_result result;
    report_advice advice; /* for the advice at the top of the page */
    int32_t source_lines, folded_lines;

    /* the lines */
    size_t line_count;
    size_t lines_of_kind[output_line_kind_count];
    size_t lines_with_reason[feed_reason_count];
    size_t inserted;
    int32_t highest_written;    /* of the moves: the colour scale's top */
    int32_t highest_feed;       /* written, of every line but the header */
    int32_t highest_programmed; /* of every line but the header */
    float at[3];                /* the end of the path so far */
    double path_s;              /* path length so far */
    float low[3], high[3];      /* mm, the box of every point */
    int moves_in_space;

    path_view_summary views[3]; /* XY, XZ, YZ */
    mark_grid inserted_marks;   /* on the top view, first: an out line */

    int feed_exact; /* 1: pieces, 0: bins */
    std::vector<feed_piece> pieces;
    double bin_width; /* mm, a power of two */
    std::vector<feed_bin> bins;

    std::vector<page_place> places; /* the detailed ones, the first page_detailed_places */
    std::unordered_map<int32_t, std::vector<size_t>> waiting; /* out line: places */
    size_t place_count;             /* every place so far */
    /* The places past the detailed ones: counted on each plot (views XY,
     * XZ, YZ, then the feed plot by path length), first: a place's number;
     * those waiting for their newest line (out line: numbers), and those
     * that quote no line (put at the end of the path). */
    mark_grid gathered[4];
    std::unordered_map<int32_t, std::vector<int32_t>> gathered_waiting;
    int32_t gathered_unplaced_first, gathered_unplaced_count;
    std::vector<page_line> recent; /* a ring of the last page_recent_lines lines */
    int32_t last_out_line;         /* of the lines so far */
    size_t detail_lines;           /* exact feed lines kept about places */
    std::vector<float> points;     /* scratch: the points of one move */

    std::vector<char> texts; /* the store of the kept lines' texts (Windows-1251), see page_line */
    size_t texts_used;       /* bytes of texts in use */
    size_t texts_live;       /* bytes in use after the last compaction */
};

/* An empty summary of a run. */
void start_page_summary(page_summary *summary);
/* The next output line (out_line in order) with its texts (NULL: none
 * known, both empty). */
void page_summary_add_line(page_summary *summary, const report_line &line,
                           const report_line_texts *texts);
/* An error place with its errors (indices of place.errors into errors). */
void page_summary_add_place(page_summary *summary, const report_place &place,
                            const std::deque<report_error> &errors);
/* The run's paths, settings, results and advice; places that found no line
 * are put at the end of the path. */
void finish_page_summary(page_summary *summary, const conversion_record &run);

/* A kept line's output text and source text, as kept (Windows-1251, cut
 * after line_text_kept characters: texts_cut says which). */
std::string kept_output_text(const page_summary &summary, const page_line &line);
std::string kept_source_text(const page_summary &summary, const page_line &line);

/* The whole record fed to a summary (with record.line_texts where it has
 * them). */
void summarise_record(const conversion_record &record, page_summary *summary);

#endif
