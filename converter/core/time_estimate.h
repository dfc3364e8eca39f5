/* The machining time of a converted program. */
#ifndef H33_TIME_ESTIMATE_H
#define H33_TIME_ESTIMATE_H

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

#endif
