/* The single-pass scan of a block's words (read_block_values), defined
 * here so that the loops that read every line of a program, the time
 * estimate above all, have it inline: a call per line and the saving of its
 * registers cost as much as the reading of a short line's numbers.  Only
 * the converter's own files include this header. */
#ifndef H33_BLOCK_SCAN_H
#define H33_BLOCK_SCAN_H

#include <cstdint>

#include "valtor.h"

#if defined(__GNUC__)
#define ALWAYS_INLINE inline __attribute__((always_inline))
#else
#define ALWAYS_INLINE inline
#endif

/* Character classes of the block scan, one table load per character:
 * letter_class and end_class (the terminator) stop the letter scan,
 * value_class marks the characters of a word value and digit_class the
 * digits among them; line_end_class, the line feed, stops the scan of a
 * line read in place (read_line_values). */
constexpr unsigned char letter_class = 1, end_class = 2, value_class = 4, digit_class = 8,
                        line_end_class = 16;
struct char_class_table {
    unsigned char of[256];
};
constexpr char_class_table make_char_classes()
{
    char_class_table t{};
    for (int c = 'A'; c <= 'Z'; c++)
        t.of[c] = letter_class;
    t.of[0] = end_class;
    for (int c = '0'; c <= '9'; c++)
        t.of[c] = value_class | digit_class;
    t.of[(unsigned char)' '] = value_class;
    t.of[(unsigned char)'+'] = value_class;
    t.of[(unsigned char)'-'] = value_class;
    t.of[(unsigned char)'.'] = value_class;
    t.of[(unsigned char)'\n'] = line_end_class;
    return t;
}
inline constexpr char_class_table char_classes = make_char_classes();

inline unsigned class_of(const char *c)
{
    return char_classes.of[(unsigned char)*c];
}

/* Characters of a word value: digits, blank, '+', '-', '.'. */
inline bool is_value_char(char c)
{
    return (class_of(&c) & value_class) != 0;
}

inline bool is_digit(char c)
{
    return (class_of(&c) & digit_class) != 0;
}

/* Powers of ten that a float holds exactly (5^10 < 2^24). */
inline constexpr float exact_float_tens[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                             1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
constexpr uint32_t exact_float_integer = 1u << 24;

/* The slow paths of the scan (block_words.cpp): value_to_float and
 * leading_integer of the value at p, the characters after the letter, read
 * as far as get_word would copy it (at most copied_max characters).
 * *consumed is the number of characters the scan may skip, 0 when it is to
 * look at them again. */
constexpr int copied_max = word_value_size - 1;
float value_float_at(const char *p, int *consumed);
int32_t value_integer_at(const char *p, int *consumed);

/* Digits of at most seven places make a mantissa below 2^24 and at most
 * seven decimals: the number is one exact division of two floats. */
constexpr int exact_float_digits = 7;
/* Nine digits never reach the saturation of a 32-bit integer. */
constexpr int exact_integer_digits = 9;
static_assert(1 + exact_integer_digits <= copied_max && 2 + exact_float_digits <= copied_max,
              "a plainly read number fits get_word's copy");

/* The common value, digits with an optional sign and fraction, read at p,
 * the first character after the letter.  Returns the end of the number, or
 * NULL when the value needs the general reading (blanks first, or more
 * digits).  A number taken here (a sign, digits, a point) lies wholly
 * within get_word's copy of the value. */
ALWAYS_INLINE const char *read_plain_number(const char *p, bool as_float, float *number,
                                            int32_t *integer)
{
    const char *q = p;
    bool negative = false;
    if ((*q == '-' || *q == '+') && (class_of(q + 1) & digit_class))
        negative = *q++ == '-';
    if (!(class_of(q) & digit_class))
        return nullptr;
    const char *first_digit = q;
    uint32_t mantissa = 0;
    do
        mantissa = mantissa * 10u + (uint32_t)(*q++ - '0');
    while (class_of(q) & digit_class);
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
        while (class_of(q) & digit_class)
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

/* The scan of read_block_values, ending at the terminator or at a character
 * of `stop_classes`; returns where it ended (NULL for a NULL block). */
template <unsigned stop_classes>
ALWAYS_INLINE const char *scan_block_values(const char *block, uint32_t float_letters,
                                            uint32_t integer_letters, block_values *values)
{
    values->block = block;
    values->occurs = 0;
    values->has_value = 0;
    if (block == nullptr)
        return nullptr;
    /* A letter is looked at only on its first occurrence and when asked
     * for: a bit of `skipped` set means neither holds. */
    uint32_t skipped = ~(float_letters | integer_letters);
    uint32_t occurs = 0, has_value = 0;
    const char *c = block;
    for (;;) {
        unsigned cls;
        while (((cls = class_of(c)) & (letter_class | stop_classes)) == 0)
            c++;
        if (cls & stop_classes)
            break;
        unsigned k = (unsigned)(unsigned char)*c - (unsigned)'A';
        uint32_t bit = 1u << k;
        c++;
        uint32_t before = occurs | skipped;
        occurs |= bit; /* the first occurrence is the word */
        if ((before & bit) || !(class_of(c) & value_class))
            continue;
        has_value |= bit;
        /* The characters a number took are value characters, no letter
         * among them: the search goes on after them. */
        bool as_float = (float_letters & bit) != 0;
        const char *end = read_plain_number(c, as_float, &values->number[k], &values->integer[k]);
        if (end != nullptr) {
            c = end;
            continue;
        }
        int consumed;
        if (as_float)
            values->number[k] = value_float_at(c, &consumed);
        else
            values->integer[k] = value_integer_at(c, &consumed);
        c += consumed;
    }
    values->occurs = occurs;
    values->has_value = has_value;
    return c;
}

/* read_block_values of a line that may be followed by more text: the scan
 * also ends at the line feed.  For a text with its only line feed at its
 * end (a piece as fgets reads it) the words are the same.  Returns where
 * the scan ended, at the line feed or the terminator. */
ALWAYS_INLINE const char *read_line_values(const char *line, uint32_t float_letters,
                                           uint32_t integer_letters, block_values *values)
{
    return scan_block_values<end_class | line_end_class>(line, float_letters, integer_letters,
                                                         values);
}

#endif
