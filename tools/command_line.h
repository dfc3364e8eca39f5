/* The command line of h33host. */
#ifndef H33_COMMAND_LINE_H
#define H33_COMMAND_LINE_H

#include <string>
#include <utility>
#include <vector>

#include "setting_table.h"

/* Exit statuses of h33host. */
enum exit_status {
    EXIT_OK = 0,
    EXIT_COUNTED_ERRORS = 1, /* convert, PLUGIN: errors counted; post: script error;
                              * settings: the store could not be read or deleted */
    EXIT_USAGE = 2,          /* bad usage, plug-in not loadable */
    EXIT_CONVERSION_FAILED = 3
};

enum command_kind { COMMAND_PLUGIN, COMMAND_CONVERT, COMMAND_POST, COMMAND_SETTINGS };

/* What `convert` puts into the MOM variables, with its defaults (those
 * of the conversion settings table); the feeds in mm/min, the
 * accelerations in mm/s^2, the distance in mm. */
struct convert_settings {
    double reverse = conversion_settings_table[SETTING_REVERSE].post_default;
    double max_feed = conversion_settings_table[SETTING_MAX_FEED].post_default;
    double acc = conversion_settings_table[SETTING_ACCELERATION].post_default;
    double centripetal = conversion_settings_table[SETTING_CENTRIPETAL].post_default;
    double arc_dist = conversion_settings_table[SETTING_ARC_DISTANCE].post_default;
    std::string feed_code = "ON";
    std::string seqno = "0";
    std::string messages = "ON";
    bool has_part = false;
    std::string part;
    bool has_temp_dir = false;
    std::string temp_dir;
    std::vector<std::string> reports; /* --report FILE, in order: mom_valtor_report_file */
    bool quiet = false;               /* --quiet: no summary line */
};

/* convert --out-dir DIR SOURCE...: several programs, each converted as a
 * run of its own. */
struct batch_settings {
    bool active = false;                     /* --out-dir given */
    std::string out_dir;                     /* DIR: DIR/<name>.h33 and the reports */
    int jobs = 0;                            /* -j N; 0: the number of processors */
    std::vector<std::string> report_formats; /* --report-format: "json", "csv", "html" */
    std::vector<std::string> sources;        /* SOURCE..., in the order given */
    int member = -1;           /* --batch-member K=FOLDER (Windows): the run of SOURCE K (from 0) */
    std::string member_folder; /* FOLDER: that run's run log, standard error and outcome */
};

/* The field of *settings that holds mom_valtor_param(index), 0 to 4. */
double *convert_param_field(convert_settings *settings, int index);

struct host_options {
    std::vector<std::string> arguments; /* argv[1] on, as given */
    bool help = false;
    bool version = false;
    bool verbose = false; /* status and system-log lines also on standard error */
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
    std::vector<std::string> dialogs; /* --dialog FILE, in order: one per dialog */
    std::string mom_out, mom_trace, listing, transcript;
    bool raw = false;
    std::string host_locale; /* --host-locale: the process's locale during each plug-in call */
    convert_settings convert;
    batch_settings batch;
    std::string plugin;                   /* PLUGIN, or the SCRIPT of post */
    std::string source, dest;             /* convert */
    std::vector<std::string> script_args; /* post */
    std::string settings_action;          /* settings: "show" or "reset" */
};

/* Fills *options from argv; false with *error on bad usage.  argv is
 * read, never changed. */
bool parse_command_line(int argc, char **argv, host_options *options, std::string *error);

#endif
