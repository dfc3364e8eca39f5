/* What the conversion's paths name. */
#ifndef H33_FILE_IDENTITY_H
#define H33_FILE_IDENTITY_H

#include <cstdint>
#include <cstdio>

/* path_kind: what a path names, through symbolic links: path_missing
 * (nothing, or a link to nothing), path_regular, or path_other (a folder,
 * FIFO, device or socket, or a kind that cannot be found out).
 * names_same_file: 1 when both paths name one existing file (by file
 * identity, whatever the spelling or links), else 0.  stream_file_size and
 * stream_file_offset: the size of the file an open stream reads and the
 * system's offset in it (what has been read from it), bytes; -1 unknown. */
constexpr int path_missing = 0;
constexpr int path_regular = 1;
constexpr int path_other = 2;
int path_kind(const char *path);
int names_same_file(const char *path, const char *other_path);
int64_t stream_file_size(FILE *file);
int64_t stream_file_offset(FILE *file);

#endif
