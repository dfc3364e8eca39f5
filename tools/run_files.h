/* The files a run of h33host reads and writes, checked before anything is
 * written: no two of them may be one file, DEST must be a file and not a
 * stream, and a --temp-dir must be a folder. */
#ifndef H33_RUN_FILES_H
#define H33_RUN_FILES_H

#include <string>

#include "command_line.h"

/* The folder of convert's run log, UGII_TEMP_DIR: --temp-dir, else --env
 * UGII_TEMP_DIR, else $TEMP, else the system's temporary directory;
 * *origin names where it came from. */
std::string run_log_folder(const host_options &options, std::string *origin);

/* False with *error (naming the paths and the reason) when the run must
 * not start: two of SOURCE, DEST, the run log, --report, --listing,
 * --transcript, --mom-out, --dialog and post's SCRIPT are the same file (by identity,
 * not spelling; only regular files and new names count, so /dev/null may
 * serve twice); DEST is "-", a pipe, a socket or a folder; --listing,
 * --transcript or --mom-out is a pipe or a socket; a --temp-dir is not a
 * folder. */
bool check_run_files(const host_options &options, std::string *error);

/* Why convert could not use SOURCE or DEST, in the system's words, for
 * the note after a failed conversion; empty when nothing is seen wrong. */
std::string convert_file_problem(const host_options &options);

#endif
