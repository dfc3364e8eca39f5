/* The report files of a post run (report_files.cpp), written whole like
 * the converted program: each goes into a temporary file of its own,
 * created exclusively beside its target when the run begins, and is
 * renamed onto the target only after it was written and closed without a
 * fault.  A report that is not written whole leaves nothing at its name:
 * the temporary file is removed, and so is an old report there.  Through
 * a symbolic link the file at the end of the link gets the report and the
 * link stays.  While the run converts, each complete output line goes to
 * every open file as it comes: the JSON and the CSV write it at once, the
 * page's summary takes it in, so that no report keeps the lines. */
#ifndef H33_REPORT_FILES_H
#define H33_REPORT_FILES_H

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "conversion_record.h"
#include "page_summary.h"
#include "report_output.h"
#include "valtor.h"

/* Capacity: the report files one run writes; a longer list is refused
 * from its report_files_max + 1st path on. */
constexpr int report_files_max = 16;

struct report_file {
    char path[path_capacity];       /* the path as the list names it */
    output_replacement replacement; /* the target and the temporary file */
    FILE *file;                     /* the temporary file, NULL once closed */
    int32_t format;                 /* report_format (report_format.h) */
    /* Once streaming: the JSON's or the CSV's buffer, or the page's summary
     * (the other NULL); the JSON's errors and places go to two spools
     * (temporary files without a name, NULL: none could be made) until
     * its lines are written, the page's complete detailed places to
     * places_spool until the page is written. */
    report_output *out;
    page_summary *summary;
    FILE *errors_spool, *places_spool;
    report_output *errors_out, *places_out;
};
struct chunk_queue;

struct report_file_set {
    int32_t count; /* files[0, count) are open */
    report_file files[report_files_max];
    report_line_names names; /* of the kinds and the reasons, for the writers */
    int32_t spooled;         /* 1: every JSON file has its spools: a place handed on is
                              * not needed in the record any more */
    chunk_queue *writer;     /* writes the JSON's and the CSV's buffers (report_output.h);
                              * NULL: none */
};

/* Opens a temporary file for each path of `paths` (one per line; empty
 * lines are skipped) into *set.  A path is refused, before anything is
 * written to it, when its extension names no format, when it names
 * (through links) one of the `taken_count` files of `taken` (the run's
 * source, program and run log) or a path earlier in the list, when it (or
 * its link's target) is a FIFO, a device or a folder, or when no temporary
 * file can be created beside it.  0 when every path was opened; -1 when
 * one was refused, the reason for the first in problem[size]
 * (Windows-1251), the others open. */
int begin_report_files(report_file_set *set, const char *paths, const char *const taken[],
                       int taken_count, char *problem, size_t size);

/* Starts streaming into every open file: what the JSON and the CSV put
 * before the lines, from the record as start_observing leaves it, and the
 * page's empty summary.  0, or -1 when no memory was left (the set then
 * as abandon_report_files leaves it). */
int start_report_streams(report_file_set *set, const conversion_record &record);

/* 1 when a file of the set shows the lines' texts (the page). */
bool report_files_show_texts(const report_file_set *set);

/* Writes what each format puts after the lines, with the record's results,
 * folded lines, errors and places (the page whole, from its summary), and
 * puts each file in its target's place.  0 when all were written;
 * otherwise -1, the reason for the first that was not in problem[size],
 * and that file left as abandon_report_files leaves it.  The set is empty
 * afterwards. */
int finish_report_files(report_file_set *set, const conversion_record &record, char *problem,
                        size_t size);

/* Closes and removes every open temporary file (and the old report at
 * its target); the set is empty afterwards. */
void abandon_report_files(report_file_set *set);

#endif
