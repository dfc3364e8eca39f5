/* The plug-ins' shared start of a post call: status reports and the MOM
 * session. */
#include "plugin_session.h"

#include <cstdio>

#include "uf_ui.h"

static const char no_interpreter_message[] =
    "Don't get the TCL interpreter id from the ufusr param\nDLL terminated...";
static const char no_mom_message[] = "Don't get the MOM id from the ufusr param\nDLL terminated...";

void report_status(int status)
{
    if (status == 0)
        return;
    char message[UF_FAIL_MESSAGE_SIZE];
    if (UF_get_fail_message(status, message) != 0)
        std::snprintf(message, sizeof message, "host status %d", status);
    message[UF_FAIL_MESSAGE_SIZE - 1] = '\0';
    UF_UI_set_status(message);
    std::fprintf(stderr, "%s\n", message);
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
