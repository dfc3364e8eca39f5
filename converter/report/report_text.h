/* The report's texts (report_text.cpp): every text a report file holds is
 * UTF-8, made by one rule for each kind of text, never by guessing.
 *
 * - Program text (block texts, the source's lines) and the plug-in's own
 *   messages are Windows-1251, the code page of every host text: they are
 *   always converted from it.
 * - File names are in the platform's encoding: bytes that are UTF-8 on
 *   Linux, the ANSI code page on Windows.
 *
 * One strict validator decides what is UTF-8: no overlong form, no
 * surrogate, nothing above U+10FFFF.  The writers pass only what it
 * accepts, so every report decodes with a strict decoder. */
#ifndef H33_REPORT_TEXT_H
#define H33_REPORT_TEXT_H

#include <cstddef>
#include <string>

/* The length (1 to 4) of the UTF-8 sequence at text[0, size), size at
 * least 1; 0 when the bytes there are not one. */
size_t utf8_sequence_length(const unsigned char *text, size_t size);

/* Windows-1251 program text or message text as UTF-8. */
std::string utf8_of_program_text(const char *text);

/* A file name as UTF-8: on Windows converted from the ANSI code page; on
 * other systems its bytes, each byte that does not begin a UTF-8 sequence
 * replaced by U+FFFD. */
std::string utf8_of_file_name(const char *path);

/* `text` with every byte that does not begin a strictly valid UTF-8
 * sequence replaced by U+FFFD. */
std::string valid_utf8(const std::string &text);

#endif
