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
#include <cstring>

#include "valtor.h"

static bool is_value_char(char c)
{
    return (c >= '0' && c <= '9') || c == ' ' || c == '+' || c == '-' || c == '.';
}

/* Number of value characters that follow the letter at `letter_pos`. */
static int value_length(const char *letter_pos)
{
    int n = 0;
    while (is_value_char(letter_pos[1 + n]))
        n++;
    return n;
}

int get_word(const char *block, char letter, char value[word_value_size])
{
    if (block == nullptr)
        return 0;
    const char *p = std::strchr(block, letter);
    if (p == nullptr || letter == '\0')
        return 0;
    int n = value_length(p);
    if (n == 0)
        return 0;
    /* An overlong value is cut for reading; the caller still learns its
     * whole length, so a replacement removes all of it. */
    int copied = n < word_value_size - 1 ? n : word_value_size - 1;
    std::memcpy(value, p + 1, (size_t)copied);
    value[copied] = '\0';
    return n;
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
    if (p != nullptr && letter != '\0' && value_length(p) > 0)
        return splice(block, (size_t)(p - block) + 1, (size_t)value_length(p), value, value_len);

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
        std::snprintf(text, (size_t)word_value_size, "0000");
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
    if (valtor.settings.feed_coding == 1)
        std::snprintf(text, (size_t)word_value_size, "%1d%1d%2.2d", (int)leading_digit, d + 4, (int)m);
    else
        std::snprintf(text, (size_t)word_value_size, "%d", (int)feed);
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

/* Truncation toward zero into 32 bits, saturating instead of overflowing. */
static int32_t truncate_to_int32(double x)
{
    if (std::isnan(x))
        return 0;
    if (x >= 2147483647.0)
        return INT32_MAX;
    if (x <= -2147483648.0)
        return INT32_MIN;
    return (int32_t)x;
}

int32_t decode_feed(int32_t value)
{
    if (valtor.settings.feed_coding == 0)
        return value;
    int32_t k = value;
    if (k > 4000) {
        k -= 4000;
        valtor.state.rapid_code_seen = 1;
    }
    int32_t e = k / 100;
    if (e != 4)
        return truncate_to_int32(power_of_ten(e - 5) * (double)(k - 100 * e));
    int32_t feed = (k - 400) / 10;
    return feed == 0 ? 1 : feed;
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

float value_to_float(const char *value)
{
    float f = 0.0f;
    if (std::sscanf(value, "%f", &f) != 1)
        return 0.0f;
    return f;
}

int32_t leading_integer(const char *text)
{
    const char *p = text;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        p++;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    int64_t n = 0;
    for (; *p >= '0' && *p <= '9'; p++) {
        n = n * 10 + (*p - '0');
        if (n > (int64_t)INT32_MAX + 1)
            n = (int64_t)INT32_MAX + 1; /* saturated; more digits change nothing */
    }
    if (negative)
        return (int32_t)(-n < INT32_MIN ? INT32_MIN : -n);
    return (int32_t)(n > INT32_MAX ? INT32_MAX : n);
}
