// The report's texts: the strict UTF-8 validator that every writer uses,
// and the one rule for program texts (always Windows-1251).
#include <gtest/gtest.h>

#include <string>

#include "report_text.h"

namespace {

struct sequence_case {
    const char *what;
    std::string bytes;
    size_t length; // of the sequence at the start, 0: not one
};

TEST(ReportText, ValidatorAcceptsOnlyWellFormedSequences)
{
    const sequence_case cases[] = {
        {"ASCII", "A", 1},
        {"two bytes, U+0080", "\xC2\x80", 2},
        {"two bytes, U+07FF", "\xDF\xBF", 2},
        {"three bytes, U+0800", "\xE0\xA0\x80", 3},
        {"three bytes, U+D7FF, below the surrogates", "\xED\x9F\xBF", 3},
        {"three bytes, U+E000, above the surrogates", "\xEE\x80\x80", 3},
        {"four bytes, U+10000", "\xF0\x90\x80\x80", 4},
        {"four bytes, U+10FFFF", "\xF4\x8F\xBF\xBF", 4},
        {"overlong two-byte form of '/'", "\xC0\xAF", 0},
        {"overlong two-byte form of U+007F", "\xC1\xBF", 0},
        {"overlong three-byte form of U+07FF", "\xE0\x9F\xBF", 0},
        {"overlong four-byte form of U+FFFF", "\xF0\x8F\xBF\xBF", 0},
        {"high surrogate U+D800", "\xED\xA0\x80", 0},
        {"low surrogate U+DFFF", "\xED\xBF\xBF", 0},
        {"above U+10FFFF", "\xF4\x90\x80\x80", 0},
        {"lead byte F5", "\xF5\x80\x80\x80", 0},
        {"lead byte F7", "\xF7\xBF\xBF\xBF", 0},
        {"lead byte FF", "\xFF", 0},
        {"a continuation byte alone", "\x80", 0},
        {"cut short", "\xE0\xA0", 0},
        {"a second byte that does not continue", "\xD0\x41", 0},
        // Windows-1251 "Сё" happens to be the two-byte form of U+0478.
        {"Windows-1251 text that is valid UTF-8", "\xD1\xB8", 2},
    };
    for (const sequence_case &c : cases) {
        const unsigned char *bytes = (const unsigned char *)c.bytes.data();
        EXPECT_EQ(utf8_sequence_length(bytes, c.bytes.size()), c.length) << c.what;
    }
}

TEST(ReportText, InvalidBytesBecomeReplacementCharacters)
{
    // Each byte that does not begin a sequence is one U+FFFD (EF BF BD);
    // the valid sequences around them stay as they are.
    EXPECT_EQ(valid_utf8("a\xED\xA0\x80z"), "a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDz");
    EXPECT_EQ(valid_utf8("\xD0\xA1\xC0\xAF"), "\xD0\xA1\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(valid_utf8("\xF0\x90\x80\x80"), "\xF0\x90\x80\x80");
}

TEST(ReportText, ProgramTextIsAlwaysWindows1251)
{
    // "Сё" in Windows-1251 is D1 B8; as UTF-8, С is U+0421 (D0 A1) and ё
    // U+0451 (D1 91).  The bytes would pass as UTF-8 (U+0478), so a test
    // of validity would keep them wrongly.
    EXPECT_EQ(utf8_of_program_text("\xD1\xB8"), "\xD0\xA1\xD1\x91");
    // ASCII and the unassigned byte 0x98.
    EXPECT_EQ(utf8_of_program_text("N1 (\x98)"), "N1 (\xEF\xBF\xBD)");
}

#if !defined(_WIN32)
TEST(ReportText, FileNamesKeepTheirUtf8)
{
    EXPECT_EQ(utf8_of_file_name("/tmp/\xD0\x94\xD0\xB5\xD1\x82\xD0\xB0\xD0\xBB\xD1\x8C.ptp"),
              "/tmp/\xD0\x94\xD0\xB5\xD1\x82\xD0\xB0\xD0\xBB\xD1\x8C.ptp");
    EXPECT_EQ(utf8_of_file_name("/tmp/\xC4\xE5\xF2.ptp"),
              "/tmp/\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD.ptp");
}
#endif

} // namespace
