/* Host session of libufun: initialisation, application module, release,
 * host environment, memory, and sim_reset. */
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "mom_store.h"
#include "output.h"
#include "sim_control.h"
#include "sim_status.h"
#include "uf_core.h"

namespace {

// One struct holds these settings so that sim_reset restores them all with a single assignment; a
// field added here needs its default beside it.
struct session_state {
    int init_depth = 0;   /* UF_initialize calls not yet terminated */
    int init_failure = 0; /* status every UF_initialize returns, 0 = none */
    int module_id = UF_APP_CAM;
    std::map<std::string, std::string> environment;
    // Backs the pointer UF_translate_variable hands out, so that text lasts only until the next
    // lookup that finds a value, or sim_reset.
    std::string translated; /* UF_translate_variable's host-owned answer */
};

session_state session;
// Kept outside session_state because registrations must survive the assignment in sim_reset.
std::vector<void (*)(void)> reset_hooks;

} // namespace

int UF_initialize(void)
{
    // Tested before the count rises, so a refused call leaves nothing to terminate. The status
    // stays in force until sim_fail_initialize(0) or sim_reset.
    if (session.init_failure != 0)
        return session.init_failure;
    ++session.init_depth;
    return 0;
}

int UF_terminate(void)
{
    // Keeps the depth from going below zero: after two successful initialisations, two
    // terminations return 0 and a third returns 9002.
    if (session.init_depth == 0)
        return SIM_ERR_NOT_INITIALIZED;
    --session.init_depth;
    return 0;
}

void sim_fail_initialize(int status)
{
    session.init_failure = status;
}

int UF_ask_application_module(int *module_id)
{
    if (!module_id)
        return SIM_ERR_NULL_ARGUMENT;
    *module_id = session.module_id;
    return 0;
}

void sim_set_module(int module_id)
{
    session.module_id = module_id;
}

void UF_free(void *data)
{
    // Releases with free, so any buffer handed to a caller for UF_free must come from malloc, as
    // in UF_get_release.
    std::free(data);
}

int UF_get_release(char **release)
{
    static const char text[] = "H33 simulated host 1.0";
    if (!release)
        return SIM_ERR_NULL_ARGUMENT;
    *release = static_cast<char *>(std::malloc(sizeof text));
    if (!*release)
        return SIM_ERR_NO_MEMORY;
    // sizeof text counts the terminating NUL, so the copy is a complete string.
    std::memcpy(*release, text, sizeof text);
    return 0;
}

int sim_set_env(const char *name, const char *value)
{
    if (!name || !value)
        return SIM_ERR_NULL_ARGUMENT;
    if (name[0] == '\0')
        return SIM_ERR_BAD_NAME;
    session.environment[name] = value;
    return 0;
}

int UF_translate_variable(const char *name, char **value)
{
    if (!name || !value)
        return SIM_ERR_NULL_ARGUMENT;
    *value = nullptr;
    // A name set through sim_set_env hides the process variable even when its value is empty.
    auto found = session.environment.find(name);
    if (found != session.environment.end()) {
        session.translated = found->second;
    } else {
        const char *process_value = std::getenv(name);
        if (!process_value)
            return 0; /* undefined: no text, not a failure */
        session.translated = process_value;
    }
    *value = &session.translated[0];
    return 0;
}

void sim_register_reset_hook(void (*hook)(void))
{
    if (!hook)
        return;
    // A hook already in the list is skipped, so sim_reset runs it once however often it is
    // registered.
    for (auto registered : reset_hooks)
        if (registered == hook)
            return;
    reset_hooks.push_back(hook);
}

void sim_reset(void)
{
    // Hooks run last, once the session, store and output are already back to their initial state.
    session = session_state();
    store_clear();
    output_reset();
    for (auto hook : reset_hooks)
        hook();
}
