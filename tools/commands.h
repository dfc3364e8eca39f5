/* The three command forms of h33host; each returns an exit status. */
#ifndef H33_COMMANDS_H
#define H33_COMMANDS_H

#include <cstdio>

#include "command_line.h"

/* Puts the options into the simulated host; false with *error when a file
 * option cannot be opened or a value is refused. */
bool set_up_host(const host_options &options, std::string *error);

int run_plugin_command(const host_options &options);
int run_convert_command(const host_options &options);
int run_post_command(const host_options &options);
/* settings show|reset: the options dialog's stored settings (settings_command.cpp). */
int run_settings_command(const host_options &options);

/* The usage text of -h/--help. */
void print_usage(FILE *stream);

#endif
