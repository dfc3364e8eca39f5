/* MOM store without Tcl: a map that keeps every value as the text a post
 * script would see, so both builds read back the same texts. */
#ifndef H33_WITH_TCL

#include <algorithm>
#include <map>

#include "mom_store.h"
#include "number_text.h"
#include "sim_control.h"
#include "sim_status.h"

namespace {

// Keeps the MOM variables in one ordered map, each of them either a scalar text or an array of
// element texts keyed by the decimal index. Setters turn numbers into text before storing them,
// and store_get_element parses the text again on each read. The first write fixes the kind of a
// variable until store_clear; a write of the other kind gets SIM_ERR_STORE and changes nothing.
struct map_value {
    bool is_array = false;
    std::string text;
    std::map<std::string, std::string> elements;
};

std::map<std::string, map_value> variables;

int set_scalar(const std::string &var, const std::string &text)
{
    auto found = variables.find(var);
    if (found != variables.end() && found->second.is_array)
        return SIM_ERR_STORE; /* a post cannot overwrite an array with a text */
    // Creates the variable when it is new; map_value starts with is_array false, so the new entry
    // is already a scalar.
    map_value &value = variables[var];
    value.text = text;
    return 0;
}

} // namespace

int store_get_text(const std::string &var, std::string *text, bool *exists)
{
    auto found = variables.find(var);
    *exists = found != variables.end() && !found->second.is_array;
    if (*exists)
        *text = found->second.text;
    return 0;
}

int store_set_text(const std::string &var, const std::string &text)
{
    return set_scalar(var, text);
}

int store_set_int(const std::string &var, int value)
{
    return set_scalar(var, std::to_string(value));
}

int store_set_double(const std::string &var, double value)
{
    return set_scalar(var, tcl_double_text(value));
}

int store_get_element(const std::string &var, int index, double *value)
{
    auto found = variables.find(var);
    if (found == variables.end() || !found->second.is_array)
        return SIM_ERR_NO_ELEMENT;
    auto element = found->second.elements.find(std::to_string(index));
    if (element == found->second.elements.end())
        return SIM_ERR_NO_ELEMENT;
    return parse_tcl_double(element->second, value) ? 0 : SIM_ERR_NOT_A_NUMBER;
}

int store_set_element(const std::string &var, int index, double value)
{
    auto found = variables.find(var);
    if (found != variables.end() && !found->second.is_array)
        return SIM_ERR_STORE; /* a scalar cannot take elements */
    map_value &array = variables[var];
    array.is_array = true;
    // Index 2 with value 30 is stored under key "2" as "30.0". Indices need not be contiguous, and
    // the same index again replaces the text.
    array.elements[std::to_string(index)] = tcl_double_text(value);
    return 0;
}

std::vector<store_entry> store_list(void)
{
    std::vector<store_entry> entries;
    for (const auto &variable : variables) { /* std::map: already by name */
        store_entry entry{variable.first, variable.second.is_array, variable.second.text, {}};
        for (const auto &element : variable.second.elements)
            entry.elements.push_back(element);
        // The inner map orders its keys as texts, which puts "10" before "2"; this sort restores
        // the numeric order that store_list promises.
        std::sort(entry.elements.begin(), entry.elements.end(),
                  [](const auto &a, const auto &b) { return store_index_less(a.first, b.first); });
        entries.push_back(entry);
    }
    return entries;
}

void store_clear(void)
{
    variables.clear();
}

void *sim_tcl_interp(void)
{
    return nullptr; /* no interpreter behind this store */
}

#endif
