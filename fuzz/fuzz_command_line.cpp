/* h33host's option parsing: parse_command_line on arbitrary argument
 * lists (the input split at NUL bytes, after the program name). */
#include <cstdint>
#include <string>
#include <vector>

#include "command_line.h"
#include "fuzz_support.h"

// Feeds one argument list to parse_command_line twice, compares the two results, then tests the
// first against the limits the parser must keep. The outcome decides which checks follow: a
// refusal only needs a message, help or version ends the run early, and the checks on names depend
// on the command. The comparison covers the fields listed in same, so a new option has to be added
// there to take part.
static bool same(const host_options &a, const host_options &b)
{
    return a.help == b.help && a.version == b.version && a.verbose == b.verbose &&
           a.command == b.command && a.module == b.module && a.texts == b.texts &&
           a.arrays == b.arrays && a.environment == b.environment && a.filebox == b.filebox &&
           a.menu == b.menu && a.dialogs == b.dialogs && a.plugin == b.plugin &&
           a.source == b.source && a.dest == b.dest && a.script_args == b.script_args &&
           a.convert.seqno == b.convert.seqno && a.convert.feed_code == b.convert.feed_code &&
           a.convert.max_feed == b.convert.max_feed && a.convert.temp_dir == b.convert.temp_dir;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::vector<std::string> words{"h33host"};
    std::string word;
    for (size_t i = 0; i < size; i++) {
        // A NUL closes a word, and two in a row give an empty argument. The last word has no NUL
        // of its own and is added after the loop: the bytes a, NUL, b give "a" and "b", while a,
        // NUL give "a" and "".
        if (data[i] == '\0') {
            words.push_back(word);
            word.clear();
        } else {
            word += (char)data[i];
        }
    }
    if (size > 0)
        words.push_back(word);
    // The program name counts here, so at most 255 arguments reach the parser.
    if (words.size() > 256)
        return 0;

    // These pointers lead into the strings of words, so words must not grow or change from here
    // on; the argv check below compares against the same addresses.
    std::vector<char *> argv;
    for (std::string &w : words)
        argv.push_back(&w[0]);
    // As for main, a null pointer follows the last argument and argc does not count it.
    argv.push_back(nullptr);
    int argc = (int)words.size();

    host_options options, again;
    std::string error, error_again;
    bool ok = parse_command_line(argc, argv.data(), &options, &error);
    bool ok_again = parse_command_line(argc, argv.data(), &again, &error_again);
    FUZZ_CHECK(ok == ok_again && error == error_again, "the same arguments parsed differently");
    if (!ok) {
        FUZZ_CHECK(!error.empty(), "bad usage without a message");
        return 0;
    }
    FUZZ_CHECK(same(options, again), "the same arguments gave different options");
    /* The arguments are not consumed: the strings are unchanged. */
    for (int i = 0; i < argc; i++)
        FUZZ_CHECK(argv[i] == &words[i][0], "argv was rewritten");
    if (options.help || options.version)
        return 0;
    // For COMMAND_POST the field plugin carries the script's name. The search starts at 1 because
    // words[0] is the program name.
    if (options.command != COMMAND_CONVERT) {
        /* PLUGIN or SCRIPT is one of the words given, taken whole. */
        bool given = false;
        for (int i = 1; i < argc; i++)
            given = given || options.plugin == words[i];
        FUZZ_CHECK(given, "the %s \"%s\" is none of the arguments",
                   options.command == COMMAND_POST ? "script" : "plug-in", options.plugin.c_str());
    }
    for (const auto &t : options.texts)
        FUZZ_CHECK(!t.first.empty(), "--set with an empty name was accepted");
    for (const auto &e : options.environment)
        FUZZ_CHECK(!e.first.empty(), "--env with an empty name was accepted");
    if (options.has_menu)
        FUZZ_CHECK(!options.menu_cancel && !options.menu.empty() && options.menu.size() <= 14,
                   "--menu with %zu values accepted", options.menu.size());
    FUZZ_CHECK(!(options.has_filebox && options.filebox_cancel),
               "--filebox with --filebox-cancel accepted");
    /* Every convert setting lies in the parameter menu's range. */
    const convert_settings &c = options.convert;
    // The conditions state what must hold, so a NaN fails them too. The lower bounds differ:
    // max_feed may be exactly 20, but reverse must be above 1. This runs for every command, so
    // settings nobody gave must also be in range.
    FUZZ_CHECK(c.reverse > 1 && c.reverse <= 1200 && c.max_feed >= 20 && c.max_feed <= 2400 &&
                   c.acc >= 1 && c.acc <= 2400 && c.centripetal > 1 && c.centripetal <= 1200 &&
                   c.arc_dist >= 0.16 && c.arc_dist <= 9998,
               "a convert setting out of range was accepted (%g %g %g %g %g)", c.reverse,
               c.max_feed, c.acc, c.centripetal, c.arc_dist);
    // A single digit from 0 to 5; "05" fails on its size.
    FUZZ_CHECK(c.seqno.size() == 1 && c.seqno[0] >= '0' && c.seqno[0] <= '5', "--seqno %s accepted",
               c.seqno.c_str());
    if (options.command == COMMAND_CONVERT) {
        /* SOURCE and DEST are two of the words given, each taken whole. */
        bool source_given = false, dest_given = false;
        for (int i = 1; i < argc; i++) {
            source_given = source_given || options.source == words[i];
            dest_given = dest_given || options.dest == words[i];
        }
        FUZZ_CHECK(source_given && dest_given,
                   "SOURCE \"%s\" or DEST \"%s\" is none of the arguments", options.source.c_str(),
                   options.dest.c_str());
    }
    return 0;
}
