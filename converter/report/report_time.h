/* The report's own machining-time estimate: the converted program timed
 * as the conversion writes it, with the steps and the arithmetic of
 * Time_cnt (time_estimate.h), so that each output line's time is known a
 * line after it is written, without reading the program back.
 *
 * The written text is cut into the pieces Time_cnt reads (a line with its
 * line end, or block_text_max characters of a longer one); each timed
 * piece's time goes to the output line the piece belongs to. */
#ifndef H33_REPORT_TIME_H
#define H33_REPORT_TIME_H

#include <cstddef>
#include <cstdint>

#include "time_estimate.h"
#include "valtor.h"

struct report_time {
    float acceleration;     /* mm/s^2, the setting the program is timed with */
    block_record window[3]; /* the previous, the timed and the next piece */
    time_modes modes;
    int32_t reads;     /* records read so far */
    int32_t has_first; /* 1: the first read found a piece */
    int32_t finished;  /* 1: the estimate has timed its last piece */
    /* The piece being cut from the written text. */
    char piece[block_text_size];
    size_t piece_length;
    /* The output line of each of the three records (0: none), and where the
     * reading stands in the output's lines. */
    int32_t origin[3];
    int32_t lines_begun;
    int32_t line_open;
    /* The output line the last timed piece belongs to: every line before
     * it has its whole time. */
    int32_t timed_line;
};

/* A time for output line `line`: called as each piece is timed, with the
 * `context` the estimate was given. */
typedef void report_time_sink(void *context, int32_t line, double seconds);

/* An estimate of nothing read yet, with valtor.settings.acceleration as it
 * is now (the estimate reads no setting afterwards, so it may run on a
 * thread of its own while the settings change). */
void begin_report_time(report_time *estimate);
/* `length` more characters of the output, as written; every piece they
 * complete is read and, once the piece after it is read, timed. */
void report_time_written(report_time *estimate, const char *text, size_t length,
                         report_time_sink *sink, void *context);
/* The output has ended: the last pieces are timed, as Time_cnt times
 * them at the end of the program. */
void end_report_time(report_time *estimate, report_time_sink *sink, void *context);

#endif
