/* Word edits of blocks in block_window that report a refused edit. */
#ifndef H33_BLOCK_EDIT_H
#define H33_BLOCK_EDIT_H

#include <cstdint>

#include "valtor.h"

/* put_word, with a refused edit (the block would outgrow block_text_max)
 * reported as a counted error (code -70) that quotes the block, the text
 * of the line of `origin` (for the report; 0: none).  0, or -1 when the
 * block was left unchanged. */
int edit_block_word(char block[block_text_size], char letter, const char *value,
                    report_block_id origin);
/* Record `index` of block_window runs at `feed` mm/min: its feed is set
 * and its F word becomes the feed's text (encode_feed), as
 * edit_block_word writes it.  The feed limiting and the backward pass
 * lower feeds through it. */
void set_block_feed(int32_t index, int32_t feed);
/* set_block_feed for `reason` (a feed_reason bit), which the record's
 * provenance keeps; `braked_for` is the record the backward pass lowers it
 * for (its provenance then keeps that record's origin and the feed before
 * the edit), -1 for an edit of the feed limiting. */
void set_block_feed_for(int32_t index, int32_t feed, uint32_t reason, int32_t braked_for);

#endif
