/* The stream being read, the source of a conversion or the program the
 * time estimate reads, in pieces exactly as fgets(line, block_text_size,
 * file) reads them, but taken from a fixed buffer that is filled with fread:
 * a piece ends after a line feed or after block_text_max characters, and the
 * end of the file gives no piece unless characters precede it.  Both read
 * through a text-mode stream, so line ends are translated alike.
 *
 * The reader owns the stream from its opening to its closing; nothing else
 * reads it.  A read that fails, or an end of the file met before the size the
 * file had when reading began (a file cut short while it is read), ends the
 * pieces and marks the reading as failed. */
#include <cstdio>
#include <cstring>

#include "file_identity.h"
#include "line_reader.h"
#include "valtor.h"

void start_source_reading(FILE *file)
{
    source_reader *reader = &valtor.state.reader;
    reader->file = file;
    reader->opened_size = file != nullptr ? stream_file_size(file) : -1;
    reader->failed = 0;
    reader->position = 0;
    reader->length = 0;
}

int open_source(const char *path)
{
    start_source_reading(nullptr);
    /* Only a regular file: opening a FIFO would wait for a writer. */
    if (path_kind(path) != path_regular)
        return -1;
    FILE *file = std::fopen(path, "r");
    if (file == nullptr)
        return -1;
    start_source_reading(file);
    return 0;
}

int close_source(void)
{
    source_reader *reader = &valtor.state.reader;
    int failed = reader->failed;
    if (reader->file != nullptr)
        std::fclose(reader->file);
    start_source_reading(nullptr);
    return failed ? -1 : 0;
}

/* Refills the buffer; 0 at the end of the file or on a failed read, which
 * is marked. */
static int refill(source_reader *reader)
{
    reader->position = 0;
    reader->length = std::fread(reader->buffer, 1, sizeof reader->buffer, reader->file);
    if (reader->length > 0)
        return 1;
    if (std::ferror(reader->file)) {
        reader->failed = 1;
    } else if (reader->opened_size >= 0) {
        /* At the end: a file that was cut while it was read ends before
         * its size at the start.  (A file that is still whole may end
         * early by the C run time's own rule: Windows' text mode stops at
         * a Ctrl-Z.) */
        int64_t offset = stream_file_offset(reader->file);
        if (offset >= 0 && offset < reader->opened_size &&
            stream_file_size(reader->file) < reader->opened_size)
            reader->failed = 1;
    }
    return 0;
}

char *read_source_piece(char line[block_text_size])
{
    source_reader *reader = &valtor.state.reader;
    if (reader->file == nullptr || reader->failed)
        return nullptr;
    size_t n = 0;
    while (n < (size_t)block_text_max) {
        if (reader->position == reader->length && !refill(reader)) {
            /* As fgets: nothing read, or a read error, gives no piece. */
            if (n == 0 || reader->failed)
                return nullptr;
            break;
        }
        const char *from = reader->buffer + reader->position;
        size_t available = reader->length - reader->position;
        if (available > (size_t)block_text_max - n)
            available = (size_t)block_text_max - n;
        const char *line_end = (const char *)std::memchr(from, '\n', available);
        size_t taken = line_end != nullptr ? (size_t)(line_end - from) + 1 : available;
        std::memcpy(line + n, from, taken);
        n += taken;
        reader->position += taken;
        if (line_end != nullptr)
            break;
    }
    line[n] = '\0';
    return line;
}
