/* h33host: plays the host and the post for the plug-ins. */
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#ifdef _WIN32
#include <windows.h>
#endif

#include "command_line.h"
#include "commands.h"
#include "console_text.h"
#include "mom_trace.h"
#include "run_files.h"
#include "sim_control.h"

namespace {

#ifdef _WIN32
/* The console's output code page before h33host set it. */
UINT console_output_code_page = 0;

void restore_console_output(void)
{
    SetConsoleOutputCP(console_output_code_page);
}

/* h33host prints its texts in UTF-8: a console shows them when its output
 * code page is UTF-8, so set it for the run and give the old one back at
 * the end (the code page belongs to the console, not to the process). */
void use_utf8_console(void)
{
    console_output_code_page = GetConsoleOutputCP();
    if (console_output_code_page != 0 && console_output_code_page != CP_UTF8 &&
        SetConsoleOutputCP(CP_UTF8))
        std::atexit(restore_console_output);
}
#endif

int run_command(const host_options &options)
{
    switch (options.command) {
    case COMMAND_CONVERT: return run_convert_command(options);
    case COMMAND_POST: return run_post_command(options);
    case COMMAND_SETTINGS: return run_settings_command(options);
    case COMMAND_PLUGIN: break;
    }
    return run_plugin_command(options);
}

/* --mom-out after the run; a dump that cannot be written (this one or one
 * of --mom-trace) fails the run. */
int write_mom_out(const host_options &options, int status)
{
    if (mom_trace_problem() != nullptr) {
        print_problem(mom_trace_problem());
        status = status == EXIT_OK ? EXIT_USAGE : status;
    }
    errno = 0;
    if (options.mom_out.empty() || sim_mom_write_script(options.mom_out.c_str()) == 0)
        return status;
    print_problem("cannot write --mom-out " + options.mom_out + ": " + std::strerror(errno));
    return status == EXIT_OK ? EXIT_USAGE : status;
}

/* The copies of the listing and the transcript, and standard output,
 * once the run is over: one that lost a write fails the run (status 2
 * unless it failed already), as --mom-out does. */
int check_outputs(const host_options &options, int status)
{
    sim_close_output_files();
    /* h33host's own prints go through its own stdout, which on Windows is
     * not the one the host's library writes the listing to. */
    errno = 0;
    int own_error =
        std::fflush(stdout) != 0 || std::ferror(stdout) ? (errno != 0 ? errno : EIO) : 0;
    struct output {
        int which;
        std::string name;
    };
    const output outputs[] = {{SIM_OUTPUT_LISTING_FILE, "--listing " + options.listing},
                              {SIM_OUTPUT_TRANSCRIPT_FILE, "--transcript " + options.transcript},
                              {SIM_OUTPUT_STANDARD_OUTPUT, "standard output"}};
    for (const output &out : outputs) {
        int error = sim_output_error(out.which);
        if (error == 0 && out.which == SIM_OUTPUT_STANDARD_OUTPUT)
            error = own_error;
        if (error == 0)
            continue;
        print_problem("cannot write " + out.name + ": " + std::strerror(error));
        if (status == EXIT_OK)
            status = EXIT_USAGE;
    }
    return status;
}

/* A dialog that met an action line it could not read was cancelled: the
 * run is a usage error (a file checked before the run never gets here). */
int check_dialog_actions(int status)
{
    const char *problem = sim_dialog_actions_problem();
    if (problem == nullptr || status == EXIT_USAGE)
        return status;
    print_problem(std::string("--dialog ") + problem);
    return EXIT_USAGE;
}

} // namespace

int main(int argc, char **argv)
{
#if defined(__GLIBC__)
    /* One allocation arena for every thread of the run (the report's
     * thread among them): glibc reserves 64 MB of address space for each
     * further arena, which a limit on the address space (ulimit -v) counts
     * against the run although the run never uses it. */
    mallopt(M_ARENA_MAX, 1);
#endif
    host_options options;
    std::string error;
    bool parsed = parse_command_line(argc, argv, &options, &error);
#ifdef _WIN32
    /* --raw prints the host's bytes as they are: the console keeps its
     * code page (e.g. 1251, where they read as they should). */
    if (!options.raw)
        use_utf8_console();
#endif
    if (!parsed) {
        print_problem(error + "\n(h33host --help shows the usage)");
        return EXIT_USAGE;
    }
    print_texts_raw(options.raw);
    if (options.help) {
        print_usage(stdout);
        return check_outputs(options, EXIT_OK);
    }
    if (options.version) {
        std::printf("h33host %s\n", H33_VERSION);
        return check_outputs(options, EXIT_OK);
    }
    if (!check_run_files(options, &error)) {
        print_problem(error);
        return EXIT_USAGE;
    }
    int status = check_outputs(options, check_dialog_actions(run_command(options)));
    return write_mom_out(options, status);
}
