/* The source lines of the conversion and of the time estimate, read from
 * source_file in pieces exactly as fgets(line, block_text_size, file) reads
 * them, but taken from a fixed buffer that is filled with fread: a piece ends
 * after a line feed or after block_text_max characters, and the end of the
 * file gives no piece unless characters precede it.  Both read through the
 * same text-mode stream, so line ends are translated alike.
 *
 * The buffer belongs to one stream at a time: a stream other than the one
 * it holds (or a fresh module state) starts it empty, and start_source_reading
 * empties it for a stream just opened.  Nothing else may read source_file
 * while it is read here. */
#include <cstdio>
#include <cstring>

#include "valtor.h"

void start_source_reading(FILE *file)
{
    source_reader *reader = &valtor.state.reader;
    reader->file = file;
    reader->position = 0;
    reader->length = 0;
}

/* Refills the buffer; 0 at the end of the file or on a read error. */
static int refill(source_reader *reader)
{
    reader->position = 0;
    reader->length = std::fread(reader->buffer, 1, sizeof reader->buffer, reader->file);
    return reader->length > 0;
}

char *read_source_piece(char line[block_text_size])
{
    source_reader *reader = &valtor.state.reader;
    FILE *file = valtor.state.source_file;
    if (file == nullptr)
        return nullptr;
    if (reader->file != file)
        start_source_reading(file);
    size_t n = 0;
    while (n < (size_t)block_text_max) {
        if (reader->position == reader->length && !refill(reader)) {
            /* As fgets: nothing read, or a read error, gives no piece. */
            if (n == 0 || std::ferror(file))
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
