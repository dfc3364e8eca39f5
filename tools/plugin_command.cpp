/* h33host PLUGIN: one call of the plug-in's ufusr, as the host makes it. */
#include <cstdio>
#include <string>

#include "commands.h"
#include "plugin_loader.h"

int run_plugin_command(const host_options &options)
{
    std::string error;
    if (!set_up_host(options, &error)) {
        std::fprintf(stderr, "h33host: %s\n", error.c_str());
        return EXIT_USAGE;
    }
    if (!call_plugin(resolve_plugin_path(options.plugin), "ufusr", &error)) {
        std::fprintf(stderr, "h33host: %s\n", error.c_str());
        return EXIT_USAGE;
    }
    return EXIT_OK;
}
