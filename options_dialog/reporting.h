/* The options dialog's trace in the host's system log and its report of
 * failing host statuses. */
#ifndef H33_KESVAN_REPORTING_H
#define H33_KESVAN_REPORTING_H

/* Capacity of one formatted log line, terminator included; a longer line
 * is cut. */
constexpr int syslog_line_size = 1024;

/* Formats by printf rules and appends the text to the system log; 0. */
int syslog_printf(const char *format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

/* Nothing for 0; otherwise the status's host text on the status line and
 * on the standard error stream. */
void report_status(int status);

#endif
