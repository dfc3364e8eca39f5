/* The converter's line reader (line_reader.cpp): the stream being read
 * (valtor.state.reader), read in pieces exactly as fgets(line,
 * block_text_size, file) reads them; the in-place pieces are inline here,
 * since the time estimate reads every line through them. */
#ifndef H33_LINE_READER_H
#define H33_LINE_READER_H

#include <cstdio>
#include <cstring>

#include "valtor.h"

/* open_source opens a regular file for reading (text mode): 0, or -1 when
 * the path names no regular file or it cannot be opened (a FIFO or a device
 * is never opened).  start_source_reading takes over a stream already open.
 * close_source closes the stream: 0, or -1 when a read failed or the file
 * ended before the size it had when reading began.  read_source_piece
 * gives the next piece in line, or NULL at the end, after a failed read or
 * without a stream. */
int open_source(const char *path);
void start_source_reading(FILE *file);
int close_source(void);
char *read_source_piece(char line[block_text_size]);
/* The next piece read where it lies in the buffer, for a reader that does
 * not keep it: begin_piece_in_place returns its start when the buffer holds
 * more than block_text_max characters, with a terminator put after the
 * longest piece there can be, and NULL otherwise (read_source_piece then).
 * end_piece_in_place takes the piece, given where a scan of its text ended:
 * at its line feed or at a terminator.  Both are inline: the time estimate
 * reads every line through them. */
inline char *begin_piece_in_place(void)
{
    source_reader *reader = &valtor.state.reader;
    /* Without a stream the buffer is empty. */
    if (reader->length - reader->position <= (size_t)block_text_max)
        return nullptr;
    char *start = reader->buffer + reader->position;
    reader->covered = start[block_text_max];
    start[block_text_max] = '\0';
    return start;
}
inline void end_piece_in_place(const char *scan_end)
{
    source_reader *reader = &valtor.state.reader;
    char *start = reader->buffer + reader->position;
    char *limit = start + block_text_max;
    const char *end;
    if (*scan_end == '\n') {
        end = scan_end + 1;
    } else {
        /* A terminator: the covering one, or a NUL byte within the line,
         * after which the piece goes on to its line feed. */
        const char *line_end =
            (const char *)std::memchr(scan_end, '\n', (size_t)(limit - scan_end));
        end = line_end != nullptr ? line_end + 1 : limit;
    }
    *limit = reader->covered;
    reader->position += (size_t)(end - start);
}

#endif
