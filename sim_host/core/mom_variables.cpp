/* The MOM operations of libufun: the session a plug-in obtains from its
 * ufusr parameter, and the variable reads and writes on the store. */
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "mom_store.h"
#include "sim_control.h"
#include "sim_status.h"
#include "uf_core.h"

/* The one MOM session of this host; plug-ins see only its address. */
struct uf_mom_session {
    int unused;
};

namespace {

uf_mom_session the_session;
char session_param[] = "h33host-mom-session";

// Compares the characters, not the address, so a copy of the parameter text is accepted as well.
bool param_names_session(const char *param)
{
    return param && std::strcmp(param, session_param) == 0;
}

/* Status of the common checks; *var receives the post's variable name. */
int check_variable(UF_MOM_id_t mom, const char *name, std::string *var)
{
    // Only the address is compared and `mom` is never dereferenced. The null test on the name has
    // to precede the look at its first character.
    if (mom != &the_session)
        return SIM_ERR_BAD_PARAM;
    if (!name)
        return SIM_ERR_NULL_ARGUMENT;
    if (name[0] == '\0')
        return SIM_ERR_BAD_NAME;
    *var = std::string("mom_") + name;
    return 0;
}

// The copy comes from malloc and so has to be released with free; the extra byte holds the
// terminator. Returns null when memory runs out.
char *malloc_copy(const std::string &text)
{
    char *copy = static_cast<char *>(std::malloc(text.size() + 1));
    if (copy) {
        std::memcpy(copy, text.data(), text.size());
        copy[text.size()] = '\0';
    }
    return copy;
}

// Stores element by element, so a failure leaves the earlier ones written. A count of 0 succeeds
// without creating the variable, and elements at or above `count` from an earlier, longer array
// keep their values.
int set_array(const std::string &var, int count, const double *values)
{
    if (count < 0)
        return SIM_ERR_BAD_COUNT;
    if (count > 0 && !values)
        return SIM_ERR_NULL_ARGUMENT;
    for (int i = 0; i < count; ++i) {
        int status = store_set_element(var, i, values[i]);
        if (status != 0)
            return status;
    }
    return 0;
}

} // namespace

char *sim_mom_param(void)
{
    return session_param;
}

int UF_MOM_ask_interp_from_param(char *param, void **interp)
{
    if (!interp)
        return SIM_ERR_NULL_ARGUMENT;
    if (!param_names_session(param))
        return SIM_ERR_BAD_PARAM;
    // On the store without Tcl this is null, and the session's address stands in so that the
    // caller still receives a non-null pointer.
    void *tcl = sim_tcl_interp();
    *interp = tcl ? tcl : &the_session;
    return 0;
}

int UF_MOM_ask_mom(char *param, UF_MOM_id_t *mom)
{
    if (!mom)
        return SIM_ERR_NULL_ARGUMENT;
    if (!param_names_session(param))
        return SIM_ERR_BAD_PARAM;
    *mom = &the_session;
    return 0;
}

// A variable that is missing or is an array gives status 0 with *value null, so callers must test
// the pointer as well as the status.
int UF_MOM_ask_string(UF_MOM_id_t mom, const char *name, char **value)
{
    if (!value)
        return SIM_ERR_NULL_ARGUMENT;
    *value = nullptr;
    std::string var, text;
    int status = check_variable(mom, name, &var);
    if (status != 0)
        return status;
    bool exists = false;
    status = store_get_text(var, &text, &exists);
    if (status != 0 || !exists)
        return status;
    *value = malloc_copy(text);
    return *value ? 0 : SIM_ERR_NO_MEMORY;
}

// Reads elements 0 to count - 1, and each must exist and be a number. A count of 0 succeeds
// without looking the variable up, even with `values` null.
int UF_MOM_ask_double_array(UF_MOM_id_t mom, const char *name, int count, double *values)
{
    std::string var;
    int status = check_variable(mom, name, &var);
    if (status != 0)
        return status;
    if (count < 0)
        return SIM_ERR_BAD_COUNT;
    if (count > 0 && !values)
        return SIM_ERR_NULL_ARGUMENT;
    // Collects the numbers here first: if element 2 of 3 is missing, the two already read never
    // reach the caller.
    std::vector<double> read(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        status = store_get_element(var, i, &read[static_cast<size_t>(i)]);
        if (status != 0)
            return status; /* the caller's values stay as they were */
    }
    std::copy(read.begin(), read.end(), values);
    return 0;
}

int UF_MOM_set_string(UF_MOM_id_t mom, const char *name, const char *value)
{
    std::string var;
    int status = check_variable(mom, name, &var);
    if (status != 0)
        return status;
    if (!value)
        return SIM_ERR_NULL_ARGUMENT;
    return store_set_text(var, value);
}

int UF_MOM_set_int(UF_MOM_id_t mom, const char *name, int value)
{
    std::string var;
    int status = check_variable(mom, name, &var);
    return status != 0 ? status : store_set_int(var, value);
}

int UF_MOM_set_double(UF_MOM_id_t mom, const char *name, double value)
{
    std::string var;
    int status = check_variable(mom, name, &var);
    return status != 0 ? status : store_set_double(var, value);
}

int UF_MOM_set_double_array(UF_MOM_id_t mom, const char *name, int count, const double *values)
{
    std::string var;
    int status = check_variable(mom, name, &var);
    return status != 0 ? status : set_array(var, count, values);
}

// For the host's side, which holds no session handle: passing the_session lets check_variable
// serve here too. It also adds the prefix, so the name "x" sets mom_x.
int sim_mom_set_text(const char *name, const char *value)
{
    std::string var;
    int status = check_variable(&the_session, name, &var);
    if (status != 0)
        return status;
    if (!value)
        return SIM_ERR_NULL_ARGUMENT;
    return store_set_text(var, value);
}

// Takes the name without its prefix, like sim_mom_set_text, and follows set_array's rules on
// count, null values and partial writes.
int sim_mom_set_array(const char *name, int count, const double *values)
{
    std::string var;
    int status = check_variable(&the_session, name, &var);
    return status != 0 ? status : set_array(var, count, values);
}
