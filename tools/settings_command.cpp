/* h33host settings show|reset: the options dialog's stored settings, read
 * and deleted with the plug-in's own store code, from the per-user store
 * (or, on Windows, the registry key). */
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "commands.h"
#include "kesvan_options.h"
#include "settings_store.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>

#include "registry.h"
#endif

namespace {

/* Where the settings live: the key's name and, off Windows, its folder. */
struct store_place {
    std::string location; /* for the messages */
    std::string folder;   /* the key's folder; empty on Windows */
};

/* The store's place; false when the store is unavailable. */
bool store_location(store_place *place)
{
    std::string key = std::string("HKEY_CURRENT_USER\\") + settings_key;
#ifdef _WIN32
    place->location = key;
    return true;
#else
    /* The folder's path may be longer than any path the system opens: it
     * is taken whole, and the open says what is wrong with it. */
    std::vector<char> root(4096);
    while (!registry_user_directory(root.data(), root.size())) {
        if (root.size() >= (1u << 24))
            return false;
        root.resize(root.size() * 2);
    }
    std::string path = std::string(root.data()) + "/" + settings_key;
    for (char &c : path)
        if (c == '\\')
            c = '/';
    place->folder = path;
    place->location = key + " (" + path + ")";
    return true;
#endif
}

/* What stands in the way of the key's folder or of its values, in the
 * system's words: a path longer than the system opens, a part of it that
 * is there but no folder (a file, a loop of symbolic links) or cannot be
 * entered, a value that cannot be read or is longer than a load reads.
 * Empty when the folder is plainly absent or nothing is seen wrong (and
 * always on Windows, whose registry keys have no such obstacles). */
std::string store_obstacle(const std::string &folder)
{
#ifdef _WIN32
    (void)folder;
    return "";
#else
    if (folder.size() >= PATH_MAX)
        return "its path is " + std::to_string(folder.size()) +
               " bytes long, more than the system opens (" + std::to_string(PATH_MAX - 1) + ")";
    struct stat info;
    for (size_t end = folder.find('/', 1);; end = folder.find('/', end + 1)) {
        std::string part = folder.substr(0, end);
        std::string named = end == std::string::npos ? "the key's folder" : part;
        if (stat(part.c_str(), &info) != 0)
            return errno == ENOENT ? "" : named + ": " + std::strerror(errno);
        if (!S_ISDIR(info.st_mode))
            return named +
                   (S_ISREG(info.st_mode) ? " is a file, not a folder" : " is not a folder");
        if (end == std::string::npos)
            break;
    }
    if (access(folder.c_str(), R_OK | X_OK) != 0)
        return "the key's folder: " + std::string(std::strerror(errno));
    for (const char *name : settings_value_names) {
        std::string value = folder + "/" + name;
        if (stat(value.c_str(), &info) != 0)
            return "the value " + std::string(name) + ": " + std::strerror(errno);
        if (!S_ISREG(info.st_mode))
            return "the value " + std::string(name) + " is not a file";
        if (access(value.c_str(), R_OK) != 0)
            return "the value " + std::string(name) + ": " + std::strerror(errno);
        if (info.st_size > 255)
            return "the value " + std::string(name) + " holds " + std::to_string(info.st_size) +
                   " bytes, more than the 255 a load reads";
    }
    return "";
#endif
}

/* The stored numbers with whether the store held each. */
struct loaded_settings {
    stored_settings values;
    stored_number numbers[stored_number_count];
    bool read[stored_number_count];
};

bool was_stored(const loaded_settings &s, const void *member)
{
    for (int i = 0; i < stored_number_count; i++)
        if (s.numbers[i].whole == member || s.numbers[i].real == member)
            return s.read[i];
    return false;
}

void print_whole(const loaded_settings &s, const char *name, const int32_t &value,
                 const char *const *names = nullptr, int count = 0)
{
    if (!was_stored(s, &value))
        std::printf("%-20s (not stored)\n", name);
    else if (names != nullptr && value >= 0 && value < count)
        std::printf("%-20s %ld (%s)\n", name, (long)value, names[value]);
    else if (names != nullptr)
        std::printf("%-20s %ld (stored, unusable: not an entry of the item, 0 to %d)\n", name,
                    (long)value, count - 1);
    else
        std::printf("%-20s %ld\n", name, (long)value);
}

/* A real as stored; one the dialog would refuse on OK is shown in full
 * precision with the reason. */
void print_real(const loaded_settings &s, const real_check &check, const double &value)
{
    if (!was_stored(s, &value))
        std::printf("%-20s (not stored)\n", check.id);
    else if (!std::isfinite(value))
        std::printf("%-20s %g (stored, unusable: not a finite number)\n", check.id, value);
    else if (!(check.lower <= value && value <= check.upper))
        std::printf("%-20s %.17g (stored, unusable: outside %g to %g)\n", check.id, value,
                    check.lower, check.upper);
    else
        std::printf("%-20s %.2f\n", check.id, value);
}

/* The stored numbers under the dialog's item names. */
void print_settings(const loaded_settings &l)
{
    const stored_settings &s = l.values;
    print_whole(l, "OPTION_DRIVE", s.method_index, method_names, method_count);
    print_whole(l, "MACHINE", s.machine_index, machine_names, machine_count);
    for (const limit_item &item : limit_items)
        if (item.remembered_slot != not_remembered)
            print_real(l, item.check, s.limits[item.remembered_slot]);
    print_whole(l, "trans_output_mode", s.trans_output_mode);
    for (int i = 0; i < spindle_param_count; i++)
        print_whole(l, spindle_item_ids[i], s.machine_tool_spindle[i]);
    print_whole(l, "OPTION_CIRCLE", s.arc_mode_index, arc_mode_names, arc_mode_count);
    for (const arc_real_item &item : arc_real_items)
        print_real(l, item.check, s.*item.stored_value);
    print_whole(l, "end_of_program_code", s.end_of_program_code);
    print_whole(l, "OPTION_END_SYMBOL", s.rewind_stop_index, rewind_stop_codes, rewind_stop_count);
    print_whole(l, "RADIO_FORMAT_H33", s.valtor_seqno);
}

int show_settings(const store_place &place)
{
    loaded_settings l = {};
    stored_numbers_of(&l.values, l.numbers);
    int result = load_settings(&l.values, nullptr, l.read);
    if (result == settings_ok) {
        std::printf("stored dialog settings in %s:\n", place.location.c_str());
        print_settings(l);
        return EXIT_OK;
    }
    std::string obstacle = store_obstacle(place.folder);
    if (result == settings_no_key && obstacle.empty()) {
        std::printf("no stored dialog settings in %s: the dialog shows its defaults\n",
                    place.location.c_str());
        return EXIT_OK;
    }
    if (obstacle.empty())
        obstacle = result == settings_no_number ? "a value holds no number"
                                                : "a value is missing or longer than 255 bytes";
    std::fprintf(stderr,
                 "h33host: the stored dialog settings in %s cannot be read (%s): the dialog "
                 "shows its defaults%s\n",
                 place.location.c_str(), obstacle.c_str(),
                 result == settings_no_key ? " and cannot save" : "");
    return EXIT_COUNTED_ERRORS;
}

int reset_settings(const store_place &place)
{
    int result = delete_settings();
    if (result == settings_ok) {
        std::printf("deleted the stored dialog settings in %s\n", place.location.c_str());
        return EXIT_OK;
    }
    std::string obstacle = store_obstacle(place.folder);
    if (result == settings_no_key && obstacle.empty()) {
        std::printf("no stored dialog settings in %s\n", place.location.c_str());
        return EXIT_OK;
    }
    std::fprintf(stderr, "h33host: cannot delete the stored dialog settings in %s%s%s\n",
                 place.location.c_str(), obstacle.empty() ? "" : ": ", obstacle.c_str());
    return EXIT_COUNTED_ERRORS;
}

} // namespace

int run_settings_command(const host_options &options)
{
    store_place place;
    if (!store_location(&place)) {
        std::fprintf(stderr,
                     "h33host: the settings store is unavailable: neither XDG_CONFIG_HOME "
                     "nor HOME is an absolute path, and the account has no home directory\n");
        return EXIT_COUNTED_ERRORS;
    }
    return options.settings_action == "reset" ? reset_settings(place) : show_settings(place);
}
