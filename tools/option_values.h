/* Reading and checking the values of h33host's options. */
#ifndef H33_OPTION_VALUES_H
#define H33_OPTION_VALUES_H

#include <string>
#include <vector>

/* The range a convert option accepts: low < v (or low <= v when
 * low_included) and v <= high, the range of the interactive parameter
 * menu's item for the same value. */
struct value_range {
    double low;
    bool low_included;
    double high;
};

/* A number as strtod reads it, the whole text (no leading blank); false
 * otherwise.  Why: --set-array and --menu take any double a post may set. */
bool parse_double(const std::string &text, double *value);

/* A decimal whole number that fits an int; false otherwise. */
bool parse_int(const std::string &text, int *value);

/* V,V,... of parse_double numbers, at least one. */
bool parse_list(const std::string &text, std::vector<double> *values);

/* ON or OFF in any case, stored upper case. */
bool parse_switch(const std::string &text, std::string *value);

/* NAME=VALUE with a non-empty NAME. */
bool split_assignment(const std::string &text, std::string *name, std::string *value);

/* A plain decimal number: an optional sign, digits with at most one point
 * (at least one digit), nothing else (no exponent, no hexadecimal, no
 * inf or nan).  Why: a convert option is a setting a user types, and
 * every other spelling of a number is more likely a mistake. */
bool parse_plain_decimal(const std::string &text, double *value);

/* True when value lies in `range` (a NaN never does). */
bool in_range(double value, const value_range &range);

/* The range as a user reads it: "from 20 to 2400", "above 1, up to 1200". */
std::string range_text(const value_range &range);

#endif
