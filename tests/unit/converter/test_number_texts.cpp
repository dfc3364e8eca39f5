/* The converter's own number readers and writers against the C library
 * calls they stand in for: every case compares the bytes (or the bits of
 * the float) with what sscanf / snprintf / strtod give for the same text or
 * value, over fixed edge cases and large seeded random sets. */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "block_edit.h"
#include "block_scan.h"
#include "block_words.h"
#include "test_random_source.h"
#include "valtor.h"

namespace {

float sscanf_float(const char *text)
{
    float f = 0.0f;
    if (std::sscanf(text, "%f", &f) != 1)
        return 0.0f;
    return f;
}

/* Same bits as sscanf "%f" gives (a NaN only needs to be a NaN of the
 * same sign). */
void expect_reads_as_sscanf(const std::string &text)
{
    float expected = sscanf_float(text.c_str());
    float got = value_to_float(text.c_str());
    if (std::isnan(expected)) {
        EXPECT_TRUE(std::isnan(got)) << "[" << text << "]";
        EXPECT_EQ(std::signbit(expected), std::signbit(got)) << "[" << text << "]";
        return;
    }
    EXPECT_EQ(bits_of(expected), bits_of(got))
        << "[" << text << "] sscanf " << expected << " got " << got;
}

TEST(NumberTexts, ValueToFloatEdgeCases)
{
    // clang-format off
    const char *const cases[] = {
        "", " ", "   ", "0", "-0", "+0", "00000", "-0.0", "1000", "-250", "+250", "12.5", " 12.5",
        "12.5 ", "\t7", "\n8", "\v9", "\f10", "\r11", "1-2", "1+2", "1.2.3", "1..2", "+-5", "-+5",
        "--5", "++5", "-", "+", ".", "-.", "+.", "5.", "-5.", ".5", "-.5", "+.5", "..5", "1e5", "1e",
        "1e+", "1e-", "1E5", "1e-5", "1e+5", "2e39", "1e-46", "1e-40", "inf", "-inf", "INF",
        "infinity", "nan", "-nan", "NAN", "nan(123)", "0x1p3", "0x", "0X1P-2", "0x1.8", "0xg",
        "- 5", "5 5", "5-", "5+", "5.-", "1.5e", "1.5x", "16777216", "16777217", "16777215",
        "-16777216", "-16777217", "167772160", "1.6777216", "0.0000000001", "0.00000000001",
        "1.0000000000", "1.00000000000", "12345678901234567890123", "99999999999999999999999",
        "0.00000000000000000000001", "1.4e-45", "1.17549435e-38", "3.40282347e38",
        "3.40282357e38", "340282366920938463463374607431768211455", "0.1", "0.2", "0.3",
        "16777216.5", "8388608.5", "8388609.5", "0.33333333", "2.5000001", "123 456", "12a",
        "12_3", "12,5", "12\xC0", "\xC0" "12", "000000000000000000000001", "1.5\n", "-250 \n"};
    // clang-format on
    for (const char *text : cases)
        expect_reads_as_sscanf(text);
}

/* A text of 0 to max_length characters, each drawn from `alphabet`. */
template <size_t size>
std::string random_text(random_source &r, const char (&alphabet)[size], long max_length)
{
    std::string text;
    long length = r.pick(0, max_length);
    for (long i = 0; i < length; i++)
        text += alphabet[r.pick(0, (long)size - 2)];
    return text;
}

/* Texts drawn from the characters that word values and their neighbours
 * are made of, in every mix. */
TEST(NumberTexts, ValueToFloatRandomTexts)
{
    static const char alphabet[] = "0123456789          ++--..eEx.infap9876501";
    random_source r{20261222};
    for (int n = 0; n < 300000; n++)
        expect_reads_as_sscanf(random_text(r, alphabet, 23));
}

/* Well-formed decimals of the kinds the read path handles itself: up to 2^24
 * and up to 10 decimals, with leading and trailing zeros, blanks and signs,
 * and just past those limits. */
TEST(NumberTexts, ValueToFloatRandomDecimals)
{
    random_source r{77};
    char text[64];
    for (int n = 0; n < 400000; n++) {
        uint32_t mantissa = (uint32_t)r.pick(0, (1L << 24) + 1000);
        if (r.pick(0, 3) == 0)
            mantissa = (uint32_t)r.pick(0, 99999);
        int decimals = (int)r.pick(0, 12);
        char digits[32];
        int count = std::snprintf(digits, sizeof digits, "%0*u", decimals + 1, mantissa);
        std::string body(digits, (size_t)(count - decimals));
        if (decimals > 0)
            body += "." + std::string(digits + count - decimals);
        if (r.pick(0, 9) == 0)
            body = "0" + body;
        if (r.pick(0, 9) == 0)
            body += "0";
        static const char *const signs[] = {"", "", "-", "+"};
        static const char *const before[] = {"", "", " ", "  ", "\t"};
        static const char *const after[] = {"", "", " ", "\n", "-5", ".7", "+1", "e2", "X"};
        std::snprintf(text, sizeof text, "%s%s%s%s", before[r.pick(0, 4)], signs[r.pick(0, 3)],
                      body.c_str(), after[r.pick(0, 8)]);
        expect_reads_as_sscanf(text);
    }
}

/* Decimals close to the midpoint between two neighbouring floats, where a
 * reader that rounds twice or truncates goes wrong. */
TEST(NumberTexts, ValueToFloatNearRoundingBoundaries)
{
    random_source r{4242};
    char text[64];
    for (int n = 0; n < 200000; n++) {
        float f = (float)r.pick(1, 1L << 24) / (float)std::pow(10.0, (double)r.pick(0, 10));
        float up = std::nextafter(f, 1e30f);
        double mid = ((double)f + (double)up) / 2.0;
        for (int precision = 1; precision <= 11; precision++) {
            std::snprintf(text, sizeof text, "%.*f", precision, mid);
            expect_reads_as_sscanf(text);
        }
        std::snprintf(text, sizeof text, "%.9g", (double)f);
        expect_reads_as_sscanf(text);
    }
}

/* leading_integer against strtol clamped to 32 bits, which is what "%d"
 * reads wherever its result is defined: texts of white space, signs,
 * digits of every length (through the fast path's nine and beyond the
 * saturation) and what may follow them. */
TEST(NumberTexts, LeadingIntegerAsStrtol)
{
    static const char alphabet[] = "0123456789012345678901234567890123456789  \t\n+-+-x.ON";
    random_source r{1412};
    for (int n = 0; n < 300000; n++) {
        std::string text = random_text(r, alphabet, 23);
        long expected = std::strtol(text.c_str(), nullptr, 10);
        if (expected > INT32_MAX)
            expected = INT32_MAX;
        if (expected < INT32_MIN)
            expected = INT32_MIN;
        ASSERT_EQ(leading_integer(text.c_str()), (int32_t)expected) << "[" << text << "]";
    }
}

TEST(NumberTexts, FormatZeroPaddedAsSnprintf)
{
    std::vector<int32_t> values = {
        0,    1,     -1,    9,         10,        -10,           99,   100,  999,
        1000, 29999, 30000, INT32_MAX, INT32_MIN, INT32_MIN + 1, -999, -1000};
    random_source r{9};
    for (int n = 0; n < 20000; n++) {
        values.push_back((int32_t)(uint32_t)r.next());
        values.push_back((int32_t)r.pick(-100000, 100000));
    }
    for (int32_t value : values) {
        for (int width = 0; width <= 13; width++) {
            char expected[32], got[32];
            int expected_length =
                std::snprintf(expected, sizeof expected, "%0*d", width, (int)value);
            int got_length = format_zero_padded(got, value, width);
            ASSERT_STREQ(expected, got) << value << " width " << width;
            ASSERT_EQ(expected_length, got_length);
        }
    }
}

/* renumber_block against get_word + edit_block_word on random blocks with
 * N values of every length, blanks and signs, and blocks without N. */
TEST(NumberTexts, RenumberBlockAsWordEdit)
{
    random_source r{3131};
    static const char *const numbers[] = {"001", "999", "00001", "29999", "1", "123456"};
    for (int n = 0; n < 50000; n++) {
        char block[block_text_size];
        std::string text;
        long words = r.pick(0, 4);
        for (long w = 0; w < words; w++) {
            text += "NGXF<"[r.pick(0, 4)];
            long length = r.pick(0, 6);
            for (long i = 0; i < length; i++)
                text += "0123456789 -+."[r.pick(0, 13)];
        }
        if (r.pick(0, 3))
            text += "\n";
        if (text.size() > (size_t)block_text_max)
            text.resize((size_t)block_text_max);
        std::snprintf(block, sizeof block, "%s", text.c_str());
        char expected[block_text_size];
        std::memcpy(expected, block, sizeof block);
        const char *number = numbers[r.pick(0, 5)];
        char value[word_value_size];
        int has_number = get_word(expected, 'N', value) > 0;
        if (has_number)
            edit_block_word(expected, 'N', number, 0);
        size_t length = std::strlen(block);
        int result = renumber_block(block, &length, number, std::strlen(number), 0);
        ASSERT_EQ(has_number, result != 0) << text;
        ASSERT_STREQ(expected, block) << text;
        ASSERT_EQ(std::strlen(block), length) << text;
    }
}

/* encode_feed as written with snprintf "%1d%1d%2.2d" / "%d". */
void reference_encode(int32_t feed, int32_t leading, int coding, char text[word_value_size])
{
    if (feed <= 0) {
        std::snprintf(text, (size_t)word_value_size, "0000");
        return;
    }
    int d = 0;
    for (int64_t p = 10; p <= feed; p *= 10)
        d++;
    int32_t m = d == 0   ? feed * 10
                : d == 1 ? feed
                : d == 2 ? feed / 10
                : d == 3 ? feed / 100
                         : feed;
    if (coding == 1)
        std::snprintf(text, (size_t)word_value_size, "%1d%1d%2.2d", (int)leading, d + 4, (int)m);
    else
        std::snprintf(text, (size_t)word_value_size, "%d", (int)feed);
}

TEST(NumberTexts, EncodeFeedAsSnprintf)
{
    std::vector<int32_t> feeds;
    for (int32_t f = -20; f <= 120000; f++)
        feeds.push_back(f);
    const int32_t edges[] = {999999,    1000000,   9999999,    10000000,  99999999,
                             100000000, 999999999, 1000000000, INT32_MAX, INT32_MIN};
    feeds.insert(feeds.end(), std::begin(edges), std::end(edges));
    random_source r{31};
    for (int n = 0; n < 50000; n++)
        feeds.push_back((int32_t)(uint32_t)r.next());
    const int32_t leading_digits[] = {0, 1, 4, 9, 10, -1, 123, INT32_MIN};
    for (int coding = 0; coding <= 2; coding++) {
        valtor.settings.feed_coding = coding;
        for (int32_t leading : leading_digits) {
            for (int32_t feed : feeds) {
                char expected[word_value_size], got[word_value_size];
                reference_encode(feed, leading, coding, expected);
                encode_feed(feed, leading, got);
                ASSERT_STREQ(expected, got) << feed << " coding " << coding << " lead " << leading;
            }
        }
    }
    valtor.settings.feed_coding = 0;
}

float printed_and_read_back(float x)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", (double)x);
    return (float)std::strtod(text, nullptr);
}

void expect_rounds_as_printf(float x)
{
    float expected = printed_and_read_back(x);
    float got = rounded_to_thousandths(x);
    if (std::isnan(expected)) {
        EXPECT_TRUE(std::isnan(got)) << x;
        return;
    }
    EXPECT_EQ(bits_of(expected), bits_of(got)) << x << ": " << expected << " got " << got;
}

TEST(NumberTexts, RoundedToThousandthsAsPrintf)
{
    const float edges[] = {0.0f,        -0.0f,         1.0f,           -1.0f,       0.0005f,
                           -0.0005f,    0.0625f,       -0.0625f,       0.1875f,     0.9995f,
                           0.99949998f, 1.0000001f,    -1.0000001f,    1e-45f,      -1e-45f,
                           1e-38f,      3.4028235e38f, -3.4028235e38f, 16777216.0f, 123456.789f,
                           1200.0005f,  INFINITY,      -INFINITY,      NAN};
    for (float x : edges)
        expect_rounds_as_printf(x);
    /* Every tie n + 1/2 thousandths that a float holds exactly, and its
     * neighbours. */
    for (int n = -4000; n <= 4000; n++) {
        float tie = (float)((n + 0.5) / 1000.0);
        expect_rounds_as_printf(tie);
        expect_rounds_as_printf(std::nextafter(tie, 1e30f));
        expect_rounds_as_printf(std::nextafter(tie, -1e30f));
    }
    for (int k = 1; k <= 16; k++) {
        float tie = (float)std::ldexp(1.0, -k);
        expect_rounds_as_printf(tie);
        expect_rounds_as_printf(-tie);
        expect_rounds_as_printf(1.0f - tie);
    }
    random_source r{555};
    for (int n = 0; n < 300000; n++) {
        uint32_t bits = (uint32_t)r.next();
        float x;
        std::memcpy(&x, &bits, sizeof x);
        expect_rounds_as_printf(x);
        expect_rounds_as_printf((float)r.pick(-2000000, 2000000) / 1000.0f);
        expect_rounds_as_printf((float)r.pick(-1000000, 1000000) / 1048576.0f);
    }
}

/* get_word as first written: strchr for the letter, a count of value
 * characters, one memcpy of at most word_value_size - 1 of them. */
int reference_get_word(const char *block, char letter, char value[word_value_size])
{
    if (block == nullptr)
        return 0;
    const char *p = std::strchr(block, letter);
    if (p == nullptr || letter == '\0')
        return 0;
    int n = 0;
    while (std::strchr("0123456789 +-.", p[1 + n]) != nullptr && p[1 + n] != '\0')
        n++;
    if (n == 0)
        return 0;
    int copied = n < word_value_size - 1 ? n : word_value_size - 1;
    std::memcpy(value, p + 1, (size_t)copied);
    value[copied] = '\0';
    return n;
}

/* Random blocks of letters, value characters, line ends and bytes of every
 * other kind; every letter (and a few non-letters) looked up. */
TEST(NumberTexts, GetWordAsReference)
{
    static const char alphabet[] = "NGXYZIJKFMSL0123456789 +-..\r\n<>%/*,\t";
    random_source r{1234};
    for (int n = 0; n < 100000; n++) {
        char block[block_text_size];
        long length = r.pick(0, block_text_max);
        for (long i = 0; i < length; i++) {
            long k = r.pick(0, 99);
            if (n % 4 == 0 && k < 90) /* long runs of value characters */
                block[i] = "0123456789 +-.X"[r.pick(0, 14)];
            else
                block[i] =
                    k < 95 ? alphabet[r.pick(0, (long)sizeof alphabet - 2)] : (char)r.pick(1, 255);
        }
        block[length] = '\0';
        static const char letters[] = {'N', 'G', 'X', 'Y', 'Z', 'I', 'J',  'K',  'F', 'M',
                                       'S', 'L', 'A', 'Z', '0', ' ', '\n', '\0', 'x', '['};
        block_values values;
        uint32_t all_letters = (1u << 26) - 1;
        read_block_values(block, all_letters & 0x2AAAAAAu, all_letters & 0x1555555u, &values);
        for (char letter : letters) {
            char expected[word_value_size], got[word_value_size];
            std::memset(expected, '#', sizeof expected);
            std::memset(got, '#', sizeof got);
            int expected_n = reference_get_word(block, letter, expected);
            int got_n = get_word(block, letter, got);
            ASSERT_EQ(expected_n, got_n) << "[" << block << "] " << letter;
            ASSERT_EQ(0, std::memcmp(expected, got, sizeof got)) << "[" << block << "] " << letter;
            if (letter < 'A' || letter > 'Z')
                continue;
            /* Odd letters are read as floats, even ones as integers. */
            uint32_t bit = letter_bit(letter);
            ASSERT_EQ(std::strchr(block, letter) != nullptr, (values.occurs & bit) != 0);
            ASSERT_EQ(expected_n > 0, (values.has_value & bit) != 0)
                << "[" << block << "] " << letter;
            if (expected_n == 0)
                continue;
            if ((letter - 'A') % 2 == 1) {
                ASSERT_EQ(bits_of(value_to_float(expected)), bits_of(values.number[letter - 'A']))
                    << "[" << block << "] " << letter;
            } else {
                ASSERT_EQ(leading_integer(expected), values.integer[letter - 'A'])
                    << "[" << block << "] " << letter;
            }
        }
    }
    char value[word_value_size] = "kept";
    EXPECT_EQ(0, get_word(nullptr, 'X', value));
    EXPECT_STREQ("kept", value);
    block_values values;
    read_block_values(nullptr, letter_bit('X'), letter_bit('F'), &values);
    EXPECT_EQ(0u, values.occurs);
    EXPECT_EQ(0u, values.has_value);
}

TEST(NumberTexts, CopyBlockTextAsSnprintf)
{
    for (int length = 0; length <= 300; length++) {
        std::string text;
        for (int i = 0; i < length; i++)
            text += (char)('!' + (i * 7) % 90);
        char expected[block_text_size], got[block_text_size];
        std::memset(expected, '#', sizeof expected);
        std::memset(got, '#', sizeof got);
        std::snprintf(expected, sizeof expected, "%s", text.c_str());
        copy_block_text(got, text.c_str());
        ASSERT_EQ(0, std::memcmp(expected, got, std::strlen(expected) + 1)) << length;
    }
}

/* Blocks of well-formed and odd words, read through the scan as numbers
 * and compared with get_word followed by value_to_float / leading_integer. */
TEST(NumberTexts, ScannedNumbersAsCopiedValues)
{
    static const char *const values[] = {
        "1000", "-250", "+7", "0", "-0", " 12", "12 ", "1.5", "-.5", "5.", ".", "-", "+-5", "1-2",
        "1.2.3", "  ", "16777217", "99999999999", "2147483648", "-2147483649", "0.00000000001",
        "1.0000000001", "   -   5", "1234567890123456789012345", "000000000000000000000012.5",
        /* the limits of the direct reading: seven digits of a
                                          * float, nine of an integer, the end of the copy */
        "1234567", "-123456.7", "12345678", "1.234567", "999999999", "-999999999", "1000000000",
        "0000000000000000000001", "00000000000000000000012", "-000000000000000000001"};
    static const char letters[] = "XYZIJKFNG";
    random_source r{606};
    for (int n = 0; n < 100000; n++) {
        std::string block;
        int words = (int)r.pick(1, 6);
        for (int w = 0; w < words; w++) {
            block += letters[r.pick(0, 8)];
            block += values[r.pick(0, (long)(sizeof values / sizeof values[0]) - 1)];
        }
        block += r.pick(0, 1) ? "\n" : "";
        if (block.size() > (size_t)block_text_max)
            block.resize((size_t)block_text_max);
        uint32_t letter_set = 0;
        for (int l = 0; l < 9; l++)
            letter_set |= letter_bit(letters[l]);
        block_values as_floats, as_integers;
        read_block_values(block.c_str(), letter_set, 0, &as_floats);
        read_block_values(block.c_str(), 0, letter_set, &as_integers);
        for (int l = 0; l < 9; l++) {
            char value[word_value_size];
            int found = get_word(block.c_str(), letters[l], value);
            uint32_t bit = letter_bit(letters[l]);
            ASSERT_EQ(found > 0, (as_floats.has_value & bit) != 0) << block;
            ASSERT_EQ(found > 0, (as_integers.has_value & bit) != 0) << block;
            if (found > 0) {
                ASSERT_EQ(bits_of(value_to_float(value)),
                          bits_of(as_floats.number[letters[l] - 'A']))
                    << block << " " << letters[l];
                ASSERT_EQ(leading_integer(value), as_integers.integer[letters[l] - 'A'])
                    << block << " " << letters[l];
            }
        }
    }
}

/* Blanks before a number, up to and past the end of get_word's copy: the
 * scan reads each value as the copy reads, also where the copy cuts the
 * number short or holds no digit at all. */
TEST(NumberTexts, ValuesAfterBlanksReadAsTheirCopy)
{
    const char *const numbers[] = {"5",         "-5",        "+42", "12.5", "1234567",
                                   "-1.234567", "123456789", "0.5", "7."};
    for (int blanks = 0; blanks <= copied_max + 2; blanks++) {
        for (const char *number : numbers) {
            std::string block = "X" + std::string((size_t)blanks, ' ') + number + "Y1\n";
            SCOPED_TRACE("[" + block + "]");
            char value[word_value_size];
            ASSERT_GT(get_word(block.c_str(), 'X', value), 0);
            block_values as_float, as_integer;
            read_block_values(block.c_str(), letter_bit('X'), 0, &as_float);
            read_block_values(block.c_str(), 0, letter_bit('X'), &as_integer);
            EXPECT_EQ(bits_of(as_float.number['X' - 'A']), bits_of(value_to_float(value)));
            EXPECT_EQ(as_integer.integer['X' - 'A'], leading_integer(value));
        }
    }
}

/* Long texts: a letter first seen far into the text is still read. */
TEST(NumberTexts, BlockValuesOfLongTexts)
{
    for (int length : {30, 254, 255, 256, 600}) {
        for (int at : {0, length / 2, length - 4, length - 2}) {
            std::string text(length, '1');
            text[at] = 'X';
            text[length - 1] = 'Y';
            block_values values;
            read_block_values(text.c_str(), letter_bit('X') | letter_bit('Y'), letter_bit('Z'),
                              &values);
            for (char letter : {'X', 'Y', 'Z'}) {
                char expected[word_value_size] = "";
                int expected_n = get_word(text.c_str(), letter, expected);
                EXPECT_EQ(expected_n > 0, (values.has_value & letter_bit(letter)) != 0)
                    << length << " " << at;
                if (expected_n > 0) {
                    EXPECT_EQ(value_to_float(expected), values.number[letter - 'A']);
                }
            }
        }
    }
}

} // namespace
