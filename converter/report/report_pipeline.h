/* The report's estimate and the report thread (report_pipeline.cpp): the
 * record builder (record_builder.cpp) hands over what the conversion
 * wrote, in order, to the timing thread, which runs the report's own time
 * estimate of the written text and hands each line, once timed, to the
 * report thread; the report thread hands it to the report files
 * (take_report_line), as it does each error place (take_report_place).
 * The report files' writers are touched by that thread alone while it
 * runs.
 *
 * Each hand-over is a bounded, ordered queue (chunk_queue.h) of
 * self-contained items (a text, a line with its provenance and texts, an
 * error place with its errors): when one is full, the handing thread waits
 * for the taking one.  Each thread takes the items in the order they were
 * handed over, and a place passes the timing thread at once while lines
 * wait there for their time, so every report gets the same calls in the
 * same order as if the handing thread made them itself.  A failed write
 * only marks the file (report_output.h): the thread goes on taking items,
 * so the observer never waits on a failed report.
 *
 * When no thread can be started, each handing thread takes each chunk
 * itself as it fills; the reports are the same.  Memory running out while
 * an item is handed over throws std::bad_alloc there; on the timing and
 * report threads it is told by finish_report_pipeline. */
#ifndef H33_REPORT_PIPELINE_H
#define H33_REPORT_PIPELINE_H

#include <cstddef>
#include <cstdint>
#include <deque>

#include "conversion_record.h"

struct report_pipeline;

/* Who takes the items handed over. */
enum report_pipeline_taker {
    taken_on_report_thread,     /* a thread of its own (the handing thread taking them
                                 * itself when none can be started) */
    taken_on_conversion_thread, /* the handing thread, as each chunk fills */
};

/* Starts the timing and report threads for `record` (whose files may be
 * set until the first item is handed over), or with
 * taken_on_conversion_thread none.  NULL when no memory was left. */
report_pipeline *start_report_pipeline(conversion_record *record, report_pipeline_taker taker);

/* `length` characters of the output as written, for the estimate; after
 * them the lines the estimate has timed go to the report files. */
void hand_over_text(report_pipeline *pipeline, const char *text, size_t length);
/* Output line line.out_line with its texts, complete but for its time
 * (time_s 0): lines are handed over in order, each once. */
void hand_over_line(report_pipeline *pipeline, const report_line &line,
                    const report_line_texts &texts);
/* An error place whose errors are complete, with its errors as
 * take_report_place takes them: both are moved into the item (and left
 * empty), and the report thread hands them to the report files. */
void hand_over_place(report_pipeline *pipeline, report_place *place,
                     std::deque<report_error> *errors);
/* The output has ended: the estimate times its last pieces, and every line
 * handed over goes to the report files. */
void hand_over_output_end(report_pipeline *pipeline);

/* Hands over what is packed so far and waits until the report thread has
 * taken every item the timing thread has passed on: the record then shows
 * every line and place handed on so far. */
void catch_up_report_pipeline(report_pipeline *pipeline);

/* Waits until the timing and report threads have taken every item handed
 * over, ends them and frees the pipeline.  The record's lines and places
 * have then gone to the report files; record->incomplete is set when
 * either thread ran out of memory. */
void finish_report_pipeline(report_pipeline *pipeline);

#endif
