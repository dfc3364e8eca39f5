/* A detailed error place of the page's summary as one record of a spool
 * (page_place_spool.cpp): written once the place is complete, read back
 * when the page is written.  The record is binary, field by field in this
 * process's own byte order: a spool lives no longer than its run. */
#ifndef H33_PAGE_PLACE_SPOOL_H
#define H33_PAGE_PLACE_SPOOL_H

#include <cstdint>
#include <cstdio>
#include <string>

#include "page_summary.h"

/* Appends the record of `place`, with its newest line's output and source
 * texts, at the spool's position; its size in bytes into *size.  0, or -1
 * when the write failed. */
int write_place_record(FILE *spool, const page_place &place, const std::string &at_output,
                       const std::string &at_source, int64_t *size);

/* Reads the record at the spool's position into *place and the texts;
 * its size in bytes into *size.  0, or -1 when no whole record could be
 * read there. */
int read_place_record(FILE *spool, page_place *place, std::string *at_output,
                      std::string *at_source, int64_t *size);

#endif
