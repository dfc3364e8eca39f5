/* Parsing h33host's arguments.  Host options stand before the command
 * word; convert also takes options between and after its two paths; post
 * passes everything after the script to the script. */
#include "command_line.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

/* The argument list being read, with the option's value at hand. */
struct argument_reader {
    int argc;
    char **argv;
    int next;
};

bool parse_double(const std::string &text, double *value)
{
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0])))
        return false;
    char *end = nullptr;
    errno = 0;
    *value = std::strtod(text.c_str(), &end);
    return errno == 0 && *end == '\0';
}

bool parse_int(const std::string &text, int *value)
{
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0])))
        return false;
    char *end = nullptr;
    errno = 0;
    long number = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || number < INT_MIN || number > INT_MAX)
        return false;
    *value = static_cast<int>(number);
    return true;
}

bool parse_list(const std::string &text, std::vector<double> *values)
{
    values->clear();
    size_t start = 0;
    while (true) {
        size_t comma = text.find(',', start);
        double value = 0;
        if (!parse_double(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start), &value))
            return false;
        values->push_back(value);
        if (comma == std::string::npos)
            return true;
        start = comma + 1;
    }
}

bool parse_switch(const std::string &text, std::string *value)
{
    std::string upper;
    for (char c : text)
        upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper != "ON" && upper != "OFF")
        return false;
    *value = upper;
    return true;
}

/* NAME=VALUE with a non-empty NAME. */
bool split_assignment(const std::string &text, std::string *name, std::string *value)
{
    size_t equals = text.find('=');
    if (equals == std::string::npos || equals == 0)
        return false;
    *name = text.substr(0, equals);
    *value = text.substr(equals + 1);
    return true;
}

/* The option's value: after "=" in the same word, else the next word. */
bool take_value(argument_reader *reader, const std::string &word, std::string *value, std::string *error)
{
    size_t equals = word.find('=');
    if (equals != std::string::npos) {
        *value = word.substr(equals + 1);
        return true;
    }
    if (reader->next >= reader->argc) {
        *error = word + " needs a value";
        return false;
    }
    *value = reader->argv[reader->next++];
    return true;
}

bool bad_value(const std::string &option, const std::string &value, const char *expected, std::string *error)
{
    *error = "bad value for " + option + ": '" + value + "' (expected " + expected + ")";
    return false;
}

bool is_convert_option(const std::string &option)
{
    static const char *const names[] = {"--reverse", "--max-feed", "--acc", "--centripetal",
                                        "--arc-dist", "--feed-code", "--seqno", "--messages",
                                        "--part", "--temp-dir"};
    for (const char *name : names)
        if (option == name)
            return true;
    return false;
}

bool apply_convert_option(const std::string &option, const std::string &value, convert_settings *settings,
                          std::string *error)
{
    double *number = option == "--reverse"       ? &settings->reverse
                     : option == "--max-feed"    ? &settings->max_feed
                     : option == "--acc"         ? &settings->acc
                     : option == "--centripetal" ? &settings->centripetal
                     : option == "--arc-dist"    ? &settings->arc_dist
                                                 : nullptr;
    if (number)
        return parse_double(value, number) || bad_value(option, value, "a number", error);
    if (option == "--feed-code")
        return parse_switch(value, &settings->feed_code) || bad_value(option, value, "ON or OFF", error);
    if (option == "--messages")
        return parse_switch(value, &settings->messages) || bad_value(option, value, "ON or OFF", error);
    if (option == "--seqno") {
        int seqno = 0;
        if (!parse_int(value, &seqno))
            return bad_value(option, value, "a whole number", error);
        settings->seqno = std::to_string(seqno);
        return true;
    }
    if (option == "--part") {
        settings->has_part = true;
        settings->part = value;
        return true;
    }
    settings->has_temp_dir = true; /* --temp-dir */
    settings->temp_dir = value;
    return true;
}

/* An option's NAME=TEXT value added to `assignments`; `form` names the
 * form for the error. */
static bool add_assignment(const std::string &option, const std::string &value, const char *form,
                           std::vector<std::pair<std::string, std::string>> *assignments,
                           std::string *error)
{
    std::string name, text;
    if (!split_assignment(value, &name, &text))
        return bad_value(option, value, form, error);
    assignments->emplace_back(name, text);
    return true;
}

bool apply_host_option(const std::string &option, const std::string &value, host_options *options,
                       std::string *error)
{
    std::string name, text;
    if (option == "--module") {
        options->has_module = true;
        return parse_int(value, &options->module) || bad_value(option, value, "a whole number", error);
    }
    if (option == "--set")
        return add_assignment(option, value, "NAME=TEXT", &options->texts, error);
    if (option == "--set-array") {
        std::vector<double> values;
        if (!split_assignment(value, &name, &text) || !parse_list(text, &values))
            return bad_value(option, value, "NAME=V,V,...", error);
        options->arrays.emplace_back(name, values);
        return true;
    }
    if (option == "--env")
        return add_assignment(option, value, "NAME=VALUE", &options->environment, error);
    if (option == "--filebox") {
        options->has_filebox = true;
        options->filebox = value;
        return true;
    }
    if (option == "--menu") {
        options->has_menu = true;
        if (!parse_list(value, &options->menu) || options->menu.size() > 14)
            return bad_value(option, value, "1 to 14 numbers V1,V2,...", error);
        return true;
    }
    std::string *path = option == "--dialog"       ? &options->dialog
                        : option == "--mom-out"    ? &options->mom_out
                        : option == "--listing"    ? &options->listing
                                                   : &options->transcript; /* --transcript */
    if (value.empty())
        return bad_value(option, value, "a file path", error);
    *path = value;
    return true;
}

bool takes_host_value(const std::string &option)
{
    static const char *const names[] = {"--module", "--set", "--set-array", "--env", "--filebox",
                                        "--menu", "--dialog", "--mom-out", "--listing", "--transcript"};
    for (const char *name : names)
        if (option == name)
            return true;
    return false;
}

/* Reads one option word; `convert_allowed` once the command is convert. */
bool read_option(argument_reader *reader, const std::string &word, bool convert_allowed,
                 host_options *options, std::string *error)
{
    std::string option = word.substr(0, word.find('='));
    bool inline_value = option.size() != word.size();
    if ((option == "--raw" || option == "--filebox-cancel" || option == "--menu-cancel" ||
         option == "-h" || option == "--help") && inline_value) {
        *error = option + " takes no value";
        return false;
    }
    if (option == "--raw")
        options->raw = true;
    else if (option == "--filebox-cancel")
        options->filebox_cancel = true;
    else if (option == "--menu-cancel")
        options->menu_cancel = true;
    else if (option == "-h" || option == "--help")
        options->help = true;
    else if (takes_host_value(option) || is_convert_option(option)) {
        std::string value;
        if (!take_value(reader, word, &value, error))
            return false;
        if (takes_host_value(option))
            return apply_host_option(option, value, options, error);
        if (!convert_allowed) {
            *error = option + " is an option of convert only (write it after 'convert')";
            return false;
        }
        return apply_convert_option(option, value, &options->convert, error);
    } else {
        *error = "unknown option " + word;
        return false;
    }
    return true;
}

bool check_answers(const host_options &options, std::string *error)
{
    if (options.has_filebox && options.filebox_cancel)
        *error = "--filebox and --filebox-cancel exclude each other";
    else if (options.has_menu && options.menu_cancel)
        *error = "--menu and --menu-cancel exclude each other";
    else
        return true;
    return false;
}

bool is_option(const char *word)
{
    return word[0] == '-' && word[1] != '\0';
}

/* convert SOURCE DEST with convert options anywhere among the two paths. */
bool read_convert(argument_reader *reader, host_options *options, std::string *error)
{
    std::vector<std::string> paths;
    while (reader->next < reader->argc) {
        std::string word = reader->argv[reader->next++];
        if (is_option(word.c_str())) {
            if (!read_option(reader, word, true, options, error))
                return false;
        } else {
            paths.push_back(word);
        }
    }
    if (options->help)
        return true;
    if (paths.size() != 2) {
        *error = "convert needs SOURCE and DEST";
        return false;
    }
    options->source = paths[0];
    options->dest = paths[1];
    return true;
}

} // namespace

bool parse_command_line(int argc, char **argv, host_options *options, std::string *error)
{
    argument_reader reader{argc, argv, 1};
    while (reader.next < argc && is_option(argv[reader.next])) {
        std::string word = argv[reader.next++];
        if (!read_option(&reader, word, false, options, error))
            return false;
    }
    if (options->help)
        return true;
    if (reader.next >= argc) {
        *error = "no PLUGIN, convert or post given";
        return false;
    }
    std::string command = argv[reader.next++];
    if (command == "convert") {
        options->command = COMMAND_CONVERT;
        if (!read_convert(&reader, options, error))
            return false;
    } else if (command == "post") {
        options->command = COMMAND_POST;
        if (reader.next >= argc) {
            *error = "post needs SCRIPT.tcl";
            return false;
        }
        options->plugin = argv[reader.next++];
        options->script_args.assign(argv + reader.next, argv + argc);
    } else {
        options->command = COMMAND_PLUGIN;
        options->plugin = command;
        if (reader.next < argc) {
            *error = std::string("unexpected argument after PLUGIN: ") + argv[reader.next];
            return false;
        }
    }
    return check_answers(*options, error);
}
