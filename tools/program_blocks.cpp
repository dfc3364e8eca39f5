/* Counting the NC blocks of a program file. */
#include "program_blocks.h"

#include <cstdio>
#include <cstring>

#include "nc_block.h"

namespace {

/* Bytes read at once: large enough that a million-block program costs a
 * few hundred reads, small enough for the stack. */
const size_t read_block_bytes = 64 * 1024;

} // namespace

long count_program_blocks(const std::string &path, long enough)
{
    std::FILE *file = std::fopen(path.c_str(), "rb");
    if (!file)
        return 0;
    /* Phase: read the file in blocks; of each line keep its first two
     * characters after the blanks that begin it (any byte, a NUL too, is
     * taken as it comes), judge the line at the second, and skip to its
     * line feed with memchr.  The state carries over from one block to the
     * next, so a line split between two reads is judged as a whole.  The
     * reading ends once `enough` blocks are counted. */
    char buffer[read_block_bytes];
    char start[3] = {0, 0, 0};
    int kept = 0; /* characters of start[] so far; 2: this line is judged */
    long blocks = 0;
    for (size_t got; (enough <= 0 || blocks < enough) &&
                     (got = std::fread(buffer, 1, sizeof buffer, file)) != 0;) {
        const char *at = buffer;
        const char *end = buffer + got;
        while (at < end && (enough <= 0 || blocks < enough)) {
            if (kept == 2) {
                const char *line_end = (const char *)std::memchr(at, '\n', (size_t)(end - at));
                if (!line_end)
                    break;
                at = line_end + 1;
                kept = 0;
                continue;
            }
            char c = *at++;
            if (c == '\n') {
                kept = 0;
                continue;
            }
            if (kept == 0 && (c == ' ' || c == '\t'))
                continue;
            start[kept++] = c;
            if (kept == 2 && line_is_nc_block(start))
                ++blocks;
        }
    }
    std::fclose(file);
    return blocks;
}
