/* h33host settings show|reset: the options dialog's stored settings, read
 * and deleted with the plug-in's own store code, from the per-user store
 * (or, on Windows, the registry key). */
#include <cmath>
#include <cstdio>
#include <string>

#include "commands.h"
#include "kesvan_options.h"
#include "settings_store.h"

#ifndef _WIN32
#include "registry.h"
#endif

namespace {

/* Where the settings live, for the messages; false when the store is
 * unavailable. */
bool store_location(std::string *location)
{
    std::string key = std::string("HKEY_CURRENT_USER\\") + settings_key;
#ifdef _WIN32
    *location = key;
    return true;
#else
    char root[4096];
    if (!registry_user_directory(root, sizeof root))
        return false;
    std::string path = std::string(root) + "/" + settings_key;
    for (char &c : path)
        if (c == '\\')
            c = '/';
    *location = key + " (" + path + ")";
    return true;
#endif
}

/* A number the store did not hold keeps these. */
constexpr int32_t missing_whole = INT32_MIN;

void print_whole(const char *name, int32_t value, const char *const *names = nullptr, int count = 0)
{
    if (value == missing_whole) {
        std::printf("%-20s (not stored)\n", name);
        return;
    }
    if (names != nullptr && value >= 0 && value < count)
        std::printf("%-20s %ld (%s)\n", name, (long)value, names[value]);
    else
        std::printf("%-20s %ld\n", name, (long)value);
}

void print_real(const char *name, double value)
{
    if (std::isnan(value))
        std::printf("%-20s (not stored)\n", name);
    else
        std::printf("%-20s %.2f\n", name, value);
}

/* The stored numbers under the dialog's item names. */
void print_settings(const stored_settings &s)
{
    print_whole("OPTION_DRIVE", s.method_index, method_names, method_count);
    print_whole("MACHINE", s.machine_index, machine_names, machine_count);
    for (const limit_item &item : limit_items)
        if (item.remembered_slot != not_remembered)
            print_real(item.check.id, s.limits[item.remembered_slot]);
    print_whole("trans_output_mode", s.trans_output_mode);
    for (int i = 0; i < spindle_param_count; i++)
        print_whole(spindle_item_ids[i], s.machine_tool_spindle[i]);
    print_whole("OPTION_CIRCLE", s.arc_mode_index, arc_mode_names, arc_mode_count);
    print_real("MIN_ARC_RADIUS", s.min_arc_radius);
    print_real("MIN_ARC_LENGTH", s.min_arc_length);
    print_whole("end_of_program_code", s.end_of_program_code);
    print_whole("OPTION_END_SYMBOL", s.rewind_stop_index, rewind_stop_codes, rewind_stop_count);
    print_whole("RADIO_FORMAT_H33", s.valtor_seqno);
}

int show_settings(const std::string &location)
{
    stored_settings s;
    s.method_index = s.machine_index = s.trans_output_mode = s.arc_mode_index = missing_whole;
    s.end_of_program_code = s.rewind_stop_index = s.valtor_seqno = missing_whole;
    for (int32_t &whole : s.machine_tool_spindle)
        whole = missing_whole;
    for (double &real : s.limits)
        real = NAN;
    s.min_arc_radius = s.min_arc_length = NAN;
    int result = load_settings(&s);
    if (result == settings_no_key) {
        std::printf("no stored dialog settings in %s: the dialog shows its defaults\n",
                    location.c_str());
        return EXIT_OK;
    }
    if (result != settings_ok) {
        std::fprintf(stderr,
                     "h33host: the stored dialog settings in %s cannot be read (%s): the dialog "
                     "shows its defaults\n",
                     location.c_str(),
                     result == settings_no_number ? "a value holds no number"
                                                  : "a value is missing or longer than 255 bytes");
        return EXIT_COUNTED_ERRORS;
    }
    std::printf("stored dialog settings in %s:\n", location.c_str());
    print_settings(s);
    return EXIT_OK;
}

int reset_settings(const std::string &location)
{
    int result = delete_settings();
    if (result == settings_ok) {
        std::printf("deleted the stored dialog settings in %s\n", location.c_str());
        return EXIT_OK;
    }
    if (result == settings_no_key) {
        std::printf("no stored dialog settings in %s\n", location.c_str());
        return EXIT_OK;
    }
    std::fprintf(stderr, "h33host: cannot delete the stored dialog settings in %s\n",
                 location.c_str());
    return EXIT_COUNTED_ERRORS;
}

} // namespace

int run_settings_command(const host_options &options)
{
    std::string location;
    if (!store_location(&location)) {
        std::fprintf(stderr,
                     "h33host: the settings store is unavailable: neither XDG_CONFIG_HOME "
                     "nor HOME is an absolute path, and the account has no home directory\n");
        return EXIT_COUNTED_ERRORS;
    }
    return options.settings_action == "reset" ? reset_settings(location) : show_settings(location);
}
