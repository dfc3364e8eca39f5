/* Windows-1251 to UTF-8 for printing. */
#include <cstring>
#include <string>

#ifndef _WIN32
#include <iconv.h>
#endif

#include "test_host_fixture.h"

TEST(Cp1251Test, AsciiAndCyrillicConvert)
{
    char out[64];
    // The returned length leaves out the terminator: three letters, the line feed and the digit
    // make 5.
    EXPECT_EQ(5u, sim_cp1251_to_utf8("abc\n1", out, sizeof out));
    EXPECT_STREQ("abc\n1", out);
    /* "Привет" and "Ёё№" written as Windows-1251 bytes. */
    sim_cp1251_to_utf8("\xCF\xF0\xE8\xE2\xE5\xF2", out, sizeof out);
    EXPECT_STREQ("\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", out);
    // Output length varies by character: the first two bytes become two UTF-8 bytes each, the
    // third becomes three, 7 in all.
    sim_cp1251_to_utf8("\xA8\xB8\xB9", out, sizeof out);
    EXPECT_STREQ("\xD0\x81\xD1\x91\xE2\x84\x96", out);
}

TEST(Cp1251Test, OutputIsCutOnAWholeCharacter)
{
    // The capacity counts the terminator. With 3 there is room for two text bytes, but 'a' and the
    // two-byte letter need three, so the letter is dropped whole; 4 holds both, and 5 the final
    // 'b' too.
    struct cut_case {
        size_t capacity;
        const char *expected;
    };
    /* "aЖb": 'Ж' takes two bytes in UTF-8. */
    const cut_case cases[] = {{1, ""},
                              {2, "a"},
                              {3, "a"},
                              {4, "a\xD0\x96"},
                              {5, "a\xD0\x96"
                                  "b"}};
    for (const cut_case &c : cases) {
        char out[8];
        // Filled with a non-zero byte, so that a terminator found below can only come from the
        // call.
        std::memset(out, '#', sizeof out);
        // The literal is split because 'b' is a hex digit and would otherwise be read as part of
        // the \xC6 escape.
        size_t length = sim_cp1251_to_utf8("a\xC6"
                                           "b",
                                           out, c.capacity);
        EXPECT_STREQ(c.expected, out) << c.capacity;
        EXPECT_EQ(std::strlen(c.expected), length) << c.capacity;
    }
}

#ifndef _WIN32
/* Our table against the system's converter, byte by byte. */
TEST(Cp1251Test, EveryUpperByteMatchesTheSystemConverter)
{
    iconv_t converter = iconv_open("UTF-8", "CP1251");
    if (converter == reinterpret_cast<iconv_t>(-1))
        GTEST_SKIP() << "no CP1251 converter on this system";
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        if (byte == 0x98)
            continue; /* unassigned in Windows-1251 */
        char in[2] = {static_cast<char>(byte), 0};
        // iconv writes no terminator; the zeroed array, with one byte held back from out_left,
        // supplies it.
        char expected[8] = {};
        char *in_at = in, *out_at = expected;
        size_t in_left = 1, out_left = sizeof expected - 1;
        ASSERT_NE(static_cast<size_t>(-1), iconv(converter, &in_at, &in_left, &out_at, &out_left))
            << byte;
        char out[8];
        sim_cp1251_to_utf8(in, out, sizeof out);
        EXPECT_STREQ(expected, out) << std::hex << byte;
    }
    iconv_close(converter);
}
#endif
