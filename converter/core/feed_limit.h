/* The feed limiting of each block against the line after it. */
#ifndef H33_FEED_LIMIT_H
#define H33_FEED_LIMIT_H

#include "valtor.h"

/* Stores `block` as record last_index of block_window (the caller advances
 * last_index first) with its feed limited against the line after it,
 * next_line (NULL: none); inserts a braking or stop block after it when
 * the junction needs one (last_index then one more) and runs the backward
 * pass.  The look-ahead may read further source lines into
 * valtor.state.next_line.  block and next_line are whole line buffers of
 * block_text_size characters: both are edited in place and copied whole.
 * 0, or -1 when braking failed (a counted error, already reported) or
 * the window had no room for an inserted block. */
int limit_block_feed(char *block, char *next_line);

#endif
