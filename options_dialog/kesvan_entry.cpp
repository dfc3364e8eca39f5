/* Entry points of the kesvan plug-in, as the host calls them. */
#include "host_api.h"
#include "plugin_session.h"
#include "run_dialog.h"
#include "uf_core.h"

extern "C" PLUGIN_EXPORT void ufusr(char *param, int *retcode, int param_len)
{
    (void)param_len;
    c_numbers_scope numbers;
    begin_c_numbers(&numbers);
    int status = UF_initialize();
    if (status == 0) {
        run_dialog(param);
        status = UF_terminate();
    }
    report_status(status);
    if (retcode != nullptr)
        *retcode = 0;
    end_c_numbers(&numbers);
}

/* Unloaded after every call, so each call starts from zeroed state. */
extern "C" PLUGIN_EXPORT int ufusr_ask_unload(void)
{
    return 1;
}

extern "C" PLUGIN_EXPORT void ufusr_cleanup(void) {}
