/* The report a post asks for with the MOM text "valtor_report_file"
 * (report_request.cpp): the run is recorded while it converts and times
 * the program, and the record is written once the run's results are
 * known. */
#ifndef H33_REPORT_REQUEST_H
#define H33_REPORT_REQUEST_H

#include <cstddef>

#include "uf_core.h"

/* Reads "valtor_report_file"; when it holds a path (or several, one per
 * line), opens the report files (report_files.h: a path that is the
 * source, dest, the run log at log_path or another report, a FIFO, device
 * or folder, or of no known format is refused before anything is
 * written) and starts recording the conversion of source into dest.
 * Returns 1 when a report is being recorded (problem[size] may already
 * hold the reason a path was refused), 0 when none was asked for, and -1
 * when none can be written (the reason in problem; the run goes on
 * without).  problem must hold "" on the call. */
int begin_requested_report(UF_MOM_id_t mom, const char *source, const char *dest,
                           const char *log_path, char *problem, size_t size);
/* Ends the recording begun by begin_requested_report and writes the
 * report files with the run's results (result: "valtor_error") and, when
 * the conversion counted errors, the advice on the settings worked out
 * by converting source again in memory.  0 when
 * every report asked for was written, else -1 with the reason for the
 * first that was not in problem[size] (a reason begin_requested_report
 * left there stays). */
int end_requested_report(const char *source, int result, char *problem, size_t size);

#endif
