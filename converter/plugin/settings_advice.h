/* The report's advice on the settings: for the acceleration, the braking
 * distance on circles and the reverse feed, the value that removes every
 * counted error with the other settings unchanged, found by converting
 * again in memory. */
#ifndef H33_SETTINGS_ADVICE_H
#define H33_SETTINGS_ADVICE_H

#include "conversion_record.h"

/* Works out *advice for the program at source_path, which converted with
 * valtor.settings counted errors: for each setting a bisection over its
 * grid within the range h33host and the parameter menu accept, each step
 * a trial conversion (trial_conversion_errors), the value found checked
 * (0 errors there, some one step short).  valtor.settings, the error
 * count, the check sums and the times are left as the real run left
 * them. */
void work_out_settings_advice(const char *source_path, report_advice *advice);

#endif
