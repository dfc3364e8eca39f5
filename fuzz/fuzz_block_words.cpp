/* get_word, put_word, encode_feed, decode_feed and drop_feed_words on
 * arbitrary block texts.
 *
 * Input: a flags byte (bit 0: feed coding), a letter selector, a 32-bit
 * feed, a value length and the value, then the block text (cut to the 99
 * characters a block holds; a NUL ends it as it would in the buffer). */
#include <cstdint>
#include <cstring>
#include <string>

#include "block_words.h"
#include "fuzz_support.h"
#include "valtor.h"

// Each input is decoded into a letter, a feed, a value and a block text, and the word functions
// are run on them. Their results are compared with expectations worked out here independently,
// mostly from value_run, the local model of how far a word's value reaches. The check functions
// that modify a block work on their own copy, so they all start from the same text. The feed
// checks depend on valtor.settings.feed_coding, which is global and is set before each use.
static const char letters[] = "NXYZIJKFMSLG<\r\n 1+-.";

static bool is_value_char(char c)
{
    return (c >= '0' && c <= '9') || c == ' ' || c == '+' || c == '-' || c == '.';
}

// The count stops at the terminating NUL, which is no value character. Blanks count as part of the
// value: for "X 12.5Y3" the run after X is 5 characters.
static int value_run(const char *after_letter)
{
    int n = 0;
    while (is_value_char(after_letter[n]))
        n++;
    return n;
}

static void check_get_word(const char *block, char letter)
{
    char value[word_value_size];
    // The fill makes an untouched buffer recognisable when no value is found, and the NUL in the
    // last place keeps strspn and strlen inside the array.
    std::memset(value, 'Q', sizeof value);
    value[word_value_size - 1] = '\0';
    int n = get_word(block, letter, value);
    const char *p = std::strchr(block, letter);
    // Only the first occurrence of the letter counts. A NUL letter is excluded because strchr
    // would find the terminator, and p + 1 would then lie past the text.
    int expected = (p == nullptr || letter == '\0') ? 0 : value_run(p + 1);
    FUZZ_CHECK(n == expected, "get_word('%c') gave %d, the value run is %d", letter, n, expected);
    if (n == 0) {
        FUZZ_CHECK(std::strspn(value, "Q") == (size_t)word_value_size - 1,
                   "get_word without a value changed the buffer");
        return;
    }
    size_t copied = std::strlen(value);
    // get_word returns the length of the whole run even when the copy is cut to fit the buffer, so
    // the two lengths are checked separately.
    size_t want = (size_t)(n < word_value_size - 1 ? n : word_value_size - 1);
    FUZZ_CHECK(copied == want, "get_word copied %zu characters of %d", copied, n);
    FUZZ_CHECK(std::memcmp(value, p + 1, copied) == 0, "get_word copied other characters");
}

static void check_put_word(const char *original, char letter, const std::string &value)
{
    // The 8 bytes beyond a block's size keep their fill pattern unless put_word writes too far.
    char block[block_text_size + 8];
    std::memset(block, 0x5a, sizeof block);
    std::snprintf(block, block_text_size, "%s", original);
    const unsigned char guard = 0x5a;
    int result = put_word(block, letter, value.c_str());
    FUZZ_CHECK(result == 0 || result == -1, "put_word returned %d", result);
    for (size_t i = block_text_size; i < sizeof block; i++)
        FUZZ_CHECK((unsigned char)block[i] == guard, "put_word wrote past the block buffer");
    size_t len = std::strlen(block);
    FUZZ_CHECK(len <= (size_t)block_text_max, "put_word made a block of %zu characters", len);
    if (result == -1) {
        FUZZ_CHECK(std::strcmp(block, original) == 0, "a refused put_word changed the block");
        return;
    }
    /* Where the letter already had a value, that value is replaced whole:
     * reading the word back gives exactly the new value when the new value
     * is itself a complete value run. */
    const char *p = std::strchr(original, letter);
    // A letter that is absent or has no value is not covered by the read-back below; only the
    // general checks above apply to it.
    bool replaced = p != nullptr && value_run(p + 1) > 0;
    bool clean_value = !value.empty() && value_run(value.c_str()) == (int)value.size();
    // The letter can itself be a value character such as '1' or '-', so values that contain it are
    // left out.
    if (replaced && clean_value && std::strchr(value.c_str(), letter) == nullptr) {
        char back[word_value_size];
        int n = get_word(block, letter, back);
        FUZZ_CHECK(n == (int)value.size(),
                   "after put_word('%c', \"%s\") the word has %d characters", letter, value.c_str(),
                   n);
        // For example, putting "250" for X into "X10Y5" must give 5 - 2 + 3 = 6 characters,
        // "X250Y5".
        FUZZ_CHECK(std::strlen(original) - (size_t)value_run(p + 1) + value.size() == len,
                   "a replaced value changed the rest of the block");
    }
}

static void check_feed_codes(int32_t feed, int coding)
{
    valtor.settings.feed_coding = coding;
    char text[word_value_size + 8];
    std::memset(text, 0x5a, sizeof text);
    encode_feed(feed, 0, text);
    for (size_t i = word_value_size; i < sizeof text; i++)
        FUZZ_CHECK((unsigned char)text[i] == 0x5a, "encode_feed wrote past its buffer");
    // The search is bounded, so a missing terminator is reported instead of being read past.
    const void *end = std::memchr(text, 0, word_value_size);
    size_t len = end ? (size_t)((const char *)end - text) : (size_t)word_value_size;
    FUZZ_CHECK(len < (size_t)word_value_size, "encode_feed left no terminator");
    // Zero and negative feeds must give "0000" under both codings.
    if (feed <= 0) {
        FUZZ_CHECK(std::strcmp(text, "0000") == 0, "feed %d encoded as \"%s\"", feed, text);
        return;
    }
    if (coding == 0) {
        FUZZ_CHECK(std::atol(text) == feed, "plain feed %d written as \"%s\"", feed, text);
        FUZZ_CHECK(decode_feed(feed) == feed, "plain decode changed %d", feed);
        return;
    }
    // With coding on, feeds above 9999 are checked only for the buffer's bounds and the
    // terminator.
    if (feed <= 9999) {
        FUZZ_CHECK(len == 4 && text[0] == '0', "feed %d encoded as \"%s\"", feed, text);
        /* The code stands for the feed cut to two significant digits. */
        int32_t scale = feed >= 1000 ? 100 : feed >= 100 ? 10 : 1;
        // The integer division cuts and does not round: 1278 gives 1200, 567 gives 560, and 42
        // stays 42.
        int32_t expected = feed / scale * scale;
        int32_t back = decode_feed(std::atoi(text));
        FUZZ_CHECK(back == expected, "feed %d -> \"%s\" -> %d, expected %d", feed, text, back,
                   expected);
        FUZZ_CHECK(!is_rapid_feed_code(std::atoi(text)), "a code below 4000 marked as rapid");
    }
}

static void check_drop_feed_words(const char *original)
{
    char block[block_text_size];
    std::snprintf(block, sizeof block, "%s", original);
    drop_feed_words(block);
    FUZZ_CHECK(std::strchr(block, 'F') == nullptr, "drop_feed_words left an F: \"%s\"", block);
    FUZZ_CHECK(std::strlen(block) <= std::strlen(original),
               "drop_feed_words made the block longer");
    /* Everything that is not an F word stays, in order. */
    std::string kept;
    // This model drops an F together with its value run, blanks included: "X1F200 Y2" becomes
    // "X1Y2". An F without a value loses just the letter.
    for (const char *p = original; *p != '\0';) {
        if (*p == 'F') {
            p += 1 + value_run(p + 1);
            continue;
        }
        kept += *p++;
    }
    FUZZ_CHECK(kept == block, "drop_feed_words removed other text");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_input in{data, size, 0};
    unsigned flags = in.byte();
    // The size less one keeps the string's terminating NUL from being chosen as a letter.
    char letter = letters[in.byte() % (sizeof letters - 1)];
    int32_t feed = (int32_t)in.word();
    size_t value_len = in.byte() % 40;
    std::string value;
    // The value has at most 39 characters and ends early when the input runs out.
    for (size_t i = 0; i < value_len && in.at < in.size; i++)
        value += (char)in.byte();
    value = value.c_str(); /* a value text ends at its first NUL */
    std::string rest = in.rest();

    char block[block_text_size];
    std::snprintf(block, sizeof block, "%s", rest.c_str());

    valtor.settings.feed_coding = (int32_t)(flags & 1u);
    for (const char *l = "NXYZIJKFMSLG"; *l != '\0'; l++)
        check_get_word(block, *l);
    check_get_word(block, letter);
    FUZZ_CHECK(get_word(nullptr, 'X', block) == 0, "get_word without a block found a word");

    check_put_word(block, letter, value);
    check_put_word(block, 'F', value);
    check_put_word(block, 'N', value);
    check_drop_feed_words(block);
    check_feed_codes(feed, (int)(flags & 1u));
    // The remainder lies between -9999 and 9999, so large feeds also exercise the coded round
    // trip, which covers feeds up to 9999.
    check_feed_codes(feed % 10000, 1);
    valtor.settings.feed_coding = 1;
    (void)decode_feed(feed); /* any 32-bit value, sanitizers watch the arithmetic */
    return 0;
}
