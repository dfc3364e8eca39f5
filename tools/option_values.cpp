/* Reading and checking the values of h33host's options. */
#include "option_values.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

bool parse_double(const std::string &text, double *value)
{
    // strtod skips leading blanks on its own, so they are refused here; an empty text would leave
    // end on the terminator and pass as 0.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0])))
        return false;
    char *end = nullptr;
    // strtod sets errno on overflow but does not clear it on success, so a value left by an
    // earlier call would reject a good number.
    errno = 0;
    *value = std::strtod(text.c_str(), &end);
    // The end test refuses trailing characters, as in "1.5x"; *value has already been overwritten
    // by then, even when the result is false.
    return errno == 0 && *end == '\0';
}

bool parse_int(const std::string &text, int *value)
{
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0])))
        return false;
    char *end = nullptr;
    errno = 0;
    long number = std::strtol(text.c_str(), &end, 10);
    // Where long is wider than int, 3000000000 passes strtol and is stopped by the range test;
    // where both have the same width, errno reports it. *value is untouched on failure.
    if (errno != 0 || *end != '\0' || number < INT_MIN || number > INT_MAX)
        return false;
    *value = static_cast<int>(number);
    return true;
}

bool parse_list(const std::string &text, std::vector<double> *values)
{
    values->clear();
    size_t start = 0;
    while (true) {
        size_t comma = text.find(',', start);
        double value = 0;
        // For "10,20" the first piece is substr(0, 2) and start moves to 3. An empty piece, as in
        // "1,,2" or after a last comma, fails in parse_double; the numbers read before it stay in
        // *values.
        if (!parse_double(
                text.substr(start, comma == std::string::npos ? std::string::npos : comma - start),
                &value))
            return false;
        values->push_back(value);
        if (comma == std::string::npos)
            return true;
        start = comma + 1;
    }
}

bool parse_switch(const std::string &text, std::string *value)
{
    std::string upper;
    for (char c : text)
        upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper != "ON" && upper != "OFF")
        return false;
    *value = upper;
    return true;
}

bool split_assignment(const std::string &text, std::string *name, std::string *value)
{
    // The first '=' splits, so "A=B=C" gives the name A and the value B=C, and "A=" gives an empty
    // value.
    size_t equals = text.find('=');
    if (equals == std::string::npos || equals == 0)
        return false;
    *name = text.substr(0, equals);
    *value = text.substr(equals + 1);
    return true;
}

bool parse_plain_decimal(const std::string &text, double *value)
{
    size_t at = 0;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        ++at;
    size_t digits = 0, points = 0;
    for (; at < text.size(); ++at) {
        if (std::isdigit(static_cast<unsigned char>(text[at])))
            ++digits;
        else if (text[at] == '.')
            ++points;
        else
            return false;
    }
    // "-.5" passes with one digit and one point; "+." fails for want of a digit and "1.2.3" for
    // its second point.
    if (digits == 0 || points > 1)
        return false;
    /* Only digits, a point and a sign are left: strtod reads them whole,
     * in the C locale h33host runs in. */
    return parse_double(text, value);
}

bool in_range(double value, const value_range &range)
{
    // Each comparison with a NaN is false, which is what keeps it out of both kinds of range.
    bool above_low = range.low_included ? range.low <= value : range.low < value;
    return above_low && value <= range.high;
}

std::string range_text(const value_range &range)
{
    char text[96];
    if (range.low_included)
        std::snprintf(text, sizeof text, "from %g to %g", range.low, range.high);
    else
        std::snprintf(text, sizeof text, "above %g, up to %g", range.low, range.high);
    return text;
}
