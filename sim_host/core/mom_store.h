/* The MOM variable store behind libufun's MOM operations.  Two builds
 * share this interface: one on a Tcl interpreter (the post's own variables)
 * and one on a plain map for hosts without Tcl.  Names passed here are the
 * post's names, "mom_" already prefixed.  Results are host statuses. */
#ifndef H33_SIM_MOM_STORE_H
#define H33_SIM_MOM_STORE_H

#include <string>
#include <vector>

/* One variable as the script dump lists it. */
struct store_entry {
    std::string name;
    bool is_array;
    std::string text;                                          /* scalar */
    std::vector<std::pair<std::string, std::string>> elements; /* array */
};

/* *exists false (and *text untouched) when the scalar does not exist. */
int store_get_text(const std::string &var, std::string *text, bool *exists);
int store_set_text(const std::string &var, const std::string &text);
int store_set_int(const std::string &var, int value);
int store_set_double(const std::string &var, double value);
/* SIM_ERR_NO_ELEMENT or SIM_ERR_NOT_A_NUMBER when the element is unusable. */
int store_get_element(const std::string &var, int index, double *value);
int store_set_element(const std::string &var, int index, double value);
/* Every mom_* variable, sorted by name; array elements sorted by index
 * (whole-number indices in numeric order first). */
std::vector<store_entry> store_list(void);
/* Forgets every mom_* variable. */
void store_clear(void);

#endif
