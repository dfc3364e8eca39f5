/* h33host convert SOURCE DEST: the valtor run that a post makes after
 * writing SOURCE, and the exit status read back from the run's results. */
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "commands.h"
#include "plugin_loader.h"
#include "run_files.h"
#include "sim_control.h"
#include "uf_core.h"

namespace {

/* The listing's total line, as the converter writes it (shown here in
 * UTF-8; the listing holds it in Windows-1251). */
const char ERROR_TOTAL_LINE[] = "\n Общее число ошибок допущенных при преобразовании:= ";

bool set_text(const char *name, const std::string &value, std::string *error)
{
    if (sim_mom_set_text(name, value.c_str()) == 0)
        return true;
    *error = std::string("cannot set MOM variable ") + name;
    return false;
}

/* The variables a post sets before it calls valtor. */
bool set_convert_variables(const host_options &options, std::string *error)
{
    const convert_settings &settings = options.convert;
    const double param[5] = {settings.reverse, settings.max_feed, settings.acc, settings.centripetal,
                             settings.arc_dist};
    if (sim_mom_set_array("valtor_param", 5, param) != 0) {
        *error = "cannot set MOM variable valtor_param";
        return false;
    }
    return set_text("valtor_file_name", options.source, error) &&
           set_text("valtor_ptp_file_name", options.dest, error) &&
           set_text("valtor_feed_code", settings.feed_code, error) &&
           set_text("valtor_seqno", settings.seqno, error) &&
           set_text("valtor_output_mes", settings.messages, error) &&
           (!settings.has_part || set_text("part_name", settings.part, error));
}

/* The error count of the listing's last total line; false without one. */
bool listing_error_count(int *count)
{
    size_t length = 0;
    const char *listing = sim_listing_text(&length);
    std::vector<char> printed(length * 3 + 1);
    sim_cp1251_to_utf8(listing, printed.data(), printed.size());
    std::string text(printed.data());
    size_t at = text.rfind(ERROR_TOTAL_LINE);
    return at != std::string::npos &&
           std::sscanf(text.c_str() + at + std::strlen(ERROR_TOTAL_LINE), "%d", count) == 1;
}

/* Exit status from "valtor_error" and the listing's error total. */
int conversion_status(void)
{
    UF_MOM_id_t mom = nullptr;
    char *result = nullptr;
    if (UF_MOM_ask_mom(sim_mom_param(), &mom) != 0 || UF_MOM_ask_string(mom, "valtor_error", &result) != 0 ||
        !result) {
        std::fputs("h33host: the conversion failed: valtor wrote no mom_valtor_error\n", stderr);
        return EXIT_CONVERSION_FAILED;
    }
    int code = std::atoi(result);
    UF_free(result);
    if (code != 0) {
        std::fprintf(stderr, "h33host: the conversion failed (mom_valtor_error %d)\n", code);
        return EXIT_CONVERSION_FAILED;
    }
    int errors = 0;
    if (!listing_error_count(&errors)) {
        std::fputs("h33host: the conversion is unconfirmed: the listing has no error total\n", stderr);
        return EXIT_CONVERSION_FAILED;
    }
    if (errors != 0) {
        std::fprintf(stderr, "h33host: %d error(s) counted: the converted program must not be used\n", errors);
        return EXIT_COUNTED_ERRORS;
    }
    return EXIT_OK;
}

} // namespace

int run_convert_command(const host_options &options)
{
    std::string error;
    /* The post's variables first, so --set and --set-array can replace them. */
    std::string origin;
    if (!set_convert_variables(options, &error) || !set_up_host(options, &error) ||
        sim_set_env("UGII_TEMP_DIR", run_log_folder(options, &origin).c_str()) != 0) {
        std::fprintf(stderr, "h33host: %s\n", error.empty() ? "cannot set UGII_TEMP_DIR" : error.c_str());
        return EXIT_USAGE;
    }
    if (!call_plugin(resolve_plugin_path("valtor"), "ufusr", &error)) {
        std::fprintf(stderr, "h33host: %s\n", error.c_str());
        return EXIT_USAGE;
    }
    int status = conversion_status();
    std::string problem = status == EXIT_CONVERSION_FAILED ? convert_file_problem(options) : "";
    if (!problem.empty())
        std::fprintf(stderr, "h33host: %s\n", problem.c_str());
    return status;
}
