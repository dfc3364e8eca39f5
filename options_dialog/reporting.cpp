/* System-log trace and status reports of the options dialog. */
#include "reporting.h"

#include <cstdarg>
#include <cstdio>

#include "uf_core.h"
#include "uf_ui.h"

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

void report_status(int status)
{
    if (status == 0)
        return;
    char message[UF_FAIL_MESSAGE_SIZE];
    if (UF_get_fail_message(status, message) != 0)
        snprintf(message, sizeof message, "host status %d", status);
    UF_UI_set_status(message);
    fprintf(stderr, "%s\n", message);
}
