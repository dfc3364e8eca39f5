/* The report a post asks for with the MOM text "valtor_report_file"
 * (report_request.cpp): the run is recorded while it converts and times
 * the program, and the record is written once the run's results are
 * known. */
#ifndef H33_REPORT_REQUEST_H
#define H33_REPORT_REQUEST_H

#include <cstddef>

#include "uf_core.h"

/* Reads "valtor_report_file"; when it holds a path (or several, one per
 * line), starts recording the conversion of source into dest.  Returns 1
 * when a report is being recorded, 0 when none was asked for, and -1 when
 * one was asked for but there was no memory to record it (the reason in
 * problem[size]; the run goes on without). */
int begin_requested_report(UF_MOM_id_t mom, const char *source, const char *dest, char *problem,
                           size_t size);
/* Ends the recording begun by begin_requested_report and writes the
 * report files with the run's results (result: "valtor_error").  0 when
 * all were written, else -1 with the reason in problem[size]. */
int end_requested_report(int result, char *problem, size_t size);

#endif
