/* The converter's observer: fills a conversion_record while the
 * conversion, the time estimate and the run log work, when a report is
 * asked for.
 *
 * valtor.observer is NULL unless the post run asked for a report; every
 * call below is made only behind a test of it (`if (valtor.observer)`),
 * so a run without a report pays one pointer test per hook and nothing
 * else.  The hooks only read the converter's state: what it computes and
 * writes stays the same with or without a record. */
#ifndef H33_CONVERSION_OBSERVER_H
#define H33_CONVERSION_OBSERVER_H

#include <cstddef>
#include <cstdint>

#include "conversion_record.h"
#include "valtor.h"

/* Starts observing into `record` (emptied first) with the settings in
 * valtor.settings; with keep_lines, record->lines keeps every line.  false
 * when no memory was left (no observer then). */
bool start_observing(conversion_record *record, const char *source_path, const char *output_path,
                     bool keep_lines);
/* Ends observing: the last lines are timed and handed on, and the record
 * is complete but for the run's results; valtor.observer is NULL again. */
void stop_observing(void);

/* ---- conversion_driver.cpp and feed_limit.cpp: the source ------------
 * A piece of the source was read into `buffer` (the current or the next
 * line buffer of converter_state); piece NULL: none was read. */
void observe_source_read(const char *buffer, const char *piece);
/* The look-ahead steps over the next line (a line that only restates a
 * feed): it is folded, and a new next line is read over it. */
void observe_next_folded(void);
/* The driver takes the next line as the current one. */
void observe_next_becomes_current(void);
/* The next line closes the program: a real "END" piece is folded. */
void observe_program_end(void);

/* ---- conversion_driver.cpp: the output ---------------------------------
 * The current line was written as a header line, or a window record as a
 * block (its final text: renumbered), `length` characters. */
void observe_header_written(const char *text, size_t length);
void observe_block_written(const block_record *record, size_t length);
/* count records of window_store moved from position `from` to `to`. */
void observe_window_moved(int32_t to, int32_t from, int32_t count);

/* ---- feed_limit.cpp and backward_braking.cpp: the feeds -------------------
 * The line whose text is `text` (the current line, the next line or a
 * window record) had its feed set for `reason` (a report_reason bit). */
void observe_feed_reason(const char *text, uint32_t reason);
/* The current line was stored as `record`, with its move. */
void observe_block_stored(const block_record *record, const float move[3], const float offsets[3],
                          int has_move, int is_arc);
/* A braking (line_corner_braking) or stop (line_stop) block was inserted
 * as `record`. */
void observe_block_inserted(const block_record *record, int32_t kind);
/* The backward pass from record n is about to lower record `index` for
 * `reason` (reason_backward_braking or reason_arc_braking). */
void observe_backward_lowering(int32_t index, int32_t n, uint32_t reason);
/* The backward pass from record n failed: when `arc_index` is a record
 * (not -1), a short arc there would have to brake to 0; otherwise the
 * window's records 0 .. n - 1 were too short. */
void observe_braking_failure(int32_t n, int32_t arc_index);
/* The next counted error quotes the line whose text is `text`. */
void observe_quoted_block(const char *text);

/* ---- run_log.cpp ----------------------------------------------------------
 * Counted error `number` with its code and finished text (Windows-1251). */
void observe_error(int code, int32_t number, const char *text);

#endif
