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

#include "conversion_observer.h"
#include "uf_core.h"
#include "valtor.h"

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
    FILE *file = std::fopen(path, "a");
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
    char text[log_text_size];
    va_list args;
    va_start(args, format);
    format_message(text, sizeof text, format, args);
    va_end(args);

    if (code != 0) {
        valtor.error_count++;
        if (valtor.observer)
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
    size_t length = std::strlen(text);
    std::memcpy(line + n, text, length);
    std::fwrite(line, 1, (size_t)n + length, valtor.log_file);
    std::fflush(valtor.log_file);
    return 0;
}
