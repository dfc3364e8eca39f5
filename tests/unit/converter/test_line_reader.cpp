/* The converter's line reader against fgets: the pieces of random files
 * read through the reader's buffer, and read in place as the time
 * estimate reads them. */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "block_scan.h"
#include "block_words.h"
#include "line_reader.h"
#include "test_random_source.h"
#include "valtor.h"

namespace {

/* A random text of up to 20 000 lines (at most about 500 KB, so that the
 * reader refills its buffer several times): one line in `long_one_in` of 90
 * to 260 characters, the others of 0 to 30, each character from
 * `character`; the last line end is there or not. */
template <class Character>
std::string random_lines(random_source &r, long long_one_in, Character character)
{
    std::string content;
    long lines = r.pick(0, 20000);
    for (long l = 0; l < lines; l++) {
        long length = r.pick(0, long_one_in - 1) == 0 ? r.pick(90, 260) : r.pick(0, 30);
        for (long i = 0; i < length; i++)
            content += character();
        if (l + 1 < lines || r.pick(0, 1))
            content += '\n';
    }
    return content;
}

/* `content` in two temporary files, both at their start: *reference for
 * fgets, and *source, which becomes the converter's source. */
void open_twice(const std::string &content, FILE **reference, FILE **source)
{
    *reference = tmpfile();
    *source = tmpfile();
    ASSERT_NE(*reference, nullptr);
    ASSERT_NE(*source, nullptr);
    std::fwrite(content.data(), 1, content.size(), *reference);
    std::fwrite(content.data(), 1, content.size(), *source);
    rewind(*reference);
    rewind(*source);
    start_source_reading(*source);
}

/* The source reader gives the pieces fgets gives, for random files of short,
 * long and empty lines, embedded NULs and carriage returns, with and without
 * a last line end. */
TEST(LineReader, SourcePiecesAsFgets)
{
    random_source r{8080};
    for (int file_number = 0; file_number < 60; file_number++) {
        std::string content = random_lines(r, 10, [&r]() {
            long k = r.pick(0, 99);
            return k == 0 ? '\0' : k == 1 ? '\r' : (char)r.pick(' ', '~');
        });
        FILE *a, *b;
        ASSERT_NO_FATAL_FAILURE(open_twice(content, &a, &b));
        for (long piece = 0;; piece++) {
            char expected[block_text_size], got[block_text_size];
            std::memset(expected, '#', sizeof expected);
            std::memset(got, '#', sizeof got);
            char *e = std::fgets(expected, block_text_size, a);
            char *g = read_source_piece(got);
            ASSERT_EQ(e == nullptr, g == nullptr) << "file " << file_number << " piece " << piece;
            if (e == nullptr)
                break;
            ASSERT_EQ(got, g);
            ASSERT_EQ(0, std::memcmp(expected, got, sizeof got))
                << "file " << file_number << " piece " << piece;
        }
        close_source(); /* closes b */
        std::fclose(a);
    }
    char line[block_text_size] = "kept";
    EXPECT_EQ(nullptr, read_source_piece(line)); /* no source */
    EXPECT_STREQ("kept", line);
}

/* Pieces read in place, as the time estimate reads them, are the pieces
 * fgets gives, and their words are those read_block_values finds in the
 * copied piece: random files of words, digits, blanks, signs, points, NULs
 * and carriage returns, lines short and over 99 characters, read through
 * several refills of the buffer. */
TEST(LineReader, PiecesReadInPlaceAsFgets)
{
    static const char characters[] = "XYZFNGIJ0123456789012345678901234567.- +\r";
    const uint32_t floats = letter_bit('X') | letter_bit('Y') | letter_bit('Z');
    const uint32_t integers = letter_bit('F') | letter_bit('N');
    random_source r{9090};
    long in_place = 0;
    for (int file_number = 0; file_number < 40; file_number++) {
        std::string content = random_lines(r, 20, [&r]() {
            return r.pick(0, 199) == 0 ? '\0' : characters[r.pick(0, sizeof characters - 2)];
        });
        FILE *a, *b;
        ASSERT_NO_FATAL_FAILURE(open_twice(content, &a, &b));
        for (long piece = 0;; piece++) {
            char expected[block_text_size];
            char *e = std::fgets(expected, block_text_size, a);
            block_values want, got;
            read_block_values(e, floats, integers, &want);
            const char *start = begin_piece_in_place();
            if (start != nullptr) {
                ASSERT_NE(e, nullptr) << "file " << file_number << " piece " << piece;
                end_piece_in_place(read_line_values(start, floats, integers, &got));
                in_place++;
            } else {
                char copy[block_text_size];
                char *g = read_source_piece(copy);
                ASSERT_EQ(e == nullptr, g == nullptr)
                    << "file " << file_number << " piece " << piece;
                if (e == nullptr)
                    break;
                read_block_values(g, floats, integers, &got);
            }
            ASSERT_EQ(want.occurs, got.occurs) << "file " << file_number << " piece " << piece;
            ASSERT_EQ(want.has_value, got.has_value)
                << "file " << file_number << " piece " << piece;
            for (char letter : {'X', 'Y', 'Z'}) {
                if (want.has_value & letter_bit(letter)) {
                    ASSERT_EQ(bits_of(want.number[letter - 'A']), bits_of(got.number[letter - 'A']))
                        << "file " << file_number << " piece " << piece << " " << letter;
                }
            }
            for (char letter : {'F', 'N'}) {
                if (want.has_value & letter_bit(letter)) {
                    ASSERT_EQ(want.integer[letter - 'A'], got.integer[letter - 'A'])
                        << "file " << file_number << " piece " << piece << " " << letter;
                }
            }
        }
        close_source(); /* closes b */
        std::fclose(a);
    }
    EXPECT_GT(in_place, 50000);                 /* most pieces were read where they lie */
    EXPECT_EQ(nullptr, begin_piece_in_place()); /* no source */
}

} // namespace
