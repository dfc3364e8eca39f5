/* h33host PLUGIN: one call of the plug-in's ufusr, as the host makes it,
 * and the error total of an interactive conversion read from the listing
 * window, where the user reads it. */
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "commands.h"
#include "console_text.h"
#include "plugin_loader.h"
#include "sim_control.h"

namespace {

/* The line with which valtor's interactive conversion closes its listing
 * ("... при преобразовании:= N"), in UTF-8. */
const char error_total_text[] = "Общее число ошибок допущенных при преобразовании:=";

/* The error total of the last such line in the listing; 0 without one. */
long listing_error_total(void)
{
    const char *text = sim_watched_listing_text();
    const char *at = std::strstr(text, error_total_text);
    return at ? std::strtol(at + sizeof error_total_text - 1, nullptr, 10) : 0;
}

} // namespace

int run_plugin_command(const host_options &options)
{
    std::string error;
    if (!set_up_host(options, &error)) {
        print_problem(error);
        return EXIT_USAGE;
    }
    sim_watch_listing(error_total_text);
    if (!call_plugin(options.plugin, "ufusr", &error)) {
        print_problem(error);
        return EXIT_USAGE;
    }
    long errors = listing_error_total();
    if (errors != 0) {
        std::fprintf(stderr,
                     "h33host: %ld error(s) counted: the converted program must not be used\n",
                     errors);
        return EXIT_COUNTED_ERRORS;
    }
    return EXIT_OK;
}
