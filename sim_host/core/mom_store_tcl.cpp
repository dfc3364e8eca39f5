/* MOM store on a Tcl interpreter: MOM variable "NAME" is the global
 * mom_NAME of the post script that runs in the same interpreter, and
 * numbers are stored as Tcl numbers so that `expr` uses them directly. */
#ifdef H33_WITH_TCL

#include <algorithm>

#include <tcl.h>

#include "mom_store.h"
#include "number_text.h"
#include "sim_control.h"
#include "sim_status.h"

namespace {

// Holds the MOM variables as globals of a single Tcl interpreter, which store_interp creates on
// first use and later calls share. Writes of scalars and elements meet in set_object, reads ask
// Tcl for the variable directly, and store_list and store_clear find the names by running Tcl
// commands through eval_words. Where a call may leave an error message or a result in the
// interpreter, it is reset before returning.
Tcl_Interp *interp;

// Sets `interp` as a side effect, which is why functions that have called this may then use
// `interp` directly. Tcl_FindExecutable has to run before the first interpreter is created.
Tcl_Interp *store_interp(void)
{
    if (!interp) {
        Tcl_FindExecutable(nullptr);
        interp = Tcl_CreateInterp();
        /* Without its library the interpreter still runs plain scripts. */
        if (Tcl_Init(interp) != TCL_OK)
            Tcl_ResetResult(interp);
    }
    return interp;
}

// A null index addresses the scalar, otherwise the array element. Tcl refuses a scalar write to an
// array and an element write to a scalar, and both come back as SIM_ERR_STORE.
int set_object(const std::string &var, const char *index, Tcl_Obj *value)
{
    // A new object starts with no references. Holding one keeps it alive during the call; dropping
    // it afterwards frees a refused value and leaves a stored one to the variable.
    Tcl_IncrRefCount(value);
    Tcl_Obj *stored = Tcl_SetVar2Ex(store_interp(), var.c_str(), index, value, TCL_GLOBAL_ONLY);
    Tcl_DecrRefCount(value);
    if (!stored) {
        Tcl_ResetResult(interp);
        return SIM_ERR_STORE;
    }
    return 0;
}

/* The result of a command built from words, as a list of texts. */
std::vector<std::string> eval_words(std::initializer_list<const char *> words)
{
    // Each word becomes its own object and is not parsed as script, so spaces, brackets or dollar
    // signs in a variable name reach the command unchanged.
    std::vector<Tcl_Obj *> objects;
    for (const char *word : words) {
        objects.push_back(Tcl_NewStringObj(word, -1));
        Tcl_IncrRefCount(objects.back());
    }
    std::vector<std::string> result;
    Tcl_Interp *in = store_interp();
    if (Tcl_EvalObjv(in, static_cast<int>(objects.size()), objects.data(), TCL_EVAL_GLOBAL) ==
        TCL_OK) {
        int count = 0;
        Tcl_Obj **items = nullptr;
        if (Tcl_ListObjGetElements(in, Tcl_GetObjResult(in), &count, &items) == TCL_OK)
            for (int i = 0; i < count; ++i)
                result.push_back(Tcl_GetString(items[i]));
    }
    // Must follow the copying above: the items belong to the result list, which this reset lets
    // go. A failed command ends here too, with an empty vector.
    Tcl_ResetResult(in);
    for (Tcl_Obj *object : objects)
        Tcl_DecrRefCount(object);
    return result;
}

} // namespace

void *sim_tcl_interp(void)
{
    return store_interp();
}

int store_get_text(const std::string &var, std::string *text, bool *exists)
{
    /* An array or a missing variable has no text: both read as "no value". */
    Tcl_Obj *value = Tcl_GetVar2Ex(store_interp(), var.c_str(), nullptr, TCL_GLOBAL_ONLY);
    *exists = value != nullptr;
    if (value) {
        int length = 0;
        const char *bytes = Tcl_GetStringFromObj(value, &length);
        text->assign(bytes, static_cast<size_t>(length));
    }
    return 0;
}

int store_set_text(const std::string &var, const std::string &text)
{
    return set_object(var, nullptr, Tcl_NewStringObj(text.data(), static_cast<int>(text.size())));
}

int store_set_int(const std::string &var, int value)
{
    return set_object(var, nullptr, Tcl_NewIntObj(value));
}

int store_set_double(const std::string &var, double value)
{
    return set_object(var, nullptr, Tcl_NewDoubleObj(value));
}

int store_get_element(const std::string &var, int index, double *value)
{
    std::string key = std::to_string(index);
    Tcl_Obj *element = Tcl_GetVar2Ex(store_interp(), var.c_str(), key.c_str(), TCL_GLOBAL_ONLY);
    if (!element)
        return SIM_ERR_NO_ELEMENT;
    // A post may have put any text into the element, so the conversion can fail; it then leaves a
    // message in the interpreter, cleared below.
    if (Tcl_GetDoubleFromObj(interp, element, value) != TCL_OK) {
        Tcl_ResetResult(interp);
        return SIM_ERR_NOT_A_NUMBER;
    }
    return 0;
}

int store_set_element(const std::string &var, int index, double value)
{
    std::string key = std::to_string(index);
    return set_object(var, key.c_str(), Tcl_NewDoubleObj(value));
}

std::vector<store_entry> store_list(void)
{
    std::vector<store_entry> entries;
    std::vector<std::string> names = eval_words({"info", "globals", "mom_*"});
    // `info globals` promises no order, while store_list has to return the names sorted.
    std::sort(names.begin(), names.end());
    for (const std::string &name : names) {
        store_entry entry{name, false, "", {}};
        // Reading an array without an index gives null, which sends arrays, and names without a
        // value, to the else branch.
        if (Tcl_GetVar2Ex(store_interp(), name.c_str(), nullptr, TCL_GLOBAL_ONLY)) {
            bool exists = false;
            store_get_text(name, &entry.text, &exists);
        } else {
            std::string global = "::" + name;
            // `array names` is empty both for an empty array and for a name that is no array. Only
            // `array exists` tells them apart, so an empty array is still listed, without
            // elements.
            std::vector<std::string> indices = eval_words({"array", "names", global.c_str()});
            if (indices.empty() &&
                eval_words({"array", "exists", global.c_str()}) != std::vector<std::string>{"1"})
                continue; /* declared by `global` but never set */
            entry.is_array = true;
            std::sort(indices.begin(), indices.end(), store_index_less);
            for (const std::string &index : indices) {
                Tcl_Obj *element =
                    Tcl_GetVar2Ex(interp, name.c_str(), index.c_str(), TCL_GLOBAL_ONLY);
                if (element)
                    entry.elements.emplace_back(index, Tcl_GetString(element));
            }
        }
        entries.push_back(entry);
    }
    Tcl_ResetResult(interp);
    return entries;
}

void store_clear(void)
{
    // Without an interpreter there is nothing to forget, and none is created just for clearing.
    if (!interp)
        return;
    // eval_words returns copies of the names, so unsetting variables does not disturb the loop.
    // The null index removes a whole array at once.
    for (const std::string &name : eval_words({"info", "globals", "mom_*"}))
        Tcl_UnsetVar2(interp, name.c_str(), nullptr, TCL_GLOBAL_ONLY);
    Tcl_ResetResult(interp);
}

#endif
