/* Word edits of the converter that can fail for lack of room.
 *
 * A block holds at most block_text_max characters.  An edit that would make
 * it longer is not made (put_word leaves the block as it was); the run must
 * then not pass for clean, so the refusal is a counted error that quotes the
 * block. */
#include <cstdio>

#include "block_edit.h"
#include "block_words.h"
#include "conversion_events.h"
#include "run_log.h"
#include "valtor.h"

int edit_block_word(char block[block_text_size], char letter, const char *value,
                    report_block_id origin)
{
    if (put_word(block, letter, value) == 0)
        return 0;
    observe_quoted_block(block, origin);
    char text[message_size];
    snprintf(text, sizeof text,
             "\n Кадр %s длиннее 99 символов после изменения - изменение не выполнено."
             " Скорректируйте исходную программу.\n",
             block);
    log_message(log_error_edit_refused, "%s", text);
    return -1;
}

void set_block_feed(int32_t index, int32_t feed)
{
    block_record *record = block_window(index);
    char code[word_value_size];
    record->feed = feed;
    encode_feed(feed, 0, code);
    edit_block_word(record->text, 'F', code, record->origin);
}

void set_block_feed_for(int32_t index, int32_t feed, uint32_t reason, int32_t braked_for)
{
    block_record *record = block_window(index);
    record->reasons |= reason;
    if (braked_for >= 0) {
        record->feed_before_lowering = record->feed;
        record->braked_for = block_window(braked_for)->origin;
    }
    set_block_feed(index, feed);
}
