/* The words of a block: reading, editing and encoding them. */
#ifndef H33_BLOCK_WORDS_H
#define H33_BLOCK_WORDS_H

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "valtor.h"

/* Value of the first `letter` word of `block` (NULL: no block) copied into
 * `value` (cut to word_value_size - 1 characters); returns the whole count
 * of value characters, 0 when there is none (value then left as it was). */
int get_word(const char *block, char letter, char value[word_value_size]);

/* snprintf(destination, block_text_size, "%s", text): at most
 * block_text_max characters, always terminated. */
void copy_block_text(char destination[block_text_size], const char *text);
/* copy_block_text of a text that is itself a whole block buffer (a block
 * of at most block_text_max characters, terminated within it): the buffer
 * is copied whole, in one fixed-size copy that needs no search for the end
 * of the text.  The converter copies every block this way. */
inline void copy_block_buffer(char destination[block_text_size], const char source[block_text_size])
{
    std::memcpy(destination, source, block_text_size);
}

/* The words of `block` (NULL: none) in one pass into *values, the numbers
 * of the letters asked for as float_letters and integer_letters (bit
 * letter - 'A'), as block_values describes. */
void read_block_values(const char *block, uint32_t float_letters, uint32_t integer_letters,
                       block_values *values);
/* read_line_values, the same scan of a line read in place, is inline in
 * block_scan.h. */

/* Replaces or inserts the word `letter` `value` in the block.  Returns 0, or
 * -1 when the edited block would be longer than block_text_max characters:
 * the block is then left unchanged. */
int put_word(char block[block_text_size], char letter, const char *value);

/* The text after "F" for `feed`: an H33 feed code when feed_coding is 1,
 * else the plain number; "0000" for a feed of 0 or below. */
void encode_feed(int32_t feed, int32_t leading_digit, char text[word_value_size]);

/* An F value read back from a converted program, in mm/min (a rapid code
 * decoded as the code without its mark).  No other effect. */
int32_t decode_feed(int32_t value);
/* 1 when an F value read back is a feed code marked as rapid (feed coding
 * on, above 4000), else 0. */
int is_rapid_feed_code(int32_t value);

/* Removes every F word, with its whole value, from the block. */
void drop_feed_words(char *block);

/* -1 below zero, 0 within 1e-7 of it, 1 above: the sign a coordinate gives
 * an arc's tangent. */
float sign_of(float x);
/* 1 when |x| is at most 1e-7. */
int is_zero(float x);

/* `value` written as snprintf "%0*d" writes it with `width`; returns the
 * number of characters (at most 11 plus the padding), terminator written. */
int format_zero_padded(char *text, int32_t value, int width);
/* x printed with "%.3f", read back as a double and rounded to single. */
float rounded_to_thousandths(float x);

/* When the block has a value for N: replaces it by `number` (number_len
 * characters) as edit_block_word(block, 'N', number, origin) does and
 * returns 1 (-1 when that edit was refused); 0 when there is no N value,
 * the block unchanged.  *block_len is the block's length, set anew when
 * the edit changes it. */
int renumber_block(char block[block_text_size], size_t *block_len, const char *number,
                   size_t number_len, report_block_id origin);

#endif
