/* Block words and feed codes: the text and number operations on NC blocks
 * on which the whole converter rests.
 *
 * An address word is an upper-case letter and the run of characters after
 * it that are digits, blanks, '+', '-' or '.'; the run is not checked for
 * syntax ("1-2" is a value) and blanks after the digits belong to it.  The
 * first occurrence of the letter anywhere in the block is the word. */
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "block_edit.h"
#include "block_scan.h"
#include "block_words.h"
#include "feed_arithmetic.h"
#include "valtor.h"

/* Number of value characters that follow the letter at `letter_pos`. */
static int value_length(const char *letter_pos)
{
    int n = 0;
    while (is_value_char(letter_pos[1 + n]))
        n++;
    return n;
}

/* Copies the value after the letter at p - 1 while counting it; an
 * overlong value is cut for reading, and the caller still learns its whole
 * length, so a replacement removes all of it.  Without a value the buffer is
 * not touched. */
static int copy_value(const char *p, char value[word_value_size])
{
    int n = 0;
    while (n < word_value_size - 1 && is_value_char(p[n])) {
        value[n] = p[n];
        n++;
    }
    if (n == 0)
        return 0;
    value[n] = '\0';
    while (is_value_char(p[n]))
        n++;
    return n;
}

int get_word(const char *block, char letter, char value[word_value_size])
{
    if (block == nullptr || letter == '\0')
        return 0;
    const char *p = std::strchr(block, letter);
    if (p == nullptr)
        return 0;
    return copy_value(p + 1, value);
}

void copy_block_text(char destination[block_text_size], const char *text)
{
    size_t n = std::strlen(text);
    if (n > (size_t)block_text_max)
        n = (size_t)block_text_max;
    std::memcpy(destination, text, n);
    destination[n] = '\0';
}

int read_copied_value(const char *p, bool as_float, float *number, int32_t *integer)
{
    /* Blanks before a plain number: the number is read where it lies when
     * it ends within the characters get_word would copy, where the copy
     * would end it too (only value characters follow it there). */
    const char *start = p;
    while (*start == ' ')
        start++;
    const char *end = read_plain_number(start, as_float, number, integer);
    if (end != nullptr && end - p <= copied_max)
        return (int)(end - p);
    char value[word_value_size];
    int length = copy_value(p, value);
    if (as_float)
        *number = value_to_float(value);
    else
        *integer = leading_integer(value);
    return length;
}

void read_block_values(const char *block, uint32_t float_letters, uint32_t integer_letters,
                       block_values *values)
{
    scan_block_values<end_class>(block, float_letters, integer_letters, values);
}

int renumber_block(char block[block_text_size], size_t *block_len, const char *number,
                   size_t number_len, report_block_id origin)
{
    const char *p = std::strchr(block, 'N');
    if (p == nullptr)
        return 0;
    int old_len = value_length(p);
    if (old_len == 0)
        return 0;
    if ((size_t)old_len == number_len) {
        std::memcpy(block + (p - block) + 1, number, number_len);
        return 1;
    }
    int edited = edit_block_word(block, 'N', number, origin);
    *block_len = std::strlen(block);
    return edited == 0 ? 1 : -1;
}

/* Replaces block[from, from + removed) by `insert` (insert_len characters)
 * if the result fits a block; -1 and no change otherwise. */
static int splice(char *block, size_t from, size_t removed, const char *insert, size_t insert_len)
{
    size_t len = std::strlen(block);
    size_t tail = len - from - removed;
    if (from + insert_len + tail > (size_t)block_text_max)
        return -1;
    std::memmove(block + from + insert_len, block + from + removed, tail + 1);
    std::memcpy(block + from, insert, insert_len);
    return 0;
}

int put_word(char block[block_text_size], char letter, const char *value)
{
    char word[block_text_size];
    size_t value_len = std::strlen(value);
    if (value_len + 1 > (size_t)block_text_max)
        return -1;
    word[0] = letter;
    std::memcpy(word + 1, value, value_len);
    size_t word_len = value_len + 1;

    /* The letter has a value: replace the value whole, blanks included. */
    const char *p = std::strchr(block, letter);
    int old_len = p != nullptr && letter != '\0' ? value_length(p) : 0;
    if (old_len > 0) {
        if ((size_t)old_len == value_len) { /* same length: overwritten in place */
            std::memcpy(block + (p - block) + 1, value, value_len);
            return 0;
        }
        return splice(block, (size_t)(p - block) + 1, (size_t)old_len, value, value_len);
    }

    /* An L word closes the block: the new word goes before it, and
     * whatever followed the L word's value is dropped. */
    const char *l = std::strchr(block, 'L');
    if (l != nullptr && value_length(l) > 0) {
        size_t from = (size_t)(l - block);
        size_t l_len = 1 + (size_t)value_length(l);
        if (from + word_len + l_len + 1 > (size_t)block_text_max)
            return -1;
        char closing[block_text_size];
        std::memcpy(closing, l, l_len);
        closing[l_len] = '\n';
        std::memcpy(block + from, word, word_len);
        std::memcpy(block + from + word_len, closing, l_len + 1);
        block[from + word_len + l_len + 1] = '\0';
        return 0;
    }

    /* Otherwise before a comment, else before the line end. */
    const char *end = std::strchr(block, '<');
    if (end == nullptr)
        end = std::strchr(block, '\r');
    if (end == nullptr)
        end = std::strchr(block, '\n');
    if (end != nullptr)
        return splice(block, (size_t)(end - block), 0, word, word_len);

    /* A block without a line end gets one. */
    word[word_len++] = '\n';
    return splice(block, std::strlen(block), 0, word, word_len);
}

int format_zero_padded(char *text, int32_t value, int width)
{
    /* The common case, a value that fills the width exactly with its
     * zero-padded digits (block numbers, feed codes). */
    static const int32_t width_limit[] = {1, 10, 100, 1000, 10000, 100000};
    if (value >= 0 && width >= 1 && width <= 5 && value < width_limit[width]) {
        uint32_t rest = (uint32_t)value;
        for (int i = width - 1; i >= 0; i--) {
            text[i] = (char)('0' + rest % 10u);
            rest /= 10u;
        }
        text[width] = '\0';
        return width;
    }
    char digits[12];
    int count = 0;
    uint32_t magnitude = value < 0 ? 0u - (uint32_t)value : (uint32_t)value;
    do {
        digits[count++] = (char)('0' + magnitude % 10u);
        magnitude /= 10u;
    } while (magnitude != 0);
    int n = 0;
    if (value < 0) {
        text[n++] = '-';
        width--;
    }
    for (int pad = width - count; pad > 0; pad--)
        text[n++] = '0';
    while (count > 0)
        text[n++] = digits[--count];
    text[n] = '\0';
    return n;
}

/* Integer part of log10(feed) for a positive feed.  Found by comparison:
 * it equals what a correctly rounded double log10 gives for every 32-bit
 * feed, without depending on the C library's log10 near powers of ten. */
static int decade_of(int32_t feed)
{
    int d = 0;
    for (int64_t p = 10; p <= feed; p *= 10)
        d++;
    return d;
}

void encode_feed(int32_t feed, int32_t leading_digit, char text[word_value_size])
{
    if (feed <= 0) {
        std::memcpy(text, "0000", 5);
        return;
    }
    int d = decade_of(feed);
    int32_t m;
    switch (d) {
    case 0: m = feed * 10; break;
    case 1: m = feed; break;
    case 2: m = feed / 10; break;
    case 3: m = feed / 100; break;
    default: m = feed; break;
    }
    if (valtor.settings.feed_coding != 1) {
        format_zero_padded(text, feed, 1);
        return;
    }
    /* Every feed below 10000 with a one-digit leading digit: four digits. */
    if (leading_digit >= 0 && leading_digit <= 9 && d <= 5 && m >= 10 && m <= 99) {
        text[0] = (char)('0' + leading_digit);
        text[1] = (char)('0' + d + 4);
        text[2] = (char)('0' + m / 10);
        text[3] = (char)('0' + m % 10);
        text[4] = '\0';
        return;
    }
    /* "%1d%1d%2.2d": m is positive here, so "%2.2d" pads as "%02d" does. */
    int n = format_zero_padded(text, leading_digit, 1);
    n += format_zero_padded(text + n, d + 4, 1);
    format_zero_padded(text + n, m, 2);
}

/* 10^e in double precision: exact powers where they exist, so the result
 * does not depend on the quality of the C library's pow. */
static double power_of_ten(int e)
{
    static const double exact[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (e >= 0 && e <= 22)
        return exact[e];
    if (e < 0 && e >= -22)
        return 1.0 / exact[-e];
    return std::pow(10.0, (double)e);
}

int32_t decode_feed(int32_t value)
{
    if (valtor.settings.feed_coding == 0)
        return value;
    int32_t k = is_rapid_feed_code(value) ? value - 4000 : value;
    int32_t e = k / 100;
    if (e != 4)
        return truncate_feed(power_of_ten(e - 5) * (double)(k - 100 * e));
    int32_t feed = (k - 400) / 10;
    return feed == 0 ? 1 : feed;
}

int is_rapid_feed_code(int32_t value)
{
    return valtor.settings.feed_coding != 0 && value > 4000;
}

void drop_feed_words(char *block)
{
    char *out = block;
    for (const char *in = block; *in != '\0';) {
        if (*in == 'F') {
            in += 1 + value_length(in);
            continue;
        }
        *out++ = *in++;
    }
    *out = '\0';
}

float sign_of(float x)
{
    if (x < 0.0f)
        return -1.0f;
    if (std::fabs((double)x) <= 1e-7)
        return 0.0f;
    return 1.0f;
}

int is_zero(float x)
{
    return std::fabs((double)x) <= 1e-7 ? 1 : 0;
}

float rounded_to_thousandths(float x)
{
    if (!std::isfinite(x)) {
        char text[64];
        std::snprintf(text, sizeof text, "%.3f", (double)x);
        return (float)std::strtod(text, nullptr);
    }
    /* x * 1000 is exact in double (24 + 10 bits); rint rounds half to even
     * as printf does in the default rounding mode; the quotient by 1000 is
     * the correctly rounded value of the printed decimal, as strtod gives. */
    double thousandths = std::rint((double)x * 1000.0);
    return (float)(thousandths / 1000.0);
}
