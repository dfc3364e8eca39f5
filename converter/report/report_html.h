/* The HTML report's page composition (report_html.cpp); write_html_report
 * itself is declared in conversion_record.h beside the other writers. */
#ifndef H33_REPORT_HTML_H
#define H33_REPORT_HTML_H

#include <cstddef>
#include <cstdio>
#include <string>

#include "conversion_record.h"
#include "page_summary.h"

/* The bytes of program texts the page's data holds at most (the source
 * lines its places quote, then the lines' texts), as written, escapes
 * included: past them a text is null, "not kept", so that long or
 * markup-laden lines cannot make the page pass its bound. */
constexpr size_t page_text_bytes = 1536 * 1024;

/* The whole page of a run's summary, in UTF-8, into *page: 0, or -1 when
 * its places could not be read back from their spool (the page is then
 * not whole). */
int compose_html_page(const page_summary &summary, std::string *page);
/* The page of a whole record (summarise_record, then compose_html_page). */
void compose_html_report(const conversion_record &record, std::string *page);
/* The page of a summary written to an open stream: 0, -1 when the write
 * failed or the summary's spool failed (a write while the run went on, or
 * reading its places back), report_out_of_memory when memory ran out
 * composing it. */
int write_html_page(FILE *file, const page_summary &summary);

/* text[0, size) as HTML text, safe in an element and in a quoted
 * attribute: & < > " ' as entities, control characters but the tab and
 * the line feed and every byte that is not part of a UTF-8 character as
 * U+FFFD. */
void append_html_text(std::string *page, const char *text, size_t size);

#endif
