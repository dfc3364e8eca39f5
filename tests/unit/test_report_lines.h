/* Output lines for the report tests, as the record gives them: a straight
 * move of a source block. */
#ifndef H33_TEST_REPORT_LINES_H
#define H33_TEST_REPORT_LINES_H

#include <cmath>
#include <cstdint>

#include "conversion_record.h"

/* Output line `out_line` (from source line `out_line`): a G01 move by x, y,
 * z mm in G17 at `feed` mm/min, programmed and written. */
inline report_line move_line(int32_t out_line, float x, float y, float z, int32_t feed)
{
    report_line line{};
    line.out_line = out_line;
    line.src_line = out_line;
    line.kind = line_source_block;
    line.motion = 1;
    line.plane = 17;
    line.has_move = 1;
    line.move_mm[0] = x;
    line.move_mm[1] = y;
    line.move_mm[2] = z;
    line.length_mm = std::sqrt(x * x + y * y + z * z);
    line.feed = line.programmed_feed = feed;
    return line;
}

#endif
