/* Parsing h33host's arguments with CLI11.  Host options stand before or
 * after the command word; convert takes its own options among its two
 * paths; post passes everything after the script to the script; "--"
 * ends the options.  Every value is checked here, so a run starts only
 * with settings it can use. */
#include "command_line.h"

#include <algorithm>
#include <functional>

#include <CLI/CLI.hpp>

#include "option_values.h"
#include "report_format.h"

namespace {

/* The parse in progress: the options being filled and the first refusal
 * met while the values are applied. */
struct parse_state {
    // Handlers write straight into these options while CLI11 parses, so after a refused run some
    // fields may already hold new values.
    host_options *options;
    // An empty string means nothing was refused. parse_command_line reads it after the parse, once
    // help and version have been dealt with.
    std::string error;
};

// A handler returns true when it took the value. When it returns false it must also fill *error,
// because add_value_option recognises a refusal later only by a text that is not empty.
typedef std::function<bool(const std::string &value, std::string *error)> value_handler;

// Returning false every time lets a handler end with "return bad_value(...)" or "parse(...) ||
// bad_value(...)", so one expression both fills the error and refuses the value.
bool bad_value(const std::string &option, const std::string &value, const std::string &expected,
               std::string *error)
{
    *error = "bad value for " + option + ": '" + value + "' (expected " + expected + ")";
    return false;
}

/* An option with one value per occurrence, repeatable, each value given
 * to `handler` in order; the first refusal is kept in state->error. */
void add_value_option(CLI::App *app, const std::string &name, const char *value_name,
                      parse_state *state, const value_handler &handler)
{
    // No variable is bound, so the values reach the program only through the each() callback.
    // Without allow_extra_args(false) an occurrence could also take the words after its value,
    // such as PLUGIN in "--set A=1 PLUGIN". TakeAll hands over the values of all occurrences
    // instead of refusing a repeat.
    app->add_option(name)
        ->type_name(value_name)
        ->allow_extra_args(false)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->each([state, handler](const std::string &value) {
            // The callback returns nothing and so cannot stop the parse. Later values still go to
            // their handlers, and the local string keeps their refusals from replacing the first
            // one.
            std::string error;
            if (!handler(value, &error) && state->error.empty())
                state->error = error;
        });
}

/* A NAME=TEXT option added to `assignments`; `form` names the form for the
 * error. */
value_handler assignment_handler(const std::string &option, const char *form,
                                 std::vector<std::pair<std::string, std::string>> *assignments)
{
    // The option name is copied into the lambda, because the handler runs during the parse, long
    // after this call has returned. `form` and `assignments` are kept as pointers and must live
    // until then.
    return [option, form, assignments](const std::string &value, std::string *error) {
        std::string name, text;
        if (!split_assignment(value, &name, &text))
            return bad_value(option, value, form, error);
        // Pairs are appended without a look at earlier names, so "--set A=1 --set A=2" leaves both
        // pairs in the order given.
        assignments->emplace_back(name, text);
        return true;
    };
}

/* A file path option: not empty. */
value_handler path_handler(const std::string &option, std::string *path)
{
    // Each accepted value overwrites *path, so the last one wins when the option is repeated.
    return [option, path](const std::string &value, std::string *error) {
        if (value.empty())
            return bad_value(option, value, "a file path", error);
        *path = value;
        return true;
    };
}

// These options belong to the top-level app. They also work after "convert", which falls through
// to it, but not after "post" or "settings", where such words stay with the command.
void add_host_options(CLI::App *app, parse_state *state)
{
    host_options *options = state->options;
    app->add_flag("-h,--help", options->help);
    app->add_flag("--version", options->version);
    app->add_flag("--verbose", options->verbose);
    app->add_flag("--raw", options->raw);
    app->add_flag("--filebox-cancel", options->filebox_cancel);
    app->add_flag("--menu-cancel", options->menu_cancel);
#ifdef _WIN32
    /* h33host's own, for the child process that convert --out-dir starts
     * for each SOURCE (batch_command.cpp). */
    batch_settings *batch = &options->batch;
    add_value_option(app, "--batch-member", "K=FOLDER", state,
                     [batch](const std::string &value, std::string *error) {
                         std::string index;
                         // The order matters: split_assignment fills `index` before parse_int
                         // reads it. "2=out" gives member 2 and folder "out". A negative number is
                         // refused because parse_command_line takes any member from 0 up as a sign
                         // that the option was given.
                         if (!split_assignment(value, &index, &batch->member_folder) ||
                             !parse_int(index, &batch->member) || batch->member < 0 ||
                             batch->member_folder.empty())
                             return bad_value("--batch-member", value, "K=FOLDER", error);
                         return true;
                     });
#endif
    add_value_option(app, "--module", "N", state,
                     [options](const std::string &value, std::string *error) {
                         // Set before the value is checked. A refused value still ends the run,
                         // through the error kept in the parse state.
                         options->has_module = true;
                         return parse_int(value, &options->module) ||
                                bad_value("--module", value, "a whole number", error);
                     });
    add_value_option(app, "--host-locale", "NAME", state,
                     [options](const std::string &value, std::string *error) {
                         if (value.empty())
                             return bad_value("--host-locale", value, "a locale name", error);
                         options->host_locale = value;
                         return true;
                     });
    add_value_option(app, "--set", "NAME=TEXT", state,
                     assignment_handler("--set", "NAME=TEXT", &options->texts));
    add_value_option(app, "--set-array", "NAME=V,...", state,
                     [options](const std::string &value, std::string *error) {
                         std::string name, text;
                         // Name and numbers are read into locals first, so a text that is only
                         // half right adds nothing to options->arrays.
                         std::vector<double> values;
                         if (!split_assignment(value, &name, &text) || !parse_list(text, &values))
                             return bad_value("--set-array", value, "NAME=V,V,...", error);
                         options->arrays.emplace_back(name, values);
                         return true;
                     });
    add_value_option(app, "--env", "NAME=VALUE", state,
                     assignment_handler("--env", "NAME=VALUE", &options->environment));
    add_value_option(app, "--filebox", "PATH", state,
                     [options](const std::string &value, std::string *) {
                         // An empty path is accepted here, so the flag, not the text, tells
                         // whether the option was given.
                         options->has_filebox = true;
                         options->filebox = value;
                         return true;
                     });
    add_value_option(app, "--menu", "V1,...", state,
                     [options](const std::string &value, std::string *error) {
                         options->has_menu = true;
                         // The upper limit is tested after the whole list has been read: 14
                         // numbers pass, 15 are refused.
                         if (!parse_list(value, &options->menu) || options->menu.size() > 14)
                             return bad_value("--menu", value, "1 to 14 numbers V1,V2,...", error);
                         return true;
                     });
    add_value_option(app, "--dialog", "FILE", state,
                     [options](const std::string &value, std::string *error) {
                         // Each occurrence gets its own entry, made first so that path_handler has
                         // a string to fill. The pointer to back() is used at once and then
                         // dropped, so later growth of the vector cannot leave it dangling.
                         options->dialogs.emplace_back();
                         return path_handler("--dialog", &options->dialogs.back())(value, error);
                     });
    add_value_option(app, "--mom-out", "FILE", state, path_handler("--mom-out", &options->mom_out));
    add_value_option(app, "--mom-trace", "DIR", state,
                     path_handler("--mom-trace", &options->mom_trace));
    add_value_option(app, "--listing", "FILE", state, path_handler("--listing", &options->listing));
    add_value_option(app, "--transcript", "FILE", state,
                     path_handler("--transcript", &options->transcript));
}

/* The accepted range of a row of the conversion settings table. */
value_range range_of(const conversion_setting &setting)
{
    // The order must match the members of value_range: the low end, whether it belongs to the
    // range, then the high end.
    return {setting.low, setting.low_included, setting.high};
}

/* A flag that may be given more than once. */
void add_flag_option(CLI::App *app, const std::string &name, bool *flag)
{
    app->add_flag(name, *flag)->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
}

/* "json,csv,html": each a report format, none twice; the list in the
 * order given. */
bool parse_report_formats(const std::string &text, std::vector<std::string> *formats)
{
    // A repeated --report-format starts afresh, so the last list replaces the earlier one and its
    // words do not count as duplicates of it.
    formats->clear();
    size_t start = 0;
    for (;;) {
        size_t comma = text.find(',', start);
        // Without a further comma the count is npos and substr runs to the end. For "json,csv" the
        // first pass takes 0 to 4, "json"; the second starts at 5 and takes "csv".
        std::string word = text.substr(start, comma == std::string::npos ? comma : comma - start);
        // The lookup works on a file extension, hence the dot put in front. A word with a dot of
        // its own, such as "x.json", is refused even where the lookup would know its ending.
        if (report_format_of("." + word) == format_unknown || word.find('.') != std::string::npos)
            return false;
        // The name stored is the extension the report code gives, without its dot, not the word as
        // typed. Two words that lead to the same extension therefore count as one format given
        // twice.
        std::string format = report_extension_of("." + word).substr(1);
        for (const std::string &earlier : *formats)
            if (earlier == format)
                return false;
        formats->push_back(format);
        if (comma == std::string::npos)
            return true;
        start = comma + 1;
    }
}

/* A switch option ON|OFF into *value. */
value_handler switch_handler(const std::string &option, std::string *setting)
{
    return [option, setting](const std::string &value, std::string *error) {
        return parse_switch(value, setting) || bad_value(option, value, "ON or OFF", error);
    };
}

void add_convert_options(CLI::App *convert, parse_state *state)
{
    convert_settings *settings = &state->options->convert;
    /* The doubles of valtor_param, each in the range of its menu item. */
    for (const conversion_setting &setting : conversion_settings_table) {
        // Only rows carried in the parameter array get their option from this loop; the options
        // after it are added one by one.
        if (setting.carrier != CARRIED_IN_PARAM)
            continue;
        // Name, range and field pointer are copied into the lambda, which runs long after this
        // pass of the loop has ended.
        const std::string name = setting.option;
        const value_range range = range_of(setting);
        double *field = convert_param_field(settings, setting.param_index);
        add_value_option(convert, name, "V", state,
                         [name, range, field](const std::string &value, std::string *error) {
                             // The number goes into a local first, so a refused value leaves the
                             // field as it was.
                             double read = 0;
                             if (!parse_plain_decimal(value, &read) || !in_range(read, range))
                                 return bad_value(name, value,
                                                  "a plain decimal number " + range_text(range),
                                                  error);
                             *field = read;
                             return true;
                         });
    }
    add_value_option(convert, "--feed-code", "ON|OFF", state,
                     switch_handler("--feed-code", &settings->feed_code));
    add_value_option(convert, "--messages", "ON|OFF", state,
                     switch_handler("--messages", &settings->messages));
    // The enumerator is used as an index, so the --seqno row must stay at that position in the
    // table.
    const value_range seqno_range = range_of(conversion_settings_table[SETTING_SEQNO]);
    add_value_option(convert, "--seqno", "N", state,
                     [settings, seqno_range](const std::string &value, std::string *error) {
                         int seqno = 0;
                         if (!parse_int(value, &seqno) || !in_range(seqno, seqno_range))
                             return bad_value("--seqno", value,
                                              "a whole number " + range_text(seqno_range), error);
                         // The checked number is written out again, so the setting holds its plain
                         // decimal form and not the text typed.
                         settings->seqno = std::to_string(seqno);
                         return true;
                     });
    add_value_option(convert, "--part", "NAME", state,
                     [settings](const std::string &value, std::string *) {
                         // An empty name is accepted, so the flag is what tells it from no --part
                         // at all.
                         settings->has_part = true;
                         settings->part = value;
                         return true;
                     });
    add_value_option(convert, "--temp-dir", "DIR", state,
                     [settings](const std::string &value, std::string *error) {
                         if (value.empty())
                             return bad_value("--temp-dir", value, "a folder", error);
                         settings->has_temp_dir = true;
                         settings->temp_dir = value;
                         return true;
                     });
    add_flag_option(convert, "--quiet", &settings->quiet);
    batch_settings *batch = &state->options->batch;
    add_value_option(convert, "--out-dir", "DIR", state,
                     [batch](const std::string &value, std::string *error) {
                         if (value.empty())
                             return bad_value("--out-dir", value, "a folder", error);
                         // This switches read_convert_paths from SOURCE DEST to a list of sources,
                         // and makes -j and --report-format acceptable.
                         batch->active = true;
                         batch->out_dir = value;
                         return true;
                     });
    add_value_option(convert, "-j,--jobs", "N", state,
                     [batch](const std::string &value, std::string *error) {
                         // Zero is refused, which leaves 0 free to mean "not given" in
                         // read_convert_paths.
                         return (parse_int(value, &batch->jobs) && batch->jobs >= 1) ||
                                bad_value("-j", value, "a whole number from 1", error);
                     });
    add_value_option(convert, "--report-format", "LIST", state,
                     [batch](const std::string &value, std::string *error) {
                         return parse_report_formats(value, &batch->report_formats) ||
                                bad_value("--report-format", value,
                                          "json, csv or html, or several of them with commas",
                                          error);
                     });
    /* The paths reach valtor one per line of mom_valtor_report_file. */
    add_value_option(convert, "--report", "FILE", state,
                     [settings](const std::string &value, std::string *error) {
                         if (value.empty() || value.find('\n') != std::string::npos)
                             return bad_value("--report", value, "a file path without a line end",
                                              error);
                         // Each occurrence adds a report file, unlike --out-dir, where a later
                         // value replaces the earlier one.
                         settings->reports.push_back(value);
                         return true;
                     });
}

/* The message for a word nobody took: an unknown option, a convert
 * option before "convert", or a stray argument. */
std::string leftover_message(const std::string &word, const std::string &after,
                             const CLI::App *convert)
{
    // The word is cut at "=" before the lookup, so "--feed-code=ON" is found as "--feed-code".
    // Without "=" find gives npos and the whole word is used.
    if (word.size() > 2 && convert->get_option_no_throw(word.substr(0, word.find('='))) != nullptr)
        return word.substr(0, word.find('=')) +
               " is an option of convert only (write it after 'convert')";
    // A single "-" is too short to count as an option and is reported as an unexpected argument.
    if (word.size() > 1 && word[0] == '-' && word != "--")
        return "unknown option " + word;
    return "unexpected argument " + after + word;
}

/* The option named at the start of a CLI11 message ("--module: ..."). */
std::string option_of_message(const std::string &message)
{
    // The cut is at the first colon, so "--module: ..." gives "--module"; a message without a
    // colon comes back whole.
    size_t colon = message.find(':');
    return colon == std::string::npos ? message : message.substr(0, colon);
}

/* post SCRIPT [ARG...]: the words after "post", as the script's. */
bool read_post(const std::vector<std::string> &words, host_options *options, std::string *error)
{
    size_t first = 0;
    // One leading "--" is skipped, which lets a script name start with a dash: "post -- -x.tcl"
    // runs "-x.tcl".
    if (first < words.size() && words[first] == "--")
        ++first;
    if (first >= words.size()) {
        *error = "post needs SCRIPT.tcl";
        return false;
    }
    // With first at 0 no "--" came before, so a word with a dash here is an option in the wrong
    // place, not a script.
    if (first == 0 && words[0].size() > 1 && words[0][0] == '-') {
        *error = "post takes SCRIPT.tcl right after 'post' (host options stand before 'post'): " +
                 words[0];
        return false;
    }
    options->plugin = words[first];
    // The words {"--", "s.tcl", "a", "--", "b"} give first = 1, the script "s.tcl" and the
    // arguments "a", "--", "b": only a leading "--" is dropped.
    options->script_args.assign(words.begin() + static_cast<long>(first) + 1, words.end());
    return true;
}

bool check_answers(const host_options &options, std::string *error)
{
    // Either branch that fills *error falls through to the final return false; only the last else
    // accepts. When both pairs clash, the filebox one is reported.
    if (options.has_filebox && options.filebox_cancel)
        *error = "--filebox and --filebox-cancel exclude each other";
    else if (options.has_menu && options.menu_cancel)
        *error = "--menu and --menu-cancel exclude each other";
    else
        return true;
    return false;
}

/* The words nobody took: the first gives the message. */
bool no_leftovers(const std::vector<std::string> &leftovers, const std::string &after,
                  const CLI::App *convert, std::string *error)
{
    if (leftovers.empty())
        return true;
    *error = leftover_message(leftovers[0], after, convert);
    return false;
}

/* The number of one-character edits (insert, delete, replace) that turn
 * a into b. */
size_t edit_distance(const std::string &a, const std::string &b)
{
    // One row of the distance table is kept. Before pass i, row[j] is the distance from the first
    // i - 1 characters of a to the first j of b.
    std::vector<size_t> row(b.size() + 1);
    // From an empty string, j characters take j inserts.
    for (size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        // The pass overwrites the row in place, so the value up and to the left, needed for a
        // replace, is saved here and handed on through `above`.
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            size_t above = row[j];
            // The three choices are a delete, an insert, and a replace that costs nothing when the
            // characters match. "pst" against "post" ends at 1, "pots" against "post" at 2, since
            // a swap counts as two replaces.
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = above;
        }
    }
    return row[b.size()];
}

/* The command word that `word` most likely misspells (at most two edits
 * away, and not a path); "" when there is none. */
std::string closest_command(const std::string &word)
{
    // Without this, "./post", two edits from "post", would be taken for a misspelling.
    if (word.find_first_of("/\\.") != std::string::npos)
        return "";
    const char *const commands[] = {"convert", "post", "settings"};
    std::string closest;
    // Starting at 3 with a strict comparison admits distances 0 to 2, and a tie keeps the command
    // listed first. An empty word is at least 4 away from each command and gives "".
    size_t best = 3;
    for (const char *command : commands) {
        size_t distance = edit_distance(word, command);
        if (distance < best) {
            best = distance;
            closest = command;
        }
    }
    return closest;
}

/* convert's path words: SOURCE DEST, or with --out-dir one SOURCE or
 * more. */
bool read_convert_paths(const std::vector<std::string> &paths, host_options *options,
                        std::string *error)
{
    /* A PLUGIN word before "convert" is one word too many. */
    if (!options->plugin.empty()) {
        *error = "unexpected argument " + options->plugin + " before convert";
        return false;
    }
    if (options->batch.active) {
        if (paths.empty()) {
            *error = "convert --out-dir DIR needs one SOURCE or more";
            return false;
        }
        options->batch.sources = paths;
        return true;
    }
    // These two act only with --out-dir. An accepted -j is at least 1 and an accepted format list
    // has at least one entry, so 0 and empty mean "not given". If both were given, -j is the one
    // named.
    if (!options->batch.report_formats.empty() || options->batch.jobs != 0) {
        *error = std::string(options->batch.jobs != 0 ? "-j" : "--report-format") +
                 " is an option of convert --out-dir DIR SOURCE...";
        return false;
    }
    if (paths.size() < 2) {
        *error = "convert needs SOURCE and DEST";
        return false;
    }
    if (paths.size() > 2) {
        *error = "unexpected argument " + paths[2] +
                 ": convert takes SOURCE and DEST (--out-dir DIR converts several SOURCEs)";
        return false;
    }
    options->source = paths[0];
    options->dest = paths[1];
    return true;
}

/* What the parse left, with the operands after "--": the command, its
 * words and any leftover word checked into *options. */
bool finish(CLI::App &app, CLI::App *convert, CLI::App *post, std::vector<std::string> paths,
            const std::vector<std::string> &operands, bool has_marker, host_options *options,
            std::string *error)
{
    // A word nobody took may be held by the app or by convert, so both lists are joined. The app's
    // words come first and so decide the message.
    std::vector<std::string> leftovers = app.remaining();
    for (const std::string &word : convert->remaining())
        leftovers.push_back(word);
    if (post->parsed()) {
        options->command = COMMAND_POST;
        if (!options->plugin.empty()) {
            *error = "post takes SCRIPT.tcl right after 'post' (host options stand before 'post')";
            return false;
        }
        if (!no_leftovers(leftovers, "", convert, error))
            return false;
        /* Everything after "post" is the script's, a "--" among it too. */
        std::vector<std::string> words = post->remaining();
        // parse_command_line cut the line at the first "--", so it is put back here. "post s.tcl a
        // -- b" gives the script the arguments "a", "--" and "b".
        if (has_marker)
            words.push_back("--");
        words.insert(words.end(), operands.begin(), operands.end());
        return read_post(words, options, error);
    }
    if (convert->parsed()) {
        options->command = COMMAND_CONVERT;
        // This comes before the path checks. In "--seqno 5 convert a b" the 5 lands in PLUGIN, and
        // the useful message is that --seqno belongs after convert, not that 5 is unexpected.
        if (!no_leftovers(leftovers, "", convert, error))
            return false;
        // Operands after "--" count as paths even when they start with a dash; `paths` is this
        // function's own copy.
        paths.insert(paths.end(), operands.begin(), operands.end());
        return read_convert_paths(paths, options, error);
    }
    options->command = COMMAND_PLUGIN;
    std::vector<std::string> rest = operands;
    // "h33host -- -x" names its PLUGIN after the marker. If PLUGIN was already given, the operands
    // stay in `rest` and are refused below.
    if (options->plugin.empty() && !rest.empty()) {
        options->plugin = rest[0];
        rest.erase(rest.begin());
    }
    /* A misspelt command word reads as PLUGIN with the command's words
     * after it, which a PLUGIN never takes. */
    std::string command = closest_command(options->plugin);
    std::string extra = !leftovers.empty() ? leftovers[0] : !rest.empty() ? rest[0] : "";
    // Both conditions are needed: "pots" alone is accepted as a PLUGIN, while "pots a.tcl" gets
    // the hint. It must come before the leftover checks, whose message would otherwise hide it.
    if (!command.empty() && !extra.empty()) {
        *error = options->plugin + " is not a command (did you mean " + command +
                 "?); a PLUGIN takes no argument such as " + extra;
        return false;
    }
    if (!no_leftovers(leftovers, options->plugin.empty() ? "" : "after PLUGIN: ", convert, error))
        return false;
    if (!rest.empty()) {
        *error = "unexpected argument after PLUGIN: " + rest[0];
        return false;
    }
    // Tested last, so an unknown option is reported as such and not as a missing PLUGIN.
    if (options->plugin.empty()) {
        *error = "no PLUGIN, convert or post given";
        return false;
    }
    return true;
}

/* settings show|reset: the action word and nothing else. */
bool read_settings(CLI::App &app, CLI::App *settings, const std::vector<std::string> &operands,
                   host_options *options, std::string *error)
{
    options->command = COMMAND_SETTINGS;
    std::vector<std::string> words = settings->remaining();
    // Words from all three places are counted together, so one stray word or option anywhere
    // breaks the size test. "settings -- show" still works, because the operand is then the only
    // word.
    for (const std::string &word : app.remaining())
        words.push_back(word);
    words.insert(words.end(), operands.begin(), operands.end());
    if (!options->plugin.empty() || words.size() != 1 ||
        (words[0] != "show" && words[0] != "reset")) {
        *error = "settings takes one word: show or reset";
        return false;
    }
    options->settings_action = words[0];
    return true;
}

} // namespace

// Returns a pointer into *settings, valid as long as that object stays in place. The index must be
// from 0 to converter_param_count - 1; 1, for example, gives max_feed.
double *convert_param_field(convert_settings *settings, int index)
{
    // The position in this list is the parameter index used by the settings table, so changing the
    // order would send option values to the wrong fields.
    double convert_settings::*const fields[converter_param_count] = {
        &convert_settings::reverse, &convert_settings::max_feed, &convert_settings::acc,
        &convert_settings::centripetal, &convert_settings::arc_dist};
    return &(settings->*fields[index]);
}

// Returns true with *options filled or false with *error set. CLI11 first sorts the words and the
// handlers check single values; only then are the rules that span several options or words
// applied.
bool parse_command_line(int argc, char **argv, host_options *options, std::string *error)
{
    // Keeps every word after the program name, the "--" and its operands included. The test on
    // argc keeps the start from passing the end when argc is 0.
    options->arguments.assign(argv + (argc > 0 ? 1 : 0), argv + argc);
    // The handlers hold a pointer to this state, so it must stay alive until app.parse has
    // returned.
    parse_state state{options, ""};
    CLI::App app{"", "h33host"};
    // Removes CLI11's built-in help flag, which would end the parse with an exception; -h is then
    // an ordinary flag of add_host_options.
    app.set_help_flag();
    /* Paths such as "/work/x.ptp" are operands on Windows too (CLI11 would
     * read them there as "/option" words); the subcommands inherit this. */
    app.allow_windows_style_options(false);
    // Unknown words are collected instead of making the parse throw, so that finish can word its
    // own messages about them.
    app.allow_extras();
    app.require_subcommand(0, 1);
    add_host_options(&app, &state);
    // A word before a command also lands here, which is why the convert, post and settings paths
    // each test that plugin is empty.
    app.add_option("PLUGIN", options->plugin);

    CLI::App *convert = app.add_subcommand("convert");
    // Options that convert does not know are offered to the app, which is how host options work
    // after "convert".
    convert->fallthrough();
    convert->allow_extras();
    add_convert_options(convert, &state);
    std::vector<std::string> paths;
    // The vector takes any number of words; read_convert_paths checks the count once it is known
    // whether --out-dir was given.
    convert->add_option("SOURCE DEST", paths);

    CLI::App *post = app.add_subcommand("post");
    // Parsing stops at "post": the words after it are kept unread, even those that look like host
    // options.
    post->prefix_command();

    CLI::App *settings = app.add_subcommand("settings");
    settings->allow_extras();

    /* The words after the first "--" are operands, never options; CLI11
     * sees only the words before it (in reverse order, as it reads a
     * vector).  argv stays untouched. */
    int marker = 1;
    while (marker < argc && std::string(argv[marker]) != "--")
        ++marker;
    std::vector<std::string> operands(argv + (marker < argc ? marker + 1 : argc), argv + argc);
    std::vector<std::string> words;
    for (int i = marker - 1; i >= 1; --i)
        words.push_back(argv[i]);
    // ArgumentMismatch is a kind of ParseError, so its handler must stand first or it would never
    // be reached.
    try {
        app.parse(words);
    } catch (const CLI::ArgumentMismatch &e) {
        *error = option_of_message(e.what()) + " needs a value";
        return false;
    } catch (const CLI::ParseError &e) {
        *error = e.what();
        return false;
    }
    // Help and version win over refused values and missing words, so "--help --module x" succeeds.
    // The command and its words are not filled in then, and the caller must look at these two
    // flags first.
    if (options->help || options->version)
        return true;
    if (!state.error.empty()) {
        *error = state.error;
        return false;
    }
    if (settings->parsed())
        return read_settings(app, settings, operands, options, error);
    // finish runs first, so a wrong command line is reported before clashing answers.
    if (!finish(app, convert, post, paths, operands, marker < argc, options, error) ||
        !check_answers(*options, error))
        return false;
    // A member number from 0 up shows that --batch-member was given, which makes sense only
    // together with --out-dir.
    if (options->batch.member >= 0 && !options->batch.active) {
        *error = "--batch-member is a run of convert --out-dir DIR SOURCE...";
        return false;
    }
    return true;
}
