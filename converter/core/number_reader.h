/* The converter's number reader: the numbers of word values and MOM texts
 * read as sscanf reads them ("%f" and "%d"), with one fast path for the
 * plain decimals that make up almost every program, inline here for the
 * block scan, and the general reading behind it (number_reader.cpp). */
#ifndef H33_NUMBER_READER_H
#define H33_NUMBER_READER_H

#include <cstdint>

#if defined(__GNUC__)
#define ALWAYS_INLINE inline __attribute__((always_inline))
#else
#define ALWAYS_INLINE inline
#endif

/* Digits of at most seven places make a mantissa below 2^24 and at most
 * seven decimals: the number is one division of two exact floats, which
 * IEEE arithmetic rounds correctly, as strtof does. */
constexpr int exact_float_digits = 7;
/* Nine digits never reach the saturation of a 32-bit integer. */
constexpr int exact_integer_digits = 9;
/* Powers of ten that a float holds exactly (5^10 < 2^24). */
inline constexpr float exact_float_tens[exact_float_digits + 1] = {1e0f, 1e1f, 1e2f, 1e3f,
                                                                   1e4f, 1e5f, 1e6f, 1e7f};

/* The decimal digits, one table load per character (the loops of the
 * block scan test every character of a line this way). */
struct decimal_digit_table {
    bool of[256];
};
constexpr decimal_digit_table make_decimal_digits()
{
    decimal_digit_table t{};
    for (int c = '0'; c <= '9'; c++)
        t.of[c] = true;
    return t;
}
inline constexpr decimal_digit_table decimal_digits = make_decimal_digits();

inline bool is_decimal_digit(char c)
{
    return decimal_digits.of[(unsigned char)c];
}

/* The fast path: a plain decimal at p (an optional sign right before the
 * first digit, digits, for a float an optional point and digits) of at
 * most exact_float_digits digits as a float, at most exact_integer_digits
 * as an integer, into *number or *integer.  Returns the end of the number,
 * or NULL when the text needs the general reading (blanks first, no digit
 * after the sign, more digits); a number it takes reads as sscanf reads
 * it, unless a letter follows it (sscanf "%f" may go on: "1e5", "0x1"). */
ALWAYS_INLINE const char *read_plain_number(const char *p, bool as_float, float *number,
                                            int32_t *integer)
{
    const char *q = p;
    bool negative = false;
    if ((*q == '-' || *q == '+') && is_decimal_digit(q[1]))
        negative = *q++ == '-';
    if (!is_decimal_digit(*q))
        return nullptr;
    const char *first_digit = q;
    uint32_t mantissa = 0;
    do
        mantissa = mantissa * 10u + (uint32_t)(*q++ - '0');
    while (is_decimal_digit(*q));
    int digits = (int)(q - first_digit);
    if (!as_float) {
        if (digits > exact_integer_digits)
            return nullptr;
        *integer = negative ? -(int32_t)mantissa : (int32_t)mantissa;
        return q;
    }
    int decimals = 0;
    if (*q == '.') {
        const char *fraction = ++q;
        while (is_decimal_digit(*q))
            mantissa = mantissa * 10u + (uint32_t)(*q++ - '0');
        decimals = (int)(q - fraction);
    }
    if (digits + decimals > exact_float_digits)
        return nullptr;
    float f = (float)mantissa;
    if (decimals > 0)
        f = f / exact_float_tens[decimals];
    *number = negative ? -f : f;
    return q;
}

/* The number at the start of `text` as sscanf "%f" reads it (leading
 * white space, a sign, decimals, exponents, hex, inf and nan), 0 when it
 * reads nothing. */
float value_to_float(const char *text);
/* The leading decimal integer of a text as sscanf "%d" reads it (leading
 * white space, one optional sign), 0 without a digit, saturated to 32
 * bits. */
int32_t leading_integer(const char *text);

#endif
