/* Counting the NC blocks of a program file. */
#include "program_blocks.h"

#include <cstdio>

namespace {

bool is_upper_letter(int c)
{
    return c >= 'A' && c <= 'Z';
}

bool is_value_start(int c)
{
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

} // namespace

long count_program_blocks(const std::string &path)
{
    std::FILE *file = std::fopen(path.c_str(), "rb");
    if (!file)
        return 0;
    /* Phase: read character by character, judging each line by its first
     * two characters after the blanks that begin it. */
    enum { LINE_START, AFTER_LETTER, LINE_REST } state = LINE_START;
    long blocks = 0;
    for (int c; (c = std::getc(file)) != EOF;) {
        if (c == '\n') {
            state = LINE_START;
            continue;
        }
        if (state == LINE_START) {
            if (c == ' ' || c == '\t')
                continue;
            state = is_upper_letter(c) ? AFTER_LETTER : LINE_REST;
        } else if (state == AFTER_LETTER) {
            if (is_value_start(c))
                ++blocks;
            state = LINE_REST;
        }
    }
    std::fclose(file);
    return blocks;
}
