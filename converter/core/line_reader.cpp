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
 * pieces and marks the reading as failed.
 *
 * A Ctrl-Z (byte 0x1A) ends a file in Windows' text mode, wherever it
 * stands: a file is read alike on every system only when it holds none
 * but, at most, as its very last byte (the end-of-file mark old editors
 * write), which the pieces leave out.  open_source refuses a file with a
 * Ctrl-Z anywhere else, before reading a line of it. */
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

#include "file_identity.h"
#include "line_reader.h"
#include "run_log.h"
#include "valtor.h"

/* The Ctrl-Z of old editors' end-of-file mark. */
constexpr char ctrl_z = 0x1A;

void start_source_reading(FILE *file)
{
    source_reader *reader = &valtor.state.reader;
    reader->file = file;
    reader->opened_size = file != nullptr ? stream_file_size(file) : -1;
    reader->failed = 0;
    reader->drops_last_byte = 0;
    reader->delivered = 0;
    reader->position = 0;
    reader->length = 0;
}

/* The Ctrl-Z marks of a file (find_ctrl_z). */
constexpr int no_ctrl_z = 0;         /* none */
constexpr int ctrl_z_last = 1;       /* one, as the file's very last byte */
constexpr int ctrl_z_before_end = 2; /* one with bytes after it */

#if defined(_WIN32)
static int read_bytes(int fd, char *buffer, unsigned capacity)
{
    return _read(fd, buffer, capacity);
}
#else
static ssize_t read_bytes(int fd, char *buffer, unsigned capacity)
{
    return read(fd, buffer, capacity);
}
#endif

/* The number of the line that byte `offset` of the file open as `fd`
 * stands on, the file read again from its start; 0 when it cannot be. */
static int64_t line_of_offset(int fd, int64_t offset, char *buffer, unsigned capacity)
{
#if defined(_WIN32)
    if (_lseeki64(fd, 0, SEEK_SET) != 0)
        return 0;
#else
    if (lseek(fd, 0, SEEK_SET) != 0)
        return 0;
#endif
    int64_t line = 1;
    while (offset > 0) {
        auto length =
            read_bytes(fd, buffer, offset < (int64_t)capacity ? (unsigned)offset : capacity);
        if (length <= 0)
            return 0;
        for (const char *c = buffer, *end = buffer + length;
             (c = (const char *)std::memchr(c, '\n', (size_t)(end - c))) != nullptr; c++)
            line++;
        offset -= (int64_t)length;
    }
    return line;
}

/* Whether the file at `path` holds a Ctrl-Z, its bytes read into the
 * reader's buffer (before reading begins) through a descriptor of their
 * own: no_ctrl_z, ctrl_z_last, or ctrl_z_before_end with the number of the
 * first one's line in *line; -1 when the file cannot be read. */
static int find_ctrl_z(const char *path, int64_t *line)
{
    char *buffer = valtor.state.reader.buffer;
    const unsigned capacity = (unsigned)sizeof valtor.state.reader.buffer;
#if defined(_WIN32)
    int fd = _open(path, _O_RDONLY | _O_BINARY);
#else
    int fd = open(path, O_RDONLY | O_CLOEXEC);
#endif
    if (fd < 0)
        return -1;
    int found = no_ctrl_z;
    int64_t read_so_far = 0, offset = 0;
    for (;;) {
        auto length = read_bytes(fd, buffer, capacity);
        if (length < 0)
            found = -1;
        if (length <= 0)
            break;
        if (found == ctrl_z_last) { /* bytes after the one that seemed last */
            found = ctrl_z_before_end;
            break;
        }
        const char *mark = (const char *)std::memchr(buffer, ctrl_z, (size_t)length);
        if (mark != nullptr) {
            offset = read_so_far + (int64_t)(mark - buffer);
            found = mark == buffer + length - 1 ? ctrl_z_last : ctrl_z_before_end;
            if (found == ctrl_z_before_end)
                break;
        }
        read_so_far += (int64_t)length;
    }
    if (found == ctrl_z_before_end)
        *line = line_of_offset(fd, offset, buffer, capacity);
#if defined(_WIN32)
    _close(fd);
#else
    close(fd);
#endif
    return found;
}

int open_source(const char *path)
{
    start_source_reading(nullptr);
    /* Only a regular file: opening a FIFO would wait for a writer. */
    if (path_kind(path) != path_regular)
        return -1;
    int64_t line = 0;
    int ctrl_z_mark = find_ctrl_z(path, &line);
    if (ctrl_z_mark < 0)
        return -1;
    if (ctrl_z_mark == ctrl_z_before_end) {
        log_message(log_error_source,
                    " \n Файл %s: Ctrl-Z (байт 0x1A) в строке %" PRId64
                    ", перед концом файла: программа была бы прочитана не полностью",
                    path, line);
        return -1;
    }
    FILE *file = std::fopen(path, "r");
    if (file == nullptr)
        return -1;
    start_source_reading(file);
    valtor.state.reader.drops_last_byte = ctrl_z_mark == ctrl_z_last;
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
    reader->delivered += (int64_t)reader->length;
    /* The closing Ctrl-Z, where the stream gives it (Windows' text mode
     * stops at it and gives nothing of it). */
    if (reader->drops_last_byte && reader->length > 0 && reader->delivered == reader->opened_size &&
        reader->buffer[reader->length - 1] == ctrl_z)
        reader->length--;
    if (reader->length > 0)
        return 1;
    if (std::ferror(reader->file)) {
        reader->failed = 1;
    } else if (reader->opened_size >= 0) {
        /* At the end: a file that was cut while it was read ends before
         * its size at the start. */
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
