/* The command line of h33host. */
#ifndef H33_COMMAND_LINE_H
#define H33_COMMAND_LINE_H

#include <string>
#include <utility>
#include <vector>

/* Exit statuses of h33host. */
enum exit_status {
    EXIT_OK = 0,
    EXIT_COUNTED_ERRORS = 1, /* convert: errors counted; post: script error */
    EXIT_USAGE = 2,          /* bad usage, plug-in not loadable */
    EXIT_CONVERSION_FAILED = 3
};

enum command_kind { COMMAND_PLUGIN, COMMAND_CONVERT, COMMAND_POST, COMMAND_SETTINGS };

/* What `convert` puts into the MOM variables, with its defaults. */
struct convert_settings {
    double reverse = 100, max_feed = 1200, acc = 50, centripetal = 5, arc_dist = 50;
    std::string feed_code = "ON";
    std::string seqno = "0";
    std::string messages = "ON";
    bool has_part = false;
    std::string part;
    bool has_temp_dir = false;
    std::string temp_dir;
    std::vector<std::string> reports; /* --report FILE, in order: mom_valtor_report_file */
};

struct host_options {
    bool help = false;
    bool version = false;
    bool verbose = false; /* status lines also on standard error */
    command_kind command = COMMAND_PLUGIN;
    bool has_module = false;
    int module = 16;
    std::vector<std::pair<std::string, std::string>> texts;
    std::vector<std::pair<std::string, std::vector<double>>> arrays;
    std::vector<std::pair<std::string, std::string>> environment;
    bool has_filebox = false, filebox_cancel = false;
    std::string filebox;
    bool has_menu = false, menu_cancel = false;
    std::vector<double> menu;
    std::string dialog, mom_out, listing, transcript;
    bool raw = false;
    convert_settings convert;
    std::string plugin;                   /* PLUGIN, or the SCRIPT of post */
    std::string source, dest;             /* convert */
    std::vector<std::string> script_args; /* post */
    std::string settings_action;          /* settings: "show" or "reset" */
};

/* Fills *options from argv; false with *error on bad usage.  argv is
 * read, never changed. */
bool parse_command_line(int argc, char **argv, host_options *options, std::string *error);

#endif
