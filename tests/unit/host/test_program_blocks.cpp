// h33host's count of a program's NC blocks (tools/program_blocks.cpp):
// the lines that line_is_nc_block takes, however the file's reads split
// them, or as many of them as are enough.
#include <algorithm>
#include <fstream>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "nc_block.h"
#include "program_blocks.h"
#include "test_scratch_folder.h"

namespace {

std::string written_file(const std::string &name, const std::string &text)
{
    std::string path = (fresh_scratch_folder() / name).string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// The count stated line by line: split at the line feeds, skip the blanks
// that begin a line, judge its first two characters.
long blocks_line_by_line(const std::string &text)
{
    long blocks = 0;
    size_t begin = 0;
    while (begin <= text.size()) {
        size_t end = text.find('\n', begin);
        if (end == std::string::npos)
            end = text.size();
        size_t first = text.find_first_not_of(" \t", begin);
        if (first != std::string::npos && first + 2 <= end) {
            std::string start = text.substr(first, 2);
            blocks += line_is_nc_block(start.c_str()) ? 1 : 0;
        }
        begin = end + 1;
    }
    return blocks;
}

TEST(ProgramBlocks, CountsTheLinesThatStartWithAnAddressWord)
{
    struct count_case {
        const char *what;
        std::string text;
        long blocks;
    } cases[] = {
        {"empty file", "", 0},
        {"numbered blocks", "%\nN010G01X1\nN020X2\n", 2},
        {"blanks and tabs before a word", "  G01 X1\n\t\tX-5\n \t Y.5\n", 3},
        {"last line without a line feed", "N1\nN2", 2},
        {"comments, percent and text", "(N10)\n%\nEND\nN\nn10\n\n", 0},
        {"a lone letter at the end", "X", 0},
        {"carriage returns stay in the line", "N1\r\n\rN2\r\n", 1},
        {"a NUL byte as the value", std::string("N\0\nG1\n", 6), 1},
        {"a NUL byte first", std::string("\0N1\nN1\n", 7), 1},
        {"signs and points as values", "X+1\nX-1\nX.1\nX,1\n", 3},
    };
    for (const count_case &c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = written_file("program.src", c.text);
        EXPECT_EQ(count_program_blocks(path, 0), c.blocks);
        EXPECT_EQ(count_program_blocks(path, 1), std::min(c.blocks, 1L));
        EXPECT_EQ(blocks_line_by_line(c.text), c.blocks);
    }
}

TEST(ProgramBlocks, AnUnreadableFileHoldsNoBlock)
{
    EXPECT_EQ(count_program_blocks((fresh_scratch_folder() / "missing.src").string(), 0), 0);
}

// Files of short lines, blanks and lines longer than one read, so that
// lines, their leading blanks and their first two characters fall across
// the boundaries of the reads.
TEST(ProgramBlocks, CountsAsLineByLineWhereverTheReadsSplitTheLines)
{
    std::mt19937 random(2026);
    const char pieces[] = "NGX01+-. \t\n\rA(%";
    for (int file = 0; file < 30; ++file) {
        std::string text;
        size_t length = random() % 300000;
        while (text.size() < length) {
            if (random() % 20000 == 0)
                text.append(random() % 140000, random() % 2 ? ' ' : 'X');
            text += pieces[random() % (sizeof pieces - 1)];
        }
        SCOPED_TRACE("file " + std::to_string(file));
        std::string path = written_file("random.src", text);
        long blocks = blocks_line_by_line(text);
        EXPECT_EQ(count_program_blocks(path, 0), blocks);
        for (long enough : {1L, 7L, blocks, blocks + 1})
            EXPECT_EQ(count_program_blocks(path, enough), std::min(blocks, enough)) << enough;
    }
}

} // namespace
