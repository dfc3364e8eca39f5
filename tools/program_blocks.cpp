/* Counting the NC blocks of a program file. */
#include "program_blocks.h"

#include <cstdio>

#include "nc_block.h"

long count_program_blocks(const std::string &path)
{
    std::FILE *file = std::fopen(path.c_str(), "rb");
    if (!file)
        return 0;
    /* Phase: read character by character, keeping of each line its first
     * two characters after the blanks that begin it, judged at the second
     * (any byte, a NUL too, is taken as it comes). */
    char start[3] = {0, 0, 0};
    int kept = 0; /* characters of start[] so far; 2: this line is judged */
    long blocks = 0;
    for (int c; (c = std::getc(file)) != EOF;) {
        if (c == '\n') {
            kept = 0;
            continue;
        }
        if (kept == 2 || (kept == 0 && (c == ' ' || c == '\t')))
            continue;
        start[kept++] = (char)c;
        if (kept == 2 && line_is_nc_block(start))
            ++blocks;
    }
    std::fclose(file);
    return blocks;
}
