/* Number texts shared by the MOM stores and the script dump. */
#include "number_text.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

/* Shortest "%.Ne" text that reads back as `value` exactly. */
std::string shortest_exponent_form(double value)
{
    char text[40];
    // Precision 16 means 17 significant digits, enough to bring any finite double back exactly.
    // Most short decimals stop early: 0.1 already matches at precision 0 as "1e-01".
    for (int precision = 0; precision <= 16; ++precision) {
        std::snprintf(text, sizeof text, "%.*e", precision, value);
        if (std::strtod(text, nullptr) == value)
            break;
    }
    return text;
}

bool whole_number(const std::string &text, long long *number)
{
    // Eighteen digits always fit a long long, so atoll cannot overflow. Longer indices, and those
    // with a sign, are ordered as texts.
    if (text.empty() || text.size() > 18)
        return false;
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    *number = std::atoll(text.c_str());
    return true;
}

} // namespace

std::string tcl_double_text(double value)
{
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value < 0 ? "-Inf" : "Inf";
    std::string form = shortest_exponent_form(value); /* [-]d[.ddd]e±XX */
    size_t e_at = form.find('e');
    int exponent = std::atoi(form.c_str() + e_at + 1);
    std::string sign = form[0] == '-' ? "-" : "";
    std::string digits;
    for (size_t i = sign.size(); i < e_at; ++i)
        if (form[i] != '.')
            digits += form[i];
    if (exponent < -4 || exponent > 16) { /* Tcl switches to 1e+17, 1e-5 */
        std::string mantissa = digits.substr(0, 1);
        if (digits.size() > 1)
            mantissa += "." + digits.substr(1);
        return sign + mantissa + "e" + (exponent < 0 ? "-" : "+") +
               std::to_string(std::abs(exponent));
    }
    // For 0.00015 the form is "1.5e-04": three zeros after the point, then the digits "15".
    if (exponent < 0)
        return sign + "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
    // Digits before the point. 12.5 has digits "125" and exponent 1, so two go in front; 300 has
    // only "3" and is padded to "300.0", the ".0" keeping it a floating-point number in Tcl.
    size_t whole = static_cast<size_t>(exponent) + 1;
    if (digits.size() <= whole)
        return sign + digits + std::string(whole - digits.size(), '0') + ".0";
    return sign + digits.substr(0, whole) + "." + digits.substr(whole);
}

bool parse_tcl_double(const std::string &text, double *value)
{
    const char *start = text.c_str();
    while (std::isspace(static_cast<unsigned char>(*start)))
        ++start;
    if (*start == '\0')
        return false;
    char *end = nullptr;
    double number = std::strtod(start, &end);
    if (end == start)
        return false;
    // Only blanks may follow the number: "12 " passes, "12abc" fails and leaves *value untouched.
    while (std::isspace(static_cast<unsigned char>(*end)))
        ++end;
    if (*end != '\0')
        return false;
    *value = number;
    return true;
}

bool store_index_less(const std::string &a, const std::string &b)
{
    long long number_a = 0, number_b = 0;
    bool whole_a = whole_number(a, &number_a), whole_b = whole_number(b, &number_b);
    if (whole_a && whole_b)
        return number_a < number_b;
    // Exactly one is a whole number here, and it goes first: "10" comes before "-1".
    if (whole_a != whole_b)
        return whole_a;
    return a < b;
}
