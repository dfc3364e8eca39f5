/* The single-pass scan of a block's words (read_block_values), defined
 * here so that the loops that read every line of a program, the time
 * estimate above all, have it inline (docs/performance.md says why).  Only
 * the converter's own files include this header. */
#ifndef H33_BLOCK_SCAN_H
#define H33_BLOCK_SCAN_H

#include <cstdint>

#include "block_words.h"
#include "number_reader.h"
#include "valtor.h"

/* Character classes of the block scan, one table load per character:
 * letter_class and end_class (the terminator) stop the letter scan,
 * value_class marks the characters of a word value; line_end_class, the
 * line feed, stops the scan of a line read in place (read_line_values). */
constexpr unsigned char letter_class = 1, end_class = 2, value_class = 4, line_end_class = 8;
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
        t.of[c] = value_class;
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

/* The slow path of the scan (block_words.cpp): the value at p, the
 * characters after the letter, copied as get_word copies it (at most
 * copied_max characters) and read by value_to_float (as_float) or
 * leading_integer into *number or *integer.  Returns the number of value
 * characters there, all of which the scan may skip. */
constexpr int copied_max = word_value_size - 1;
int read_copied_value(const char *p, bool as_float, float *number, int32_t *integer);
static_assert(1 + exact_integer_digits <= copied_max && 2 + exact_float_digits <= copied_max,
              "a number of the fast path lies wholly within get_word's copy");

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
        c += read_copied_value(c, as_float, &values->number[k], &values->integer[k]);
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
