/* A small plug-in that exercises the host from a plug-in's side: it reads
 * MOM variables, writes results, the listing and a box, and reports a
 * module-level call counter that a fresh load starts at zero. */
#include <cstdio>
#include <cstring>

#include "host_api.h"
#include "uf_core.h"
#include "uf_ui.h"

namespace {

/* Zero at load: a plug-in that was unloaded counts from 1 again. */
int call_count;

void write_results(UF_MOM_id_t mom)
{
    char *text = nullptr;
    UF_MOM_ask_string(mom, "test_in", &text);
    char out[256];
    std::snprintf(out, sizeof out, "got:%s", text ? text : "(none)");
    UF_free(text);
    UF_MOM_set_string(mom, "test_out", out);

    double array[3] = {0.0, 0.0, 0.0};
    int array_status = UF_MOM_ask_double_array(mom, "test_array", 3, array);
    UF_MOM_set_int(mom, "test_array_status", array_status);
    double doubled[3] = {array[0] * 2, array[1] * 2, array[2] * 2};
    UF_MOM_set_double_array(mom, "test_doubled", 3, doubled);
    UF_MOM_set_double(mom, "test_sum", array[0] + array[1] + array[2]);
    UF_MOM_set_int(mom, "test_calls", call_count);

    char listing[320];
    std::snprintf(listing, sizeof listing, "Вызов %d: %s\n", call_count, out);
    UF_UI_open_listing_window();
    UF_UI_write_listing_window(listing);
    uc1601("Тест завершён", 1);
}

} // namespace

extern "C" PLUGIN_EXPORT void ufusr(char *param, int *retcode, int param_len)
{
    (void)param_len;
    *retcode = 0;
    if (UF_initialize() != 0)
        return;
    ++call_count;
    UF_MOM_id_t mom = nullptr;
    void *interp = nullptr;
    if (UF_MOM_ask_interp_from_param(param, &interp) == 0 && UF_MOM_ask_mom(param, &mom) == 0)
        write_results(mom);
    else
        uc1601("no MOM session", 1);
    UF_terminate();
}

extern "C" PLUGIN_EXPORT int ufusr_ask_unload(void)
{
    return 1;
}
