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
 *    are (at most page_gathered_cells marks each).  Given a spool
 *    (page_summary_use_spool), a detailed place, once complete (one that
 *    quotes no line: at once), goes to it and leaves memory but for its
 *    mark on the plots; the page reads the places back from it in order
 *    (page_place_reader) when it is written;
 *  - the feeds along the path are kept as pieces of equal feeds while there
 *    are at most page_feed_pieces, then in bins of path length (doubling in
 *    width) that keep the lowest, the highest and the mean feed;
 *  - each detailed error place is kept with its errors, its newest line
 *    (with that line's texts), and the exact feeds of the lines about it;
 *  - every line it keeps (a segment's, a feed piece's first, a bin's
 *    lowest, the newest of a place in memory, the recent ones) keeps its
 *    output text and its
 *    source text, each cut after line_text_kept characters, in one store
 *    of texts that is compacted to the lines still kept whenever it has
 *    grown to twice that (and at least page_texts_floor bytes).
 *
 * Units: mm, mm/min, s. */
#ifndef H33_PAGE_SUMMARY_H
#define H33_PAGE_SUMMARY_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "conversion_record.h"

/* Budgets of the summaries. */
constexpr size_t page_plan_segments = 16000;  /* the top view's segments at most */
constexpr size_t page_side_segments = 6000;   /* each side view's */
constexpr int64_t page_view_cells = 4096;     /* cells from 0 to a view's farthest point at most */
constexpr size_t page_inserted_cells = 4000;  /* marks of inserted blocks at most */
constexpr int64_t page_inserted_span = 1024;  /* their grid's extent in cells at most */
constexpr size_t page_feed_pieces = 8000;     /* exact feed pieces at most */
constexpr size_t page_feed_bins = 4000;       /* bins of a reduced feed profile at most */
constexpr size_t page_recent_lines = 512;     /* lines a late place can still find */
constexpr size_t page_detail_lines = 400;     /* exact feed lines before a place at most */
constexpr size_t page_detail_after = 3;       /* and after its newest line */
constexpr size_t page_detail_budget = 12000;  /* exact feed lines about places in all */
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

/* Places of a summary's segments or marks by their cells' key, in one
 * table of slots without an allocation per key (open addressing, probing
 * linearly): a table of twice as many slots as the summary's budget, so
 * that coarsening a summary clears and refills it in place. */
struct key_slot {
    uint64_t key;
    uint32_t place_plus_one; /* 0: the slot is free */
    uint32_t unused;
};
struct key_index {
    std::vector<key_slot> slots; /* a power of two of them */
    size_t keys;                 /* slots in use, at most half of them */
};

/* A segment of a path view between two cells, drawn by `line`. */
struct view_segment {
    int64_t a[2], b[2]; /* cells (horizontal, vertical) */
    page_line line;
};

struct path_view_summary {
    int h, v;                           /* axes: 0, 1, 2 = X, Y, Z */
    size_t budget;                      /* segments at most */
    double cell;                        /* mm, a power of two */
    int64_t pen[2];                     /* the cell of the last point */
    std::vector<view_segment> segments; /* first drawn first, no two alike */
    key_index index;                    /* a segment's key: its place in segments */
};

/* Things counted by cell of a square grid (inserted blocks, error places
 * past the detailed ones): one mark per cell that holds some, standing at
 * the first one's point. */
struct counted_mark {
    int64_t cell[2];
    int32_t first; /* the first one in the cell: an out line, a place's number */
    int32_t count;
    float at[2]; /* the first one's point: mm (on the feed plot path length and feed) */
};
struct mark_grid {
    double cell;   /* mm, a power of two */
    int64_t span;  /* cells from 0 to the farthest mark at most */
    size_t budget; /* marks at most */
    std::vector<counted_mark> marks;
    key_index index; /* a cell's key: its mark */
};

struct feed_piece {
    float start_s, end_s;
    int32_t written, programmed; /* mm/min */
    page_line first;             /* the first line of the piece */
    int32_t last_out_line;
};
struct feed_bin {
    float low, high; /* written feed, mm/min */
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

/* A line about a place, for its exact feed: its stretch of path, mm, and
 * its written and programmed feeds, mm/min. */
struct page_feed_step {
    float start_s, end_s;
    int32_t feed, programmed_feed;
};

/* One error place. */
struct page_place {
    int32_t number;
    std::vector<int32_t> out_lines, src_lines;
    std::vector<std::string> src_texts;
    std::vector<page_error> errors;
    uint32_t needs;                     /* bit 1 << need.kind of each of its errors */
    int32_t oldest_line, newest_line;   /* out lines, 0: quotes none */
    double window_mm;                   /* a braking window's length, 0: none */
    int state;                          /* place_waiting, place_found, place_complete */
    page_line at;                       /* its newest line */
    double from_s, to_s;                /* the stretch of path it concerns */
    uint32_t reasons;                   /* of the lines it quotes */
    std::vector<page_feed_step> detail; /* the lines about it, for their exact feeds */
};
enum page_place_state { place_waiting = 0, place_found = 1, place_complete = 2 };

/* What the plots show of a detailed place, kept for each one while the
 * place itself may be in the spool. */
struct page_place_mark {
    int32_t number;
    float end[3];        /* its newest line's end point, mm */
    float end_s;         /* path length at that end, mm */
    int32_t feed;        /* that line's written feed, mm/min */
    double from_s, to_s; /* the stretch of path it concerns, mm */
    uint32_t reasons;    /* of the lines it quotes (feed_reason bits) */
    uint32_t needs;      /* bit 1 << need.kind of each of its errors */
    int64_t spooled_at;  /* bytes: where its record starts in the spool, -1: none */
};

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

    /* The detailed places, the first page_detailed_places, each known by
     * its index in the order they came: its mark (filled in once it is
     * complete), and the place itself in `places` or, with a spool, in
     * `pending` until it is complete, then in the spool. */
    std::vector<page_place_mark> marks; /* room for page_detailed_places from the start */
    std::vector<page_place> places;     /* without a spool: every detailed place */
    std::unordered_map<size_t, page_place> pending; /* with a spool: those not complete */
    std::vector<size_t> at_end; /* with a spool: those that quote no line, spooled as they
                                 * came and put at the end of the path when the run ends */
    page_line end_line;         /* the end of the path, once the run ended */
    FILE *spool;                /* NULL: none; the caller's, read and written in binary */
    int64_t spool_bytes;        /* written to it so far */
    int spool_failed;           /* 1: a write to it failed (the page cannot be made) */
    std::unordered_map<int32_t, std::vector<size_t>> waiting; /* out line: places */
    size_t place_count;                                       /* every place so far */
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
/* From now on each detailed place, once complete, is written to `spool` (a
 * file open for reading and writing in binary, empty; it stays the
 * caller's to close, after the page is written) and leaves memory but for
 * its mark; NULL: the places stay in memory.  Before the first place. */
void page_summary_use_spool(page_summary *summary, FILE *spool);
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

/* The detailed places of a finished summary read back one at a time, in
 * the order they came, each with its newest line's texts (as kept). */
struct page_place_reader {
    size_t next;                      /* the index of the next place */
    int64_t position;                 /* bytes: where the spool stands, -1: not known */
    int failed;                       /* 1: a place could not be read back */
    page_place place;                 /* the last place read from the spool */
    std::string at_output, at_source; /* the texts of the last place's newest line */
};
void start_reading_places(const page_summary &summary, page_place_reader *reader);
/* The next place (valid until the next call), NULL after the last one or
 * when it cannot be read back (reader->failed then set). */
const page_place *read_next_place(const page_summary &summary, page_place_reader *reader);

/* The whole record fed to a summary (with record.line_texts where it has
 * them). */
void summarise_record(const conversion_record &record, page_summary *summary);

#endif
