/* The converter's observer: fills a conversion_record from the events of
 * the conversion and the run log (core/conversion_events.h) while a report
 * is asked for.  valtor.observer is NULL unless the post run asked for a
 * report; the events test it, and with it they call the record_ functions
 * of conversion_observer.cpp. */
#ifndef H33_CONVERSION_OBSERVER_H
#define H33_CONVERSION_OBSERVER_H

#include <cstddef>
#include <cstdint>

#include "conversion_events.h"
#include "conversion_record.h"
#include "report_pipeline.h"
#include "valtor.h"

/* Starts observing into `record` (emptied first) with the settings in
 * valtor.settings, the report's work taken by `taker` (report_pipeline.h);
 * with keep_lines, record->lines keeps every line.  false when no memory
 * was left (no observer then). */
bool start_observing(conversion_record *record, const char *source_path, const char *output_path,
                     bool keep_lines, report_pipeline_taker taker);
/* Ends observing: the last lines and places go to the report thread, which
 * goes on timing and writing them; valtor.observer is NULL again, so the
 * converter may run again unobserved meanwhile.  Returns the report
 * thread's pipeline, for finish_report_pipeline (report_pipeline.h), after
 * which the record is complete but for the run's results (NULL when no
 * observer ran). */
report_pipeline *end_observing(void);
/* While observing: waits until the report thread has taken everything
 * handed to it, so that the record shows every line and place handed on
 * so far (for a caller that reads the record during the run). */
void catch_up_observing(void);
/* Ends observing and waits for the report thread: the last lines are timed
 * and handed on, and the record is complete but for the run's results. */
void stop_observing(void);

#endif
