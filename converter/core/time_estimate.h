/* The machining time of a converted program. */
#ifndef H33_TIME_ESTIMATE_H
#define H33_TIME_ESTIMATE_H

#include <cstdint>

#include "valtor.h"

/* Results of Time_cnt. */
constexpr int time_done = 0;
constexpr int time_source_failed = -1; /* the program to time no regular file, not
                                            * opened, or not read to its end */
/* The machining time of the converted program at `path` into
 * valtor.state.program_time and program_time2 (s; both 0 when it fails),
 * with valtor.settings.acceleration.  time_done or time_source_failed. */
int Time_cnt(const char *path);
/* Record last_index of the window from the words of `line` (NULL: an empty
 * line) as the estimate takes each line: its feed (the decoded F word, or
 * the feed in force, or the record's own) and its move length in mm. */
void read_time_block(const char *line);
/* The time in seconds of record last_index - 1 between records
 * last_index - 2 and last_index (the previous, timed and next lines), as
 * the estimate adds it up. */
float block_time(void);

/* The steps of the estimate, for an estimate of a program as it is
 * written (the report's): Time_cnt takes every line through them.  A
 * record holds a line's feed (mm/min) and length (mm); the estimate keeps
 * three, the previous, the timed and the next line. */
/* Feed of a block without an F word before any F word has been read. */
constexpr int32_t initial_time_feed = 20;
/* Stands in for the line after a feed code marked as rapid (above 4000):
 * no move, code 0624 = 240 mm/min. */
constexpr char rapid_substitute[] = "N000F0624";
/* What the estimate carries from line to line. */
struct time_modes {
    int32_t modal_feed;      /* mm/min, the last F word decoded */
    int32_t rapid_code_seen; /* 1: the next line read is the substitute */
};
/* Record `index` of `window` from the words of `line` (NULL: an empty
 * line), as read_time_block does with the state's window and modes. */
void read_time_record(const char *line, block_record *window, int32_t index, time_modes *modes);
/* The time in seconds of record index - 1 between records index - 2 and
 * index of `window`, as block_time with `acceleration` (mm/s^2) in place
 * of valtor.settings.acceleration. */
float time_between(const block_record *window, int32_t index, float acceleration);
/* After a record was timed: records 0 and 1 take the feed and length of
 * their successors; record 2 keeps its own, which a line without F or
 * coordinates then inherits. */
void slide_time_window(block_record *window);

#endif
