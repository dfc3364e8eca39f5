/* The plug-ins' shared start of a post call: status reports and the MOM
 * session. */
#include "plugin_session.h"

#include <clocale>
#include <cstdio>
#include <cstring>

#include "uf_ui.h"

static const char no_interpreter_message[] =
    "Don't get the TCL interpreter id from the ufusr param\nDLL terminated...";
static const char no_mom_message[] = "Don't get the MOM id from the ufusr param\nDLL terminated...";

void report_status_of(int status, const char *subject)
{
    if (status == 0)
        return;
    char text[UF_FAIL_MESSAGE_SIZE];
    if (UF_get_fail_message(status, text) != 0)
        std::snprintf(text, sizeof text, "host status %d", status);
    text[UF_FAIL_MESSAGE_SIZE - 1] = '\0';
    // Holds the longest result: 132 characters of text, ": ", 127 of subject and the terminator
    // make 262 of the 263 bytes.
    char message[UF_FAIL_MESSAGE_SIZE + subject_size + 2];
    if (subject != nullptr)
        std::snprintf(message, sizeof message, "%s: %.*s", text, subject_size - 1, subject);
    else
        std::snprintf(message, sizeof message, "%s", text);
    UF_UI_set_status(message);
    std::fprintf(stderr, "%s\n", message);
}

void report_status(int status)
{
    report_status_of(status, nullptr);
}

int readable_elements(UF_MOM_id_t mom, const char *name, int count)
{
    double values[max_probed_elements];
    // The probe below asks for up to count elements at once, so count may not exceed the 16 that
    // values holds.
    if (count > max_probed_elements)
        count = max_probed_elements;
    int readable = 0;
    // The host refuses a read when any element in it is missing, so each pass asks for one element
    // more from the start. With count 3 and element 1 unreadable, the read of 1 succeeds, the read
    // of 2 fails, and the result is 1. A count of 0 or less asks nothing and gives 0.
    while (readable < count && UF_MOM_ask_double_array(mom, name, readable + 1, values) == 0)
        readable++;
    return readable;
}

/* Reports a failed request and shows its message; the status. */
static int refuse_session(int status, const char *message, const char **failure)
{
    report_status(status);
    uc1601(message, 1);
    *failure = message;
    return status;
}

int ask_mom_session(char *param, UF_MOM_id_t *mom, const char **failure)
{
    // Asked for only to check that param names an interpreter; the handle itself is not used
    // further.
    void *interp = nullptr;
    int status = UF_MOM_ask_interp_from_param(param, &interp);
    if (status != 0)
        return refuse_session(status, no_interpreter_message, failure);
    *mom = nullptr;
    status = UF_MOM_ask_mom(param, mom);
    if (status != 0)
        return refuse_session(status, no_mom_message, failure);
    *failure = nullptr;
    return 0;
}

#if defined(_WIN32)
void begin_c_numbers(c_numbers_scope *scope)
{
    // An empty name tells end_c_numbers that there is nothing to restore.
    scope->previous[0] = '\0';
    const char *current = std::setlocale(LC_NUMERIC, nullptr);
    if (current == nullptr || std::strcmp(current, "C") == 0 ||
        std::strlen(current) >= sizeof scope->previous)
        return;
    // Copied before the switch, because a later setlocale call may overwrite the string that
    // current points to.
    std::memcpy(scope->previous, current, std::strlen(current) + 1);
    std::setlocale(LC_NUMERIC, "C");
}

void end_c_numbers(c_numbers_scope *scope)
{
    if (scope->previous[0] != '\0')
        std::setlocale(LC_NUMERIC, scope->previous);
    scope->previous[0] = '\0';
}
#else
void begin_c_numbers(c_numbers_scope *scope)
{
    /* The thread's locale with its numbers those of "C". */
    locale_t base = duplocale(uselocale((locale_t)0));
    scope->c_locale = base != (locale_t)0 ? newlocale(LC_NUMERIC_MASK, "C", base) : (locale_t)0;
    // newlocale takes over base only when it succeeds; after a failure the copy is still ours to
    // free.
    if (scope->c_locale == (locale_t)0 && base != (locale_t)0)
        freelocale(base);
    scope->previous = scope->c_locale != (locale_t)0 ? uselocale(scope->c_locale) : (locale_t)0;
}

void end_c_numbers(c_numbers_scope *scope)
{
    if (scope->c_locale == (locale_t)0)
        return;
    // The thread must leave c_locale before it is freed. Clearing the field afterwards makes a
    // second call do nothing.
    uselocale(scope->previous);
    freelocale(scope->c_locale);
    scope->c_locale = (locale_t)0;
}
#endif
