/* The general reading behind the number reader's fast path: leading white
 * space is skipped here, the fast path takes what it can, and the rest goes
 * to sscanf ("%f") or to a saturating digit loop ("%d", where sscanf's
 * result on overflow is undefined). */
#include "number_reader.h"

#include <cstdio>

/* White space as scanf skips it before a number. */
static const char *skip_space(const char *p)
{
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        p++;
    return p;
}

static bool is_letter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

float value_to_float(const char *text)
{
    float number;
    int32_t unused;
    const char *end = read_plain_number(skip_space(text), true, &number, &unused);
    if (end != nullptr && !is_letter(*end))
        return number;
    float f = 0.0f;
    if (std::sscanf(text, "%f", &f) != 1)
        return 0.0f;
    return f;
}

int32_t leading_integer(const char *text)
{
    const char *p = skip_space(text);
    float unused;
    int32_t integer;
    if (read_plain_number(p, false, &unused, &integer) != nullptr)
        return integer;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    /* The magnitude saturates just above the int32 range: further digits
     * change nothing. */
    int64_t magnitude = 0;
    constexpr int64_t saturated = (int64_t)INT32_MAX + 1;
    for (; is_decimal_digit(*p); p++) {
        magnitude = magnitude * 10 + (*p - '0');
        if (magnitude > saturated)
            magnitude = saturated;
    }
    if (negative)
        return (int32_t)(-magnitude < INT32_MIN ? INT32_MIN : -magnitude);
    return (int32_t)(magnitude > INT32_MAX ? INT32_MAX : magnitude);
}
