/* The options dialog's trace in the host's system log. */
#ifndef H33_KESVAN_REPORTING_H
#define H33_KESVAN_REPORTING_H

#include "printf_format.h"

/* Capacity of one formatted log line, terminator included; a longer line
 * is cut. */
constexpr int syslog_line_size = 1024;

/* Formats by printf rules and appends the text to the system log; 0. */
int syslog_printf(const char *format, ...) H33_PRINTF_FORMAT(1, 2);

#endif
