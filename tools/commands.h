/* The three command forms of h33host; each returns an exit status. */
#ifndef H33_COMMANDS_H
#define H33_COMMANDS_H

#include <cstdio>
#include <string>

#include "command_line.h"

/* Puts the options into the simulated host; false with *error when a file
 * option cannot be opened or a value is refused. */
bool set_up_host(const host_options &options, std::string *error);

/* PLUGIN: one call of its ufusr; 1 when the listing closed with an error
 * total other than 0. */
int run_plugin_command(const host_options &options);
/* convert: one program, or with --out-dir several (run_batch_command). */
int run_convert_command(const host_options &options);

/* What one conversion gave: its exit status and, when it finished (exit
 * status 0 or 1), the blocks of DEST, the counted errors and
 * mom_valtor_time (whole seconds, as valtor wrote it). */
struct convert_outcome {
    int status = EXIT_USAGE;
    bool finished = false;
    long blocks = 0;
    int errors = 0;
    std::string time;
};

/* One conversion of options.source into options.dest, its messages on
 * standard error but no summary line; returns outcome->status. */
int convert_program(const host_options &options, convert_outcome *outcome);

/* convert --out-dir DIR SOURCE...: each SOURCE converted in a run of its
 * own (batch_command.cpp). */
int run_batch_command(const host_options &options);
int run_post_command(const host_options &options);
/* settings show|reset: the options dialog's stored settings (settings_command.cpp). */
int run_settings_command(const host_options &options);

/* The usage text of -h/--help. */
void print_usage(FILE *stream);

#endif
