/* log_message: the one reporter of the converter, and the run log.
 *
 * Notes go to the run log only; errors are counted, numbered from 1 in the
 * order they occur, and reach the listing window and the run log under the
 * same number, with the prefixes " Error %d : " (listing) and "Error %d: "
 * (log).  The run log "n33.log" is opened and closed by the post-run entry;
 * while it is closed, notes are lost and errors reach the listing only.
 *
 * Runs that share a temporary folder append to one log at the same time:
 * each message, its prefix with it, reaches the file in one write to a
 * stream opened for appending, so that lines of two runs never mix within
 * a message. */
#include <cstdarg>
#include <cstdio>
#include <cstring>

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#endif

#include "conversion_events.h"
#include "file_identity.h"
#include "run_log.h"
#include "uf_core.h"
#include "valtor.h"

#if defined(_WIN32)
/* The C run time's text mode may write one message in several pieces, and
 * its append mode moves to the end before each piece.  The log is a binary
 * stream on a handle that may only append (each write lands at the end of
 * the file whole), and log_message writes a line end as CR LF itself. */
static FILE *open_for_appending(const char *path)
{
    HANDLE handle =
        CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    NULL, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (handle == INVALID_HANDLE_VALUE)
        return nullptr;
    int fd = _open_osfhandle((intptr_t)handle, 0);
    if (fd < 0) {
        CloseHandle(handle);
        return nullptr;
    }
    FILE *file = _fdopen(fd, "wb");
    if (file == nullptr)
        _close(fd);
    return file;
}

/* The text with every line feed written as CR LF, as a text-mode stream
 * writes it; its length. */
static size_t with_line_ends(char *destination, const char *text, size_t length)
{
    size_t n = 0;
    for (size_t i = 0; i < length; i++) {
        if (text[i] == '\n')
            destination[n++] = '\r';
        destination[n++] = text[i];
    }
    return n;
}
#else
static FILE *open_for_appending(const char *path)
{
    return std::fopen(path, "a");
}

static size_t with_line_ends(char *destination, const char *text, size_t length)
{
    std::memcpy(destination, text, length);
    return length;
}
#endif

void format_message(char *text, size_t size, const char *format, va_list args)
{
    if (std::vsnprintf(text, size, format, args) < 0)
        text[0] = '\0';
}

FILE *open_log_file(const char *path, const char *source_path, const char *output_path)
{
    /* A FIFO would hold the run until something reads it; a device or a
     * folder is no log. */
    int kind = path_kind(path);
    if (kind == path_other)
        return nullptr;
    FILE *file = open_for_appending(path);
    if (file == nullptr)
        return nullptr;
    /* The log must not write into the program read or written. */
    if (names_same_file(path, source_path) || names_same_file(path, output_path)) {
        std::fclose(file);
        if (kind == path_missing)
            std::remove(path);
        return nullptr;
    }
    std::setvbuf(file, valtor.log_buffer, _IOFBF, sizeof valtor.log_buffer);
    return file;
}

void close_log_file(void)
{
    if (valtor.log_file != nullptr)
        std::fclose(valtor.log_file);
    valtor.log_file = nullptr;
}

int log_message(int code, const char *format, ...)
{
    /* A trial conversion only counts. */
    if (valtor.trial) {
        if (code != 0)
            valtor.error_count++;
        return 0;
    }
    char text[log_text_size];
    va_list args;
    va_start(args, format);
    format_message(text, sizeof text, format, args);
    va_end(args);

    if (code != 0) {
        valtor.error_count++;
        observe_error(code, valtor.error_count, text);
        char prefix[32];
        std::snprintf(prefix, sizeof prefix, " Error %d : ", (int)valtor.error_count);
        UF_UI_write_listing_window(prefix);
        UF_UI_write_listing_window(text);
    }
    if (valtor.log_file == nullptr)
        return 0;
    /* The prefix and the text in one buffer, written and flushed at once. */
    char line[log_line_size];
    int n = 0;
    if (code != 0)
        n = std::snprintf(line, log_prefix_size, "Error %d: ", (int)valtor.error_count);
    size_t length = with_line_ends(line + n, text, std::strlen(text));
    std::fwrite(line, 1, (size_t)n + length, valtor.log_file);
    std::fflush(valtor.log_file);
    return 0;
}
