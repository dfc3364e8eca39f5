/* System-log trace of the options dialog. */
#include "reporting.h"

#include <cstdarg>
#include <cstdio>

#include "uf_core.h"

// Formats into a fixed local buffer, where vsnprintf cuts longer text, then hands it to the host's
// log.
int syslog_printf(const char *format, ...)
{
    char line[syslog_line_size];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    UF_print_syslog(line, 0);
    return 0;
}
