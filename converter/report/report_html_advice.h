/* The advice at the top of the HTML page (report_html_advice.cpp): for each
 * setting of the report's advice, in Russian, the value that removes every
 * counted error with the other settings unchanged, or why there is none and
 * what in the program to change instead. */
#ifndef H33_REPORT_HTML_ADVICE_H
#define H33_REPORT_HTML_ADVICE_H

#include <string>

#include "conversion_record.h"

/* Appends the advice section to *page (markup-safe: the texts are the
 * page's own), nothing when the advice was not worked out, the run failed
 * or no error was counted. */
void write_advice(std::string *page, const report_advice &advice, const report_settings &settings,
                  const report_result &result);

#endif
