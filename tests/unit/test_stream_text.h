/* The whole text of an open stream, read from its start (what was written
 * through it flushed first): the tests' way to see what a writer wrote. */
#ifndef H33_TEST_STREAM_TEXT_H
#define H33_TEST_STREAM_TEXT_H

#include <cstdio>
#include <string>

inline std::string text_of_stream(std::FILE *file)
{
    std::fflush(file);
    std::rewind(file);
    std::string text;
    char piece[4096];
    size_t n;
    while ((n = std::fread(piece, 1, sizeof piece, file)) > 0)
        text.append(piece, n);
    return text;
}

#endif
