/* Texts of the host statuses, for UF_get_fail_message. */
#include <cstdio>
#include <cstring>
#include <string>

#include "sim_control.h"
#include "sim_status.h"
#include "uf_core.h"

namespace {

// Turns a host status number into a message text. Fixed texts stand in core_texts, while the
// statuses from SIM_STYLER_FIRST to SIM_STYLER_LAST have a table that sim_set_fail_text fills at
// run time. UF_get_fail_message answers status 0 itself and leaves the others to text_of, which
// tries the fixed texts, then the filled table, and last builds a generic line with the number.
struct status_text {
    int status;
    const char *text;
};

const status_text core_texts[] = {
    {SIM_ERR_INIT_REFUSED, "The host refused to initialise the user function"},
    {SIM_ERR_NOT_INITIALIZED, "UF_terminate called without a matching UF_initialize"},
    {SIM_ERR_BAD_PARAM, "The user-function parameter does not name a MOM session"},
    {SIM_ERR_NULL_ARGUMENT, "A required argument is a null pointer"},
    {SIM_ERR_BAD_COUNT, "Invalid count or status range"},
    {SIM_ERR_NO_ELEMENT, "MOM array element does not exist"},
    {SIM_ERR_NOT_A_NUMBER, "MOM array element is not a number"},
    {SIM_ERR_STORE, "The MOM variable cannot take this kind of value (array versus text)"},
    {SIM_ERR_NO_MEMORY, "The host is out of memory"},
    {SIM_ERR_PATH_TOO_LONG, "The path does not fit the caller's buffer"},
    {SIM_ERR_FILE, "A file could not be opened or written"},
    {SIM_ERR_NO_DIRECTORY, "The current directory cannot be determined"},
    {SIM_ERR_BAD_NAME, "The variable name is empty"},
};

/* Texts of the styler engine's statuses, indexed from SIM_STYLER_FIRST. */
std::string styler_texts[SIM_STYLER_LAST - SIM_STYLER_FIRST + 1];

std::string text_of(int status)
{
    for (const status_text &entry : core_texts)
        if (entry.status == status)
            return entry.text;
    // The range test comes first because it guards the index. An empty slot counts as not set and
    // falls through to the generic line.
    if (status >= SIM_STYLER_FIRST && status <= SIM_STYLER_LAST &&
        !styler_texts[status - SIM_STYLER_FIRST].empty())
        return styler_texts[status - SIM_STYLER_FIRST];
    char generic[64];
    std::snprintf(generic, sizeof generic, "Unknown host status %d", status);
    return generic;
}

} // namespace

int sim_set_fail_text(int status, const char *text)
{
    if (status < SIM_STYLER_FIRST || status > SIM_STYLER_LAST)
        return SIM_ERR_BAD_COUNT;
    if (!text)
        return SIM_ERR_NULL_ARGUMENT;
    // The text is copied, so the caller may reuse its buffer. A later call replaces it, and an
    // empty text brings the generic line back.
    styler_texts[status - SIM_STYLER_FIRST] = text;
    return 0;
}

int UF_get_fail_message(int status, char message[UF_FAIL_MESSAGE_SIZE])
{
    if (!message)
        return SIM_ERR_NULL_ARGUMENT;
    std::string text = status == 0 ? "No error" : text_of(status);
    // Going through "%s" keeps a percent sign in a registered text literal; a longer text is cut
    // to UF_FAIL_MESSAGE_SIZE - 1 bytes and still terminated.
    std::snprintf(message, UF_FAIL_MESSAGE_SIZE, "%s", text.c_str());
    return 0;
}
