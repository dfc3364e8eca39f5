// Block words and feed codes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "block_words.h"
#include "number_reader.h"
#include "valtor.h"

namespace {

// Checks the helpers that read, replace, insert and remove the words of a block, and those that
// turn feeds into feed codes and back. Rows of input and expected output are run through one
// helper at a time; the editing helpers change a character buffer in place, so each row is first
// copied from its literal. Feed coding depends on a setting in the global valtor, which is why the
// fixture resets that module before every test.
class BlockWords : public ::testing::Test {
protected:
    void SetUp() override { valtor = valtor_module{}; }
};

struct GetWordCase {
    const char *block;
    char letter;
    // Length of the whole value, blanks included, and 0 when the letter is absent or has no value.
    int count;
    const char *value; // nullptr: the buffer must be left as it was
};

// A value runs up to the next letter, a '<' or the line end, whatever characters it holds.
TEST_F(BlockWords, GetWordFindsTheFirstOccurrenceAndItsWholeValue)
{
    const GetWordCase cases[] = {
        {"N10 G01X5\n", 'N', 3, "10 "}, // the blank after the digits belongs to the value
        {"N10 G01X5\n", 'X', 1, "5"},
        {"N10 G01X5\n", 'F', 0, nullptr},
        {"G01X\n", 'X', 0, nullptr},    // letter without a value
        {"G01X1-2Y3\n", 'X', 3, "1-2"}, // syntax is not examined
        {"G01 X+-5\n", 'X', 3, "+-5"},
        {"AXBX7\n", 'X', 0, nullptr}, // only the first X counts, and it has no value
        {"G01x5\n", 'X', 0, nullptr}, // case-sensitive
        {"G01X1.5<c>\n", 'X', 3, "1.5"},
    };
    for (const auto &c : cases) {
        char value[word_value_size];
        // A known text in the buffer shows whether a call that finds no value wrote to it anyway.
        std::strcpy(value, "untouched");
        EXPECT_EQ(get_word(c.block, c.letter, value), c.count) << c.block << " " << c.letter;
        EXPECT_STREQ(value, c.value ? c.value : "untouched") << c.block << " " << c.letter;
    }
    char value[word_value_size] = "x";
    EXPECT_EQ(get_word(nullptr, 'X', value), 0);
}

TEST_F(BlockWords, GetWordCutsAnOverlongValueButCountsItWhole)
{
    std::string block = "X" + std::string(40, '7') + "\n";
    char value[word_value_size];
    // The buffer keeps word_value_size - 1 characters and the terminator, while the returned 40
    // lets a caller notice that the value was cut.
    EXPECT_EQ(get_word(block.c_str(), 'X', value), 40);
    EXPECT_EQ(std::string(value), std::string(word_value_size - 1, '7'));
}

struct PutWordCase {
    const char *block;
    char letter;
    const char *value;
    const char *expected;
};

// A new word goes before an L word, before a '<' or before the line end, whichever applies. Text
// after the L word is dropped, as the row with M05 shows.
TEST_F(BlockWords, PutWordReplacesOrInserts)
{
    const PutWordCase cases[] = {
        {"N10 G01 X5\n", 'N', "001", "N001G01 X5\n"}, // the old value's blank goes too
        {"G01 X5 L01\n", 'F', "0715", "G01 X5 F0715L01\n"},
        {"G01 L01 M05\n", 'F', "0715", "G01 F0715L01 \n"}, // the L word closes the block
        {"G01 X5\n", 'F', "0715", "G01 X5F0715\n"},
        {"G01 X5 <A>\n", 'F', "0715", "G01 X5 F0715<A>\n"},
        {"G01 X5", 'F', "0715", "G01 X5F0715\n"},       // no line end: one is added
        {"G01 X5\r\n", 'F', "0715", "G01 X5F0715\r\n"}, // before the carriage return
        {"G01X5F\n", 'F', "0715", "G01X5FF0715\n"},     // F without a value counts as absent
        {"N1F1500X5\n", 'F', "0712", "N1F0712X5\n"},
        {"", 'F', "0000", "F0000\n"},
    };
    for (const auto &c : cases) {
        char block[block_text_size];
        std::strcpy(block, c.block);
        EXPECT_EQ(put_word(block, c.letter, c.value), 0) << c.block;
        EXPECT_STREQ(block, c.expected) << c.block;
    }
}

TEST_F(BlockWords, PutWordRefusesAnEditBeyondNinetyNineCharacters)
{
    // 96 characters and a line feed: room for one more word of one digit.
    std::string base = "G01" + std::string(93, '1') + "\n";
    // 3 + 93 + 1 characters. Adding F5 makes 99, which is still accepted; F50 would make 100 and
    // is refused.
    ASSERT_EQ(base.size(), 97u);
    char block[block_text_size];

    std::strcpy(block, base.c_str());
    EXPECT_EQ(put_word(block, 'F', "5"), 0);
    EXPECT_EQ(std::strlen(block), 99u);

    std::strcpy(block, base.c_str());
    EXPECT_EQ(put_word(block, 'F', "50"), -1);
    EXPECT_EQ(std::string(block), base) << "a refused edit leaves the block unchanged";

    // Replacing a value with a longer one is refused the same way.
    std::string full = "N1F1" + std::string(94, '0') + "\n";
    ASSERT_EQ(full.size(), 99u);
    std::strcpy(block, full.c_str());
    // Replacing 1 by 001 adds two characters to a block of 99, so the limit is exceeded although
    // no word is added.
    EXPECT_EQ(put_word(block, 'N', "001"), -1);
    EXPECT_EQ(std::string(block), full);
}

struct EncodeCase {
    int32_t coding;
    int32_t feed;
    const char *text;
};

// A code is 0, the number of digits plus 3, then the two leading digits: 1500 has four digits,
// giving 7 and 15, so 0715. A single digit is padded, 5 becoming 0450. From five digits on the
// feed follows whole, as in 0810000. Zero and negative feeds give 0000.
TEST_F(BlockWords, EncodeFeed)
{
    const EncodeCase cases[] = {
        {1, 1500, "0715"}, {1, 1200, "0712"},
        {1, 100, "0610"},  {1, 99, "0599"},
        {1, 5, "0450"},    {1, 10000, "0810000"},
        {1, 0, "0000"},    {1, -3, "0000"},
        {1, 1, "0410"},    {1, 10, "0510"},
        {1, 999, "0699"},  {1, 1000, "0710"},
        {1, 9999, "0799"}, {1, 2147483647, "0132147483647"},
        {0, 1500, "1500"}, {0, 0, "0000"},
        {0, 7, "7"},       {2, 1500, "1500"}, // only the value 1 selects the codes
    };
    for (const auto &c : cases) {
        valtor.settings.feed_coding = c.coding;
        char text[word_value_size];
        encode_feed(c.feed, 0, text);
        EXPECT_STREQ(text, c.text) << c.feed << " coding " << c.coding;
    }
}

struct DecodeCase {
    int32_t value;
    int32_t feed;
    int32_t rapid;
};

// The hundreds digit less 5 is the power of ten for the last two digits: 715 is 15 * 100 = 1500
// and 450 is 50 / 10 = 5. For 405 the half becomes 1. A leading 4 marks rapid, but not in 4000,
// whose feed is 0.
TEST_F(BlockWords, DecodeFeedWithCodingOn)
{
    const DecodeCase cases[] = {
        {715, 1500, 0}, {599, 99, 0},    {610, 100, 0}, {450, 5, 0},    {405, 1, 0},
        {399, 0, 0},    {4715, 1500, 1}, {4000, 0, 0},  {4624, 240, 1}, {819, 19000, 0},
    };
    for (const auto &c : cases) {
        valtor.settings.feed_coding = 1;
        // Cleared for each row so that the last check can tell whether decoding set it.
        valtor.state.rapid_code_seen = 0;
        EXPECT_EQ(decode_feed(c.value), c.feed) << c.value;
        EXPECT_EQ(is_rapid_feed_code(c.value), c.rapid) << c.value;
        EXPECT_EQ(valtor.state.rapid_code_seen, 0) << c.value; // decoding marks nothing
    }
}

// Even 4715, a rapid code with coding on, is then a plain feed, and a negative value passes
// through unchanged.
TEST_F(BlockWords, DecodeFeedWithCodingOffReturnsTheValue)
{
    valtor.settings.feed_coding = 0;
    for (int32_t v : {0, 715, 4715, -20, 2147483647}) {
        EXPECT_EQ(decode_feed(v), v);
        EXPECT_EQ(is_rapid_feed_code(v), 0);
    }
}

TEST_F(BlockWords, DecodeFeedSaturatesHugeCodes)
{
    valtor.settings.feed_coding = 1;
    // A code whose decade lies far beyond any feed must not overflow.
    EXPECT_EQ(decode_feed(2147483647), INT32_MAX);
    // The lowest int32_t, written as a subtraction because 2147483648 does not fit a 32-bit int.
    EXPECT_EQ(decode_feed(-2147483647 - 1), 0);
}

// Blanks after the digits go with the value, while a blank before the F stays. An F without a
// value is removed too, unlike in put_word, which leaves it standing and adds a new word.
TEST_F(BlockWords, DropFeedWordsRemovesEachFeedWordWhole)
{
    const std::pair<const char *, const char *> cases[] = {
        {"N000F0715\n", "N000\n"},
        {"G01F0715X5F0000\n", "G01X5\n"},
        // Plain feeds of other lengths: the whole value goes, the line end stays.
        {"N010F300\n", "N010\n"},
        {"N010F300M05\n", "N010M05\n"},
        {"N010F12000\n", "N010\n"},
        {"N010 F300 M05\n", "N010 M05\n"},
        {"N010F\n", "N010\n"},
        {"N010F300\r\n", "N010\r\n"},
        {"G01X5\n", "G01X5\n"},
    };
    for (const auto &c : cases) {
        char block[block_text_size];
        std::strcpy(block, c.first);
        drop_feed_words(block);
        EXPECT_STREQ(block, c.second) << c.first;
    }
}

TEST_F(BlockWords, SignOfAndIsZeroUseTheTolerance)
{
    // For sign_of the tolerance applies above zero only: 1e-8 counts as 0, but -1e-9 already gives
    // -1.
    const std::pair<float, float> signs[] = {
        {-1e-9f, -1.0f}, {0.0f, 0.0f}, {1e-8f, 0.0f}, {2e-7f, 1.0f}, {-5.0f, -1.0f}, {3.0f, 1.0f},
    };
    for (const auto &c : signs)
        EXPECT_EQ(sign_of(c.first), c.second) << c.first;

    // Here it applies on both sides, so -1e-8 is zero and -1e-6 is not.
    const std::pair<float, int> zeros[] = {{-1e-8f, 1}, {1e-6f, 0}, {0.0f, 1}, {-1e-6f, 0}};
    for (const auto &c : zeros)
        EXPECT_EQ(is_zero(c.first), c.second) << c.first;
}

TEST_F(BlockWords, NumbersAreReadAsScanfReadsThem)
{
    // Reading stops at the first character that cannot continue the number, so 1-2 gives 1; text
    // without a leading number gives 0.
    const std::pair<const char *, float> floats[] = {
        {"1000", 1000.0f}, {"10 ", 10.0f},  {"-", 0.0f},      {"+-5", 0.0f},
        {"1-2", 1.0f},     {"1.2.3", 1.2f}, {" -2.5", -2.5f}, {"", 0.0f},
    };
    for (const auto &c : floats)
        EXPECT_EQ(value_to_float(c.first), c.second) << '"' << c.first << '"';

    // Values beyond the range of int32_t stop at its limits instead of wrapping: 2147483648 reads
    // as 2147483647.
    const std::pair<const char *, int32_t> ints[] = {
        {"1500", 1500},
        {"  -12x", -12},
        {"ON", 0},
        {"1ON", 1},
        {"+-5", 0},
        {"", 0},
        {"2147483647", 2147483647},
        {"2147483648", INT32_MAX},
        {"99999999999", INT32_MAX},
        {"-99999999999", INT32_MIN},
        {"\t 3", 3},
    };
    for (const auto &c : ints)
        EXPECT_EQ(leading_integer(c.first), c.second) << '"' << c.first << '"';
}

} // namespace
