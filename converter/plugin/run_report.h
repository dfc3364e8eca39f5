/* Texts and figures that the post run and the interactive conversion both report. */
#ifndef H33_RUN_REPORT_H
#define H33_RUN_REPORT_H

#include <cstdint>

#include "valtor.h"

/* The six listing lines of valtor.settings, each passed to write_line. */
void write_settings_lines(void (*write_line)(const char *text));
/* The listing's check-sum text of the sums in the state. */
void compose_check_sums(char text[message_size]);
/* The listing's time line of a time and its figures. */
void compose_time_line(char text[message_size], float seconds, float minutes, int32_t hours,
                       float rest);
/* Minutes, whole hours and remaining minutes of a time in seconds, as the
 * post run shows them (minutes and remainder formed in double precision). */
void post_time_figures(float seconds, float *minutes, int32_t *hours, float *rest);
/* The same figures as the interactive listing shows them (single precision
 * but for the last product). */
void interactive_time_figures(float seconds, float *minutes, int32_t *hours, float *rest);

#endif
