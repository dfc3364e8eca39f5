/* The converter's observer: follows the events of the conversion and the
 * run log (core/conversion_events.h) while a report is asked for, and
 * fills a conversion_record from them on the report's own threads
 * (docs/architecture.md): the conversion thread gives the blocks their ids
 * and copies each event into a queue; the record builder
 * (observed_events.h) takes them on a thread of its own and hands the
 * lines and places to the report thread (report_pipeline.h).
 * valtor.observer is NULL unless the post run asked for a report; the
 * events test it, and with it they call the record_ functions of
 * conversion_observer.cpp. */
#ifndef H33_CONVERSION_OBSERVER_H
#define H33_CONVERSION_OBSERVER_H

#include <cstddef>
#include <cstdint>

#include "conversion_events.h"
#include "conversion_record.h"
#include "report_pipeline.h"
#include "valtor.h"

/* What the record keeps of the lines besides what goes to the report
 * files. */
enum observed_keeping {
    keep_streamed = 0,   /* nothing: each line goes to the report files only */
    keep_line_texts = 1, /* the texts of each line for the page (report_line_texts) */
    keep_all_lines = 2,  /* the texts, and every line, error and place in the record */
};

/* Starts observing into `record` (emptied first) with the settings in
 * valtor.settings, keeping what `keeping` says, the report's work taken by
 * `taker` (report_pipeline.h).  false when no memory was left (no observer
 * then). */
bool start_observing(conversion_record *record, const char *source_path, const char *output_path,
                     observed_keeping keeping, report_pipeline_taker taker);
/* Ends observing: waits until the record builder has taken every event,
 * its last lines timed and, with the places, handed to the report thread,
 * which goes on writing them; valtor.observer is NULL again, so the
 * converter may run again unobserved meanwhile.  Returns the report
 * thread's pipeline, for finish_report_pipeline (report_pipeline.h), after
 * which the record is complete but for the run's results (NULL when no
 * observer ran). */
report_pipeline *end_observing(void);
/* While observing: waits until the record builder and the report thread
 * have taken everything handed to them, so that the record shows every line and place handed on
 * so far (for a caller that reads the record during the run). */
void catch_up_observing(void);
/* Ends observing and waits for the report thread: the last lines are timed
 * and handed on, and the record is complete but for the run's results. */
void stop_observing(void);

#endif
