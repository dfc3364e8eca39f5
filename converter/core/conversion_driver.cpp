/* Conversion driver: streams the source program through the feed limiting
 * into block_window and writes each block, renumbered, once no later braking
 * correction can reach it.
 *
 * Blocks leave the window only from the front, one or two at a time when
 * last_index reaches 18 or 19; last_index is 17 after every flush, so at
 * least 17 earlier blocks stay within reach of the backward pass. */
#include <cstdio>
#include <cstring>

#include "block_words.h"
#include "conversion_driver.h"
#include "conversion_events.h"
#include "feed_limit.h"
#include "file_identity.h"
#include "line_reader.h"
#include "output_replacement.h"
#include "run_log.h"
#include "valtor.h"

/* last_index values that make the driver write the oldest records. */
constexpr int32_t flush_one_at = 18;
constexpr int32_t flush_two_at = 19;
constexpr int32_t kept_after_flush = 17;

static void reset_conversion_state(void)
{
    converter_state *state = &valtor.state;
    state->sum_x = state->sum_y = state->sum_z = 0.0f;
    state->brake_state = brake_none;
    state->active_plane = plane_xy;
    state->next_block_number = 1;
    state->motion_mode = motion_line;
    state->feed_clamped = 0;
    state->modal_feed = 0;
    state->saved_feed = 0;
    state->output.length = 0;
    clear_block_window();
}

/* One piece of the source, at most block_text_max characters. */
static void read_source_line(text_line *line)
{
    line->text = read_source_piece(line->buffer);
    line->reasons = 0;
    observe_source_read(line, line->text);
}

/* The look-ahead's line becomes the current one, its origin with it. */
static void take_next_line(void)
{
    converter_state *state = &valtor.state;
    memcpy(state->current_line.buffer, state->next_line.buffer, block_text_size);
    state->current_line.text = state->current_line.buffer;
    state->current_line.origin = state->next_line.origin;
    state->current_line.reasons = state->next_line.reasons;
}

static int is_header_line(const char *line)
{
    return strchr(line, '%') == nullptr && strstr(line, "N00") == nullptr;
}

/* Writes what the output buffer holds.  0, or -1 when the write failed. */
static int flush_output(void)
{
    output_buffer *out = &valtor.state.output;
    size_t n = out->length;
    out->length = 0;
    if (valtor.trial)
        return 0; /* a trial writes nothing */
    if (n != 0 && fwrite(out->bytes, 1, n, valtor.state.output_file) != n)
        return -1;
    return 0;
}

/* fputs(text, output_file) through the output buffer: a text is at most
 * block_text_max characters, so it always fits once the buffer is flushed.
 * 0, or -1 when a write failed. */
static int write_text_of_length(const char *text, size_t n)
{
    output_buffer *out = &valtor.state.output;
    if (n > sizeof out->bytes - out->length && flush_output() != 0)
        return -1;
    memcpy(out->bytes + out->length, text, n);
    out->length += n;
    return 0;
}

static int write_text(const char *text)
{
    return write_text_of_length(text, strlen(text));
}

/* Renumbers a numbered block and writes it.  0, or -1 when the write
 * failed. */
static int write_block(block_record *record)
{
    converter_state *state = &valtor.state;
    char number[word_value_size];
    int number_len;
    int32_t wrap_at;
    if (valtor.settings.five_digit_numbering != 0) {
        number_len = format_zero_padded(number, state->next_block_number, 5); /* "%05ld" */
        wrap_at = 30000;
    } else {
        number_len = format_zero_padded(number, state->next_block_number, 3); /* "%03d" */
        wrap_at = 1000;
    }
    /* The length is taken before the renumbering, which keeps it. */
    size_t length = strlen(record->text);
    /* A block without an N value keeps no number and uses none; a refused
     * edit (reported) still uses its number. */
    if (renumber_block(record->text, &length, number, (size_t)number_len, record->origin) != 0) {
        state->next_block_number++;
        if (state->next_block_number >= wrap_at)
            state->next_block_number = 1;
    }
    observe_block_written(record, length);
    return write_text_of_length(record->text, length);
}

/* Drops the `written` oldest records: record i becomes what record
 * i + written was, for i = 0 .. kept_after_flush, and the records after
 * those keep what they held, as in a window of fixed place (a slot that a
 * later block does not fully assign keeps its old value). */
static void shift_window(int32_t written)
{
    converter_state *state = &valtor.state;
    const int32_t moved = kept_after_flush + 1;
    const block_record *tail = block_window(moved);
    int32_t start = state->window_start + written;
    if (start + window_size > window_store_size) {
        /* Back to the front of the store; the tail lies far behind. */
        memmove(&state->window_store[0], &state->window_store[start],
                (size_t)moved * sizeof(block_record));
        start = 0;
    }
    state->window_start = start;
    memmove(block_window(moved), tail, (size_t)(window_size - moved) * sizeof(block_record));
    state->last_index = kept_after_flush;
}

/* Writes the records that the window can no longer hold back. */
static int flush_window(void)
{
    converter_state *state = &valtor.state;
    int32_t written;
    if (state->last_index == flush_one_at)
        written = 1;
    else if (state->last_index == flush_two_at)
        written = 2;
    else
        return 0;
    for (int32_t i = 0; i < written; i++)
        if (write_block(block_window(i)) != 0)
            return -1;
    shift_window(written);
    return 0;
}

static int copy_header(void)
{
    converter_state *state = &valtor.state;
    read_source_line(&state->current_line);
    while (state->current_line.text != nullptr && is_header_line(state->current_line.text)) {
        log_message(log_note, "\n COMMENT=%s ", state->current_line.text);
        observe_header_written(state->current_line.text, strlen(state->current_line.text));
        if (write_text(state->current_line.text) != 0)
            return -1;
        read_source_line(&state->current_line);
    }
    return 0;
}

/* The last line "END" without a line end closes the program; so does the
 * "END" that the look-ahead leaves at the end of the source. */
static int ends_program(const text_line *line)
{
    /* The text is a line buffer: its first four bytes can be compared
     * whole, terminator included. */
    return line->text == nullptr || memcmp(line->text, "END", sizeof "END") == 0;
}

static int convert_blocks(void)
{
    converter_state *state = &valtor.state;
    read_source_line(&state->next_line);
    state->last_index = -1;
    while (state->current_line.text != nullptr) {
        state->last_index++;
        /* A -1 here is a braking failure that limit_block_feed has already
         * reported as a counted error (the window never fills: it is flushed
         * at flush_one_at and flush_two_at).  The conversion goes on, so
         * that the whole program is written and every error is listed. */
        limit_block_feed(state->current_line.text, state->next_line.text);
        if (flush_window() != 0)
            return -1;
        if (valtor.trial_ends_at_error && valtor.error_count > 0)
            return 0;
        if (ends_program(&state->next_line)) {
            observe_program_end();
            state->current_line.text = nullptr;
        } else {
            take_next_line();
        }
        read_source_line(&state->next_line);
    }
    for (int32_t i = 0; i <= state->last_index; i++)
        if (write_block(block_window(i)) != 0)
            return -1;
    return 0;
}

int Ptp_to_up(const char *source_path, const char *output_path)
{
    reset_conversion_state();

    if (open_source(source_path) != 0)
        return convert_source_failed;
    /* An output that names the source itself would replace the source. */
    if (names_same_file(source_path, output_path) || begin_output(output_path) != 0) {
        close_source();
        return convert_output_failed;
    }

    int status = convert_done;
    if (copy_header() != 0 || convert_blocks() != 0 || flush_output() != 0)
        status = convert_output_failed;
    if (close_source() != 0 && status == convert_done)
        status = convert_source_failed;
    if (status != convert_done) {
        abandon_output();
        return status;
    }
    return commit_output() == 0 ? convert_done : convert_output_failed;
}

int trial_conversion_errors(const char *source_path, int whole_count)
{
    conversion_observer *observer = valtor.observer;
    valtor.observer = nullptr;
    valtor.trial = 1;
    valtor.trial_ends_at_error = !whole_count;
    valtor.error_count = 0;
    reset_conversion_state();
    int errors = -1;
    if (open_source(source_path) == 0) {
        /* The output buffer is emptied without a write: nothing fails. */
        int converted = copy_header() == 0 && convert_blocks() == 0 && flush_output() == 0;
        if (close_source() == 0 && converted)
            errors = valtor.error_count;
    }
    valtor.trial = 0;
    valtor.trial_ends_at_error = 0;
    valtor.observer = observer;
    return errors;
}
