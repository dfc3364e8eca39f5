/* Numbers as a Tcl 8.6 post script writes and reads them. */
#ifndef H33_SIM_NUMBER_TEXT_H
#define H33_SIM_NUMBER_TEXT_H

#include <string>

/* The shortest text that reads back as the same double, in Tcl's form:
 * "30.0", "0.1", "1e+17", "1.5e-7", "Inf", "-Inf", "NaN". */
std::string tcl_double_text(double value);

/* True when the whole text (blanks around it allowed) is a number. */
bool parse_tcl_double(const std::string &text, double *value);

/* Order of array indices: whole numbers numerically, then other texts. */
bool store_index_less(const std::string &a, const std::string &b);

#endif
