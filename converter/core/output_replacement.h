/* Files written whole or not at all: the converted program, and the
 * report files. */
#ifndef H33_OUTPUT_REPLACEMENT_H
#define H33_OUTPUT_REPLACEMENT_H

#include <cstdio>

#include "valtor.h"

/* begin_replacement: the path (or the end of its chain of links) must be a
 * regular file or a new name; *file becomes a temporary file created
 * exclusively beside it, and r records both names.  0, or -1 when the path
 * is refused or no temporary file can be created (*file NULL, nothing
 * written, nothing removed).  commit_replacement closes *file and renames
 * the temporary file onto the target: 0, or -1 when the close or the
 * rename failed (then as abandon_replacement).  abandon_replacement closes
 * *file, removes the temporary file and the target's old file (a regular
 * file only), so that nothing is left that could pass for this run's.
 * *file is NULL after either. */
int begin_replacement(output_replacement *r, const char *path, FILE **file);
int commit_replacement(output_replacement *r, FILE **file);
void abandon_replacement(output_replacement *r, FILE **file);

/* The converted program through valtor.state's replacement and
 * output_file.  begin_output: the output path (or the end of its chain of links) must be
 * a regular file or a new name; a temporary file beside it becomes
 * valtor.state.output_file.  0, or -1 when the output is refused or cannot
 * be created (nothing is written then, nothing removed).  commit_output
 * closes output_file and renames the temporary file onto the target: 0, or
 * -1 when the close or the rename failed (then as abandon_output).
 * abandon_output closes output_file, removes the temporary file and the
 * target's old file (a regular file only), so that nothing is left that
 * could pass for the program. */
int begin_output(const char *output_path);
int commit_output(void);
void abandon_output(void);

#endif
