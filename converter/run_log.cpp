/* log_message: the one reporter of the converter.
 *
 * Notes go to the run log only; errors are counted, numbered from 1 in the
 * order they occur, and reach the listing window and the run log under the
 * same number, with the prefixes " Error %d : " (listing) and "Error %d: "
 * (log).  The run log "n33.log" is opened and closed by the post-run entry;
 * while it is closed, notes are lost and errors reach the listing only. */
#include <cstdarg>
#include <cstdio>

#include "uf_core.h"
#include "conversion_observer.h"
#include "valtor.h"

/* One formatted message.  Messages quote at most two blocks or one path;
 * a longer text is cut here rather than written past the buffer. */
constexpr int log_text_size = 2048;

void format_message(char *text, size_t size, const char *format, va_list args)
{
    if (std::vsnprintf(text, size, format, args) < 0)
        text[0] = '\0';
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
    if (code != 0)
        std::fprintf(valtor.log_file, "Error %d: ", (int)valtor.error_count);
    std::fputs(text, valtor.log_file);
    return 0;
}
