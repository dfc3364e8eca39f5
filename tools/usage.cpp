/* The usage text of h33host. */
#include <cstdio>
#include <string>

#include "commands.h"
#include "option_values.h"
#include "setting_table.h"

/* The texts that name the system's own files and what only the Linux
 * build can do (the Windows build has no Tcl, so no post command). */
#ifdef _WIN32
#define POST_USAGE ""
// The two forms of this text end in a comma and a newline because print_usage goes straight on
// with "e.g. valtor or kesvan." on the next line; a full stop or a missing newline here would
// break that sentence.
#define PLUGIN_NAMES                                                                               \
    "PLUGIN is a path (with a '\\', '/' or ':') or a NAME: NAME.dll beside h33host (else in\n"     \
    "..\\post from h33host's folder; NAME itself when it ends in .dll),\n"
#define POST_PLUGIN_CALL ""
// Ends its own line, so "An option's value may also follow" starts a new one. The other form ends
// in two spaces instead and lets that sentence run on after "goes to the script)."
#define HOST_OPTIONS_PLACE "Host options stand before or after PLUGIN and convert.\n"
// Not empty like its neighbours: the --env text before it has no newline of its own, so without
// this one the --filebox line would be joined to it.
#define POST_ENV "\n"
// The list before it stops at --mom-out without an "and", so each form brings the conjunction
// along with its last names. Together they have to name the same files that check_run_files
// compares.
#define POST_RUN_FILES " and --dialog"
// The percent signs are printed as they stand because the text that holds this goes through fputs;
// in a printf format they would be read as a conversion.
#define TEMP_VARIABLE "%TEMP%"
#define POST_FAILED ""
#define POST_WITHOUT_TCL ""
#else
// A whole line with its newline, so the empty form leaves no blank line between the convert and
// settings lines of the synopsis.
#define POST_USAGE "       h33host [OPTIONS] post SCRIPT.tcl [ARG...]       run a Tcl post script\n"
#define PLUGIN_NAMES                                                                               \
    "PLUGIN is a path (with a '/') or a NAME: NAME.so beside h33host (else in ../lib/h33 from\n"   \
    "h33host's folder; NAME itself when it ends in .so),\n"
// Follows "returns 1." on the same line, hence the two leading spaces and no newline; print_usage
// adds the newline itself, which also closes the line when this is empty.
#define POST_PLUGIN_CALL "  In a post script, 'MOM_run_user_function PATH ufusr' calls a plug-in."
#define HOST_OPTIONS_PLACE                                                                         \
    "Host options stand before or after PLUGIN and convert, and before post (every word after\n"   \
    "SCRIPT goes to the script).  "
// Finishes the line that --env began, then indents by 27 columns, where the descriptions of all
// the options start.
#define POST_ENV                                                                                   \
    "; in a\n"                                                                                     \
    "                           post run also in the script's env and the process's\n"
#define POST_RUN_FILES ", --dialog and SCRIPT"
#define TEMP_VARIABLE "$TEMP"
#define POST_FAILED "  post: the script failed."
#define POST_WITHOUT_TCL ", or post without Tcl"
#endif

namespace {

/* "  --reverse V              above 1, up to 1200 (100)": one line for each
 * double of mom_valtor_param, from the conversion settings table. */
void print_setting_options(FILE *stream)
{
    // The lines come out in the table's order. print_usage follows them with "these five are the
    // doubles of mom_valtor_param", a count written by hand, so adding or removing an entry
    // carried this way means changing that sentence too.
    for (const conversion_setting &setting : conversion_settings_table) {
        // Settings with another carrier are not elements of mom_valtor_param; print_usage gives
        // --seqno a line of its own, and would list it twice if it passed here.
        if (setting.carrier != CARRIED_IN_PARAM)
            continue;
        // Name and placeholder are joined first so that the padding counts both: "--reverse V" is
        // 11 characters, %-24s adds 13 spaces, and with the two before and one after, the range
        // starts at column 27 like the fixed text. A name too long for the field is not cut but
        // pushes its range to the right.
        std::string option = std::string(setting.option) + " V";
        // With low 1 not included, high 1200 and default 100 this gives "above 1, up to 1200
        // (100)". %g drops the zeros after the point but keeps six significant digits, so a longer
        // default would be shown rounded.
        std::fprintf(stream, "  %-24s %s (%g)\n", option.c_str(),
                     range_text({setting.low, setting.low_included, setting.high}).c_str(),
                     setting.post_default);
    }
}

} // namespace

// Writes the text in pieces, fixed blocks with table lines between them. Their order matters,
// since the fixed text refers to the lines just printed above it.
void print_usage(FILE *stream)
{
    // The compiler joins the adjacent literals into one string, so each macro placed among them
    // must expand to a string literal, an empty one included; a variable or a function call would
    // not compile here.
    std::fputs(
        "usage: h33host [OPTIONS] PLUGIN [OPTIONS]                call PLUGIN's ufusr once, as the "
        "host does\n"
        "       h33host [OPTIONS] convert [OPTIONS] SOURCE DEST  run valtor as a post does after\n"
        "                                                        writing SOURCE\n"
        "       h33host [OPTIONS] convert --out-dir DIR [OPTIONS] SOURCE...\n"
        "                                                        convert each SOURCE into\n"
        "                                                        DIR/NAME.h33\n" POST_USAGE
        "       h33host settings show|reset                      print or delete the options\n"
        "                                                        dialog's stored settings\n"
        "       h33host --help | --version\n"
        "\n" PLUGIN_NAMES
        "e.g. valtor or kesvan.  The plug-in is unloaded after the call when ufusr_ask_unload\n"
        "returns 1." POST_PLUGIN_CALL "\n"
        "\n" HOST_OPTIONS_PLACE "An option's value may also follow '='; '--' ends the options.\n"
        "  --module N               application module the host reports (default 16, machining)\n"
        "  --set NAME=TEXT          MOM text variable mom_NAME (repeatable)\n"
        "  --set-array NAME=V,V,... MOM double array mom_NAME(0..n-1) (repeatable)\n"
        "  --env NAME=VALUE         host environment variable, looked up before the process\n"
        "                           environment (e.g. UGII_TEMP_DIR, UGII_CAM_POST_DIR)" POST_ENV
        "  --filebox PATH           the file box accepts PATH\n"
        "  --filebox-cancel         the file box is cancelled\n"
        "  --menu V1,...            the parameter menu accepts these values (1 to 14; items\n"
        "                           beyond them keep their values)\n"
        "  --menu-cancel            the parameter menu is cancelled\n"
        "  --dialog FILE            action file that drives the styler dialog; repeated, the\n"
        "                           files answer successive dialogs (the last every later one)\n"
        "  --mom-out FILE           after the run, every MOM variable as a Tcl script\n"
        "  --mom-trace DIR          the same before and after each plug-in call:\n"
        "                           DIR/NNN-PLUGIN-before.tcl, DIR/NNN-PLUGIN-after.tcl\n"
        "  --listing FILE           the raw bytes written to the listing window\n"
        "  --transcript FILE        a copy of the transcript (boxes, notes, status, system log)\n"
        "  --raw                    print texts as they are, not converted from Windows-1251\n"
        "  --host-locale NAME       the process's locale (setlocale) during each plug-in call,\n"
        "                           as a host that sets its user's locale has it\n"
        "  --verbose                also print the host's status and system-log lines on\n"
        "                           standard error (the transcript file always has them)\n"
        "  -h, --help               this text\n"
        "  --version                the version of h33host and the plug-ins\n"
        "Without --filebox/--menu/--dialog a dialog prompts when standard input is a terminal\n"
        "and is cancelled otherwise.  No two of SOURCE, DEST, the run log, --report,\n"
        "--listing, --transcript, --mom-out" POST_RUN_FILES " may be the same file.\n"
        "\n"
        "Options of convert (after 'convert', before, between or after SOURCE and DEST), each\n"
        "a plain decimal number in the range of the interactive parameter menu:\n",
        stream);
    print_setting_options(stream);
    std::fputs("                           these five are the doubles of mom_valtor_param\n"
               "  --feed-code ON|OFF       mom_valtor_feed_code (ON)\n",
               stream);
    // Range and default come from the table, so a change there shows up here by itself.
    // SETTING_SEQNO is an index and has to stay in step with the order of the entries.
    const conversion_setting &seqno = conversion_settings_table[SETTING_SEQNO];
    // The option's name is spelled out here, unlike in print_setting_options, so renaming it in
    // the table does not change this line. The placeholder is N because the value is a whole
    // number.
    std::fprintf(stream, "  %-24s mom_valtor_seqno, a whole number %s (%g)\n", "--seqno N",
                 range_text({seqno.low, seqno.low_included, seqno.high}).c_str(),
                 seqno.post_default);
    // Defaults such as ON and the exit statuses are plain text here and must be kept in step with
    // the code by hand. For settings, show_settings and reset_settings return EXIT_COUNTED_ERRORS
    // when the store cannot be read or deleted, while a store that simply holds nothing counts as
    // success.
    std::fputs(
        "  --messages ON|OFF        mom_valtor_output_mes (ON)\n"
        "  --part NAME              mom_part_name (not set without it)\n"
        "  --temp-dir DIR           host UGII_TEMP_DIR, an existing folder (else --env\n"
        "                           UGII_TEMP_DIR, else " TEMP_VARIABLE
        ", else the system's temporary\n"
        "                           directory); the run log is DIR/n33.log\n"
        "  --report FILE            also write the conversion report to FILE, in the format\n"
        "                           of its extension (.json, .csv, .html); repeatable, each\n"
        "                           FILE a line of mom_valtor_report_file\n"
        "  --quiet                  no summary line on standard error after a finished run\n"
        "  --out-dir DIR            convert each SOURCE into DIR/NAME.h33, each in a run of\n"
        "                           its own, with a table of the runs on standard output\n"
        "                           and in DIR/index.html; --report, --listing, --transcript,\n"
        "                           --mom-out and --dialog are refused with it\n"
        "  -j, --jobs N             with --out-dir: N runs at a time (default: the number of\n"
        "                           processors)\n"
        "  --report-format LIST     with --out-dir: DIR/NAME.json, .csv, .html for each of\n"
        "                           json, csv, html in LIST (commas between them)\n"
        "DEST is a regular file or a new name ('-', pipes and folders are refused).  convert\n"
        "sets mom_valtor_file_name SOURCE, mom_valtor_ptp_file_name DEST and, with --report,\n"
        "mom_valtor_report_file; --set and --set-array are applied after these and may\n"
        "replace them (values outside the ranges above go in that way:\n"
        "--set-array valtor_param=R,F,A,C,D).\n"
        "\n"
        "Exit status:\n"
        "  0  success\n"
        "  1  convert: the run finished but valtor counted errors (mom_valtor_error_count);\n"
        "     the converted program must not be used.  PLUGIN: the listing's error total\n"
        "     is not 0.  settings: the store could not be read or deleted." POST_FAILED "\n"
        "  2  bad usage (a value malformed or out of range, two of the run's files that are one\n"
        "     file, DEST '-', a pipe or a folder, a --temp-dir that is no folder), a plug-in\n"
        "     that is missing, not loadable or without its entry, an output file that cannot\n"
        "     be written" POST_WITHOUT_TCL "\n"
        "  3  convert: the conversion failed (mom_valtor_error not 0, or it or\n"
        "     mom_valtor_error_count not written), or a --report FILE was not written\n",
        stream);
}
