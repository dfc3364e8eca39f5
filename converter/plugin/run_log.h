/* The run log: counted errors and notes, and the log file of a post run. */
#ifndef H33_RUN_LOG_H
#define H33_RUN_LOG_H

#include <cstdarg>
#include <cstdint>
#include <cstdio>

#include "printf_format.h"

/* code log_note: a note, to the run log only; any other code: a counted
 * error, to the listing window and the run log.  The format is expanded
 * once; a finished text is passed as log_message(code, "%s", text).
 * Always 0. */
constexpr int log_note = 0;
constexpr int log_error_source = -1;          /* the source (or the program to time) not read */
constexpr int log_error_output = -2;          /* the output not created or written */
constexpr int log_error_braking = -11;        /* a feed the window cannot brake to */
constexpr int log_error_window_braking = -60; /* the summary after a failed backward pass */
constexpr int log_error_edit_refused = -70;   /* a word edit that would outgrow the block */
int log_message(int code, const char *format, ...) H33_PRINTF_FORMAT(2, 3);
/* vsnprintf into text[size], cut when too long; an encoding failure gives
 * the empty text. */
void format_message(char *text, size_t size, const char *format, va_list args);
/* The run log at `path`, opened for appending; NULL (and nothing created)
 * when the path names a FIFO, a device or a folder, when it is the same
 * file as the source or the output of the run, or when it cannot be
 * opened.  close_log_file closes valtor.log_file if it is open. */
FILE *open_log_file(const char *path, const char *source_path, const char *output_path);
void close_log_file(void);

#endif
