/* Putting h33host's options into the simulated host before the run. */
#include <cerrno>
#include <cstring>
#include <string>

#include "commands.h"
#include "mom_trace.h"
#include "plugin_loader.h"
#include "sim_control.h"

namespace {

/* The listing's tail kept in memory: far more than its closing lines. */
const size_t listing_tail_bytes = 64 * 1024;

bool check(int status, const std::string &what, std::string *error)
{
    if (status != 0)
        *error = what + " (host status " + std::to_string(status) + ")";
    return status == 0;
}

/* An output file opened by the host, or *error with the system's reason. */
bool open_output(int (*open)(const char *path), const char *option, const std::string &path,
                 std::string *error)
{
    errno = 0;
    if (open(path.c_str()) == 0)
        return true;
    *error = std::string("cannot write ") + option + " " + path + ": " +
             (errno != 0 ? std::strerror(errno) : "refused by the host");
    return false;
}

bool set_up_answers(const host_options &options, std::string *error)
{
    if (options.has_filebox &&
        !check(sim_set_filebox_answer(options.filebox.c_str()), "--filebox refused", error))
        return false;
    if (options.filebox_cancel)
        sim_set_filebox_cancel();
    if (options.has_menu)
        sim_set_menu_answer(static_cast<int>(options.menu.size()), options.menu.data());
    if (options.menu_cancel)
        sim_set_menu_cancel();
    /* Each --dialog answers one dialog, in order; the last also every
     * dialog after it. */
    for (const std::string &dialog : options.dialogs) {
        if (!check(sim_add_dialog_actions(dialog.c_str()), "--dialog refused", error))
            return false;
        if (sim_check_dialog_actions(dialog.c_str()) != 0) {
            *error = std::string("--dialog ") + sim_dialog_actions_problem();
            return false;
        }
    }
    return true;
}

} // namespace

bool set_up_host(const host_options &options, std::string *error)
{
    sim_set_raw(options.raw ? 1 : 0);
    sim_set_verbose(options.verbose ? 1 : 0);
    /* h33host reads back only the listing's last lines (the error total):
     * the rest is printed and copied as written, never held. */
    sim_keep_listing_tail(listing_tail_bytes);
    if (!options.transcript.empty() &&
        !open_output(sim_set_transcript_file, "--transcript", options.transcript, error))
        return false;
    if (!options.listing.empty() &&
        !open_output(sim_set_listing_file, "--listing", options.listing, error))
        return false;
    if (!options.mom_trace.empty() && !start_mom_trace(options.mom_trace, error))
        return false;
    if (!set_host_locale(options.host_locale, error))
        return false;
    if (options.has_module)
        sim_set_module(options.module);
    for (const auto &variable : options.environment)
        if (!check(sim_set_env(variable.first.c_str(), variable.second.c_str()),
                   "--env " + variable.first + " refused", error))
            return false;
    for (const auto &text : options.texts)
        if (!check(sim_mom_set_text(text.first.c_str(), text.second.c_str()),
                   "--set " + text.first + " refused", error))
            return false;
    for (const auto &array : options.arrays)
        if (!check(sim_mom_set_array(array.first.c_str(), static_cast<int>(array.second.size()),
                                     array.second.data()),
                   "--set-array " + array.first + " refused", error))
            return false;
    return set_up_answers(options, error);
}
