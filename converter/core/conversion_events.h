/* The events of the conversion that a report follows: what made each line
 * of the output, and why its feed is what it is.
 *
 * Each event below is a plain function that the conversion always calls.
 * With no report asked for (valtor.observer NULL) it returns at once: the
 * one test sits inside the event, none in the algorithm, so a run without
 * a report pays one pointer test per event and nothing else.  With a
 * report, the event hands what happened to the report's observer
 * (report/conversion_observer.cpp, the record_ functions), which copies
 * what the report needs of it and of the converter's state for the
 * report's own threads, and writes nothing of the converter but the
 * `origin` of a line buffer or window record (valtor.h), which the
 * conversion only moves and hands back to the events: what the conversion
 * computes and writes is the same with or without a report.
 *
 * The core includes this header and no header of the report; the reasons
 * and kinds of lines are the core's own. */
#ifndef H33_CONVERSION_EVENTS_H
#define H33_CONVERSION_EVENTS_H

#include <cstddef>
#include <cstdint>

#include "valtor.h"

/* What made a line of the output program. */
enum output_line_kind : int32_t {
    line_header = 0,         /* a header line, copied as it stands */
    line_source_block = 1,   /* a block of the source program */
    line_corner_braking = 2, /* an inserted braking block "N000F<code>" before a corner */
    line_stop = 3,           /* an inserted stop block "N000F0000" before a line without a move */
};
constexpr int output_line_kind_count = 4;

/* Why the feed of a line differs from the programmed one: bits, each the
 * converter's own step that set the line's feed (docs/report.md names
 * them). */
enum feed_reason : uint32_t {
    reason_highest_feed = 1u << 0,        /* cut to the highest feed (max_feed) */
    reason_short_move = 1u << 1,          /* a move of at most 0.21 mm: twice the reversal feed */
    reason_short_move_restored = 1u << 2, /* the feed before a short move, stated again */
    reason_centripetal = 1u << 3,         /* an arc cut to its centripetal limit */
    reason_corner = 1u << 4,              /* the corner feed of a junction */
    reason_backward_braking = 1u << 5,    /* lowered by the backward pass for a later block */
    reason_arc_braking = 1u << 6,         /* a short arc, run whole at the feed after it */
    reason_feed_code = 1u << 7,           /* the feed code holds two significant digits */
    reason_feed_word_dropped = 1u << 8,   /* the F word of a line without a move removed */
    reason_feed_line_skipped = 1u << 9,   /* a line with only a feed was stepped over, its
                                         * feed not taken */
    reason_stop = 1u << 10,               /* the stop before a line without a move */
    reason_feed_not_coded = 1u << 11,     /* the F word holds the plain feed where the
                                         * control reads a feed code */
};
constexpr int feed_reason_count = 12;

/* The observer's side of each event (report/conversion_observer.cpp). */
void record_source_read(text_line *line, const char *piece);
void record_next_folded(void);
void record_program_end(void);
void record_header_written(const char *text, size_t length);
void record_block_written(const block_record *record, size_t length);
void record_block_stored(block_record *record, const float move[3], const float offsets[3],
                         int has_move, int is_arc);
void record_block_inserted(block_record *record, int32_t kind);
void record_braking_failure(int32_t n, int32_t arc_index);
void record_quoted_block(const char *text, report_block_id origin);
void record_error(int code, int32_t number, const char *text);

/* ---- conversion_driver.cpp and feed_limit.cpp: the source ------------
 * A piece of the source was read into `line` (the current or the next
 * line of converter_state), which gets its origin; piece NULL: none was
 * read. */
inline void observe_source_read(text_line *line, const char *piece)
{
    if (valtor.observer)
        record_source_read(line, piece);
}
/* The look-ahead steps over the next line (a line that only restates a
 * feed): it is folded, and a new next line is read over it. */
inline void observe_next_folded(void)
{
    if (valtor.observer)
        record_next_folded();
}
/* The next line closes the program: a real "END" piece is folded. */
inline void observe_program_end(void)
{
    if (valtor.observer)
        record_program_end();
}

/* ---- conversion_driver.cpp: the output ---------------------------------
 * The current line was written as a header line, or a window record as a
 * block (its final text: renumbered), `length` characters. */
inline void observe_header_written(const char *text, size_t length)
{
    if (valtor.observer)
        record_header_written(text, length);
}
inline void observe_block_written(const block_record *record, size_t length)
{
    if (valtor.observer)
        record_block_written(record, length);
}

/* ---- feed_limit.cpp and backward_braking.cpp: the feeds -------------------
 * The reasons a feed was set, the feed before a lowering and the record it
 * was braked for are not events: the line buffers and the window's records
 * keep them as their provenance (valtor.h), and the observer copies them
 * when a block is stored and when it is written. */
/* The current line was stored as `record` (which takes its origin), with
 * its move. */
inline void observe_block_stored(block_record *record, const float move[3],
                                 const float offsets[3], int has_move, int is_arc)
{
    if (valtor.observer)
        record_block_stored(record, move, offsets, has_move, is_arc);
}
/* A braking (line_corner_braking) or stop (line_stop) block was inserted
 * as `record`, which gets an origin of its own. */
inline void observe_block_inserted(block_record *record, int32_t kind)
{
    if (valtor.observer)
        record_block_inserted(record, kind);
}
/* The backward pass from record n failed: when `arc_index` is a record
 * (not -1), a short arc there would have to brake to 0; otherwise the
 * window's records 0 .. n - 1 were too short. */
inline void observe_braking_failure(int32_t n, int32_t arc_index)
{
    if (valtor.observer)
        record_braking_failure(n, arc_index);
}
/* The next counted error quotes `text`, the text of the line of `origin`
 * (0: of no line). */
inline void observe_quoted_block(const char *text, report_block_id origin)
{
    if (valtor.observer)
        record_quoted_block(text, origin);
}

/* ---- run_log.cpp ----------------------------------------------------------
 * Counted error `number` with its code and finished text (Windows-1251). */
inline void observe_error(int code, int32_t number, const char *text)
{
    if (valtor.observer)
        record_error(code, number, text);
}

#endif
