/* Counting the NC blocks of a program file, for h33host's summary of a
 * conversion and its warning on a source that is no NC program. */
#ifndef H33_PROGRAM_BLOCKS_H
#define H33_PROGRAM_BLOCKS_H

#include <string>

/* The lines of the file at `path` that are NC blocks: lines whose first
 * character other than a blank is an address word, an upper-case letter
 * followed by a digit, a sign or a point ("N010G01X100", "G01 X1", "X-5").
 * Comments, "%", empty lines and text are not blocks.  0 when the file
 * cannot be read.  With `enough` above 0 the count stops at `enough`
 * blocks (1: whether the file holds any). */
long count_program_blocks(const std::string &path, long enough);

#endif
