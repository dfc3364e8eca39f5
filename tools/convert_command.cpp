/* h33host convert SOURCE DEST: the valtor run that a post makes after
 * writing SOURCE, and the exit status read back from the run's results. */
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "commands.h"
#include "console_text.h"
#include "plugin_loader.h"
#include "program_blocks.h"
#include "run_files.h"
#include "sim_control.h"
#include "uf_core.h"

namespace {

bool set_text(const char *name, const std::string &value, std::string *error)
{
    if (sim_mom_set_text(name, value.c_str()) == 0)
        return true;
    *error = std::string("cannot set MOM variable ") + name;
    return false;
}

/* The --report paths, one per line, as mom_valtor_report_file holds them. */
std::string report_paths(const convert_settings &settings)
{
    std::string paths;
    for (const std::string &path : settings.reports)
        paths += (paths.empty() ? "" : "\n") + path;
    return paths;
}

/* The variables a post sets before it calls valtor. */
bool set_convert_variables(const host_options &options, std::string *error)
{
    convert_settings settings = options.convert;
    double param[converter_param_count];
    for (int i = 0; i < converter_param_count; i++)
        param[i] = *convert_param_field(&settings, i);
    if (sim_mom_set_array("valtor_param", converter_param_count, param) != 0) {
        *error = "cannot set MOM variable valtor_param";
        return false;
    }
    return set_text("valtor_file_name", options.source, error) &&
           set_text("valtor_ptp_file_name", options.dest, error) &&
           set_text("valtor_feed_code", settings.feed_code, error) &&
           set_text("valtor_seqno", settings.seqno, error) &&
           set_text("valtor_output_mes", settings.messages, error) &&
           (!settings.has_part || set_text("part_name", settings.part, error)) &&
           (settings.reports.empty() ||
            set_text("valtor_report_file", report_paths(settings), error));
}

/* The text of a MOM variable that valtor wrote; false when it did not. */
bool mom_result(UF_MOM_id_t mom, const char *name, std::string *text)
{
    char *value = nullptr;
    if (UF_MOM_ask_string(mom, name, &value) != 0 || !value) {
        UF_free(value);
        return false;
    }
    *text = value;
    UF_free(value);
    return true;
}

/* A whole number as the MOM text of an integer holds it. */
bool whole_number(const std::string &text, int *value)
{
    char *end = nullptr;
    long read = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || read < INT32_MIN || read > INT32_MAX)
        return false;
    *value = (int)read;
    return true;
}

/* A requested report that valtor could not write: its reason on standard
 * error (the MOM text is Windows-1251).  `asked`: --report was given, so
 * valtor must have written mom_valtor_report_error. */
bool report_written(UF_MOM_id_t mom, bool asked)
{
    std::string problem;
    if (!mom_result(mom, "valtor_report_error", &problem)) {
        if (!asked)
            return true;
        std::fputs("h33host: the report is unconfirmed: valtor wrote no mom_valtor_report_error\n",
                   stderr);
        return false;
    }
    if (problem.empty())
        return true;
    std::string printed(problem.size() * 3 + 1, '\0');
    printed.resize(sim_cp1251_to_utf8(problem.c_str(), &printed[0], printed.size()));
    std::fprintf(stderr, "h33host: %s\n", printed.c_str());
    return false;
}

/* Exit status from "valtor_error", "valtor_error_count" and, when reports
 * were asked for, "valtor_report_error"; *errors and *time are the count
 * and mom_valtor_time when the conversion finished. */
int conversion_status(const host_options &options, int *errors, std::string *time)
{
    UF_MOM_id_t mom = nullptr;
    std::string result, count;
    int code = 0;
    if (UF_MOM_ask_mom(sim_mom_param(), &mom) != 0 || !mom_result(mom, "valtor_error", &result) ||
        !whole_number(result, &code)) {
        std::fputs("h33host: the conversion failed: valtor wrote no mom_valtor_error\n", stderr);
        return EXIT_CONVERSION_FAILED;
    }
    if (code != 0) {
        std::fprintf(stderr, "h33host: the conversion failed (mom_valtor_error %d)\n", code);
        return EXIT_CONVERSION_FAILED;
    }
    if (!mom_result(mom, "valtor_error_count", &count) || !whole_number(count, errors)) {
        std::fputs(
            "h33host: the conversion is unconfirmed: valtor wrote no mom_valtor_error_count\n",
            stderr);
        return EXIT_CONVERSION_FAILED;
    }
    if (!mom_result(mom, "valtor_time", time))
        time->clear();
    /* A report asked for with --set valtor_report_file counts too. */
    if (!report_written(mom, !options.convert.reports.empty()))
        return EXIT_CONVERSION_FAILED;
    if (*errors != 0) {
        std::fprintf(stderr,
                     "h33host: %d error(s) counted: the converted program must not be used\n",
                     *errors);
        return EXIT_COUNTED_ERRORS;
    }
    return EXIT_OK;
}

/* "DEST (and the reports A, B)": what a finished run wrote. */
std::string written_files(const host_options &options)
{
    std::string files = options.dest;
    for (size_t i = 0; i < options.convert.reports.size(); ++i)
        files += (i == 0 ? ", the report " : ", ") + options.convert.reports[i];
    return files;
}

/* The summary line of a finished conversion, on standard error. */
void print_summary(const host_options &options, const convert_outcome &outcome)
{
    std::string where;
    if (outcome.errors != 0)
        where = options.convert.reports.empty() ? " (--report FILE.html shows where)"
                                                : " (the report shows where)";
    std::fprintf(stderr,
                 "h33host: wrote %s: %ld block(s), %d counted error(s)%s, machining time %s s\n",
                 written_files(options).c_str(), outcome.blocks, outcome.errors, where.c_str(),
                 outcome.time.c_str());
}

} // namespace

int convert_program(const host_options &options, convert_outcome *outcome)
{
    *outcome = convert_outcome();
    std::string error;
    /* The post's variables first, so --set and --set-array can replace them. */
    std::string origin;
    if (!set_convert_variables(options, &error) || !set_up_host(options, &error) ||
        sim_set_env("UGII_TEMP_DIR", run_log_folder(options, &origin).c_str()) != 0) {
        print_problem(error.empty() ? "cannot set UGII_TEMP_DIR" : error);
        return outcome->status = EXIT_USAGE;
    }
    if (!call_plugin("valtor", "ufusr", &error)) {
        print_problem(error);
        return outcome->status = EXIT_USAGE;
    }
    int status = conversion_status(options, &outcome->errors, &outcome->time);
    outcome->status = status;
    std::string problem = status == EXIT_CONVERSION_FAILED ? convert_file_problem(options) : "";
    if (!problem.empty())
        print_problem(problem);
    if (status == EXIT_CONVERSION_FAILED)
        return status;
    outcome->finished = true;
    outcome->blocks = count_program_blocks(options.dest, 0);
    /* The converter inserts blocks of its own: SOURCE is judged by itself. */
    if (count_program_blocks(options.source, 1) == 0)
        print_problem("warning: SOURCE " + options.source +
                      " holds no NC block (no line starts with an address word such as N10 or "
                      "G01): is it an NC program?");
    return status;
}

int run_convert_command(const host_options &options)
{
    if (options.batch.active)
        return run_batch_command(options);
    convert_outcome outcome;
    int status = convert_program(options, &outcome);
    if (outcome.finished && !options.convert.quiet)
        print_summary(options, outcome);
    return status;
}
