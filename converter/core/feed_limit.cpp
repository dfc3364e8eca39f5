/* Feed limiting and braking insertion, one call per source block.
 *
 * Each block is limited to what the machine can do, stored as the newest
 * record of block_window, and compared with the line after it: before a
 * sharp change of direction a braking block "N000F<code>" is inserted, before
 * a line without a move the stop block "N000F0000", and brake_back lowers the
 * earlier feeds so that the machine can decelerate in time.
 *
 * One call runs in four phases: store the block (its feed limited), look
 * ahead to the next line that matters, decide the junction between the two,
 * and insert the pending block.  brake_state (brake_none ...
 * brake_state_feed, valtor.h) carries one call's decision into the next. */
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "backward_braking.h"
#include "block_edit.h"
#include "block_words.h"
#include "conversion_events.h"
#include "corner_feed.h"
#include "feed_arithmetic.h"
#include "feed_limit.h"
#include "line_reader.h"
#include "run_log.h"
#include "valtor.h"

/* The words of one line that the limiting looks at; lengths in mm. */
struct block_words {
    float move[3];
    float offsets[3];
    int has_move;
    int is_arc;
};

static const char cannot_brake_format[] =
    " Невозможно затормозиться в %d предыдущих кадрах. Скорректируйте исходную программу.\n";

static int word_present(const char *line, char letter, char value[word_value_size])
{
    return get_word(line, letter, value) > 0;
}

/* Hundredths of a millimetre in the text, mm as a single; 0 without a
 * value. */
static float read_length(const block_values *line, char letter)
{
    if (!(line->has_value & letter_bit(letter)))
        return 0.0f;
    return line->number[letter - 'A'] / 100.0f;
}

/* Reads the move and, for a move only, the centre offsets.  Absent words are
 * 0; a move with any offset is an arc. */
static void read_block_words(const block_values *line, block_words *words)
{
    const uint32_t axes = letter_bit('X') | letter_bit('Y') | letter_bit('Z');
    const uint32_t centres = letter_bit('I') | letter_bit('J') | letter_bit('K');
    *words = block_words{};
    if (line->block == nullptr || !(line->has_value & axes))
        return;
    words->has_move = 1;
    words->move[0] = read_length(line, 'X');
    words->move[1] = read_length(line, 'Y');
    words->move[2] = read_length(line, 'Z');
    if (!(line->has_value & centres))
        return;
    words->is_arc = 1;
    words->offsets[0] = read_length(line, 'I');
    words->offsets[1] = read_length(line, 'J');
    words->offsets[2] = read_length(line, 'K');
}

/* The letters whose values read_block_words takes. */
constexpr uint32_t words_read = letter_bit('X') | letter_bit('Y') | letter_bit('Z') |
                                letter_bit('I') | letter_bit('J') | letter_bit('K');

/* The F value of a line: 1 and *feed when it has one. */
static int read_feed(const block_values *line, int32_t *feed)
{
    if (line->block == nullptr || !(line->has_value & letter_bit('F')))
        return 0;
    *feed = line->integer['F' - 'A'];
    return 1;
}

/* The current line (the block being limited) and the look-ahead's next
 * line, whose provenance the feed edits add to. */
static text_line *current_line(void)
{
    return &valtor.state.current_line;
}
static text_line *next_line(void)
{
    return &valtor.state.next_line;
}

/* Writes a feed as the plain number, the form of the source program, into
 * the text of `owner`'s line, for `reason` (a feed_reason bit), which the
 * line's provenance keeps. */
static void put_plain_feed(char *line, int32_t feed, uint32_t reason, text_line *owner)
{
    char value[word_value_size];
    format_zero_padded(value, feed, 1); /* as "%d" */
    edit_block_word(line, 'F', value, owner->origin);
    owner->reasons |= reason;
}

/* The codes are searched from the first G: none can start before it, and a
 * block without a G has none.  One pass notes which of the six codes occur
 * anywhere after it; G01 goes before G02 before G03, G17 before G18 before
 * G19, whatever their order in the block. */
static void update_modal_codes(const block_values *line)
{
    converter_state *state = &valtor.state;
    if (!(line->occurs & letter_bit('G')))
        return;
    unsigned motion_codes = 0, plane_codes = 0; /* bit 0: G01 or G17, ... */
    for (const char *g = strchr(line->block, 'G'); g != nullptr; g = strchr(g + 1, 'G')) {
        if (g[1] == '0' && g[2] >= '1' && g[2] <= '3')
            motion_codes |= 1u << (g[2] - '1');
        else if (g[1] == '1' && g[2] >= '7' && g[2] <= '9')
            plane_codes |= 1u << (g[2] - '7');
    }
    for (int i = 0; i < 3; i++) {
        if (motion_codes & (1u << i)) {
            state->motion_mode = motion_line + i;
            break;
        }
    }
    for (int i = 0; i < 3; i++) {
        if (plane_codes & (1u << i)) {
            state->active_plane = plane_xy + i;
            break;
        }
    }
}

static void add_to_check_sums(const block_values *block, const block_words *words)
{
    if (block->has_value & letter_bit('X'))
        valtor.state.sum_x += words->move[0];
    if (block->has_value & letter_bit('Y'))
        valtor.state.sum_y += words->move[1];
    if (block->has_value & letter_bit('Z'))
        valtor.state.sum_z += words->move[2];
}

/* The centripetal limit of an arc, mm/min, rounded to three decimals as the
 * control prints it.  The squared radius goes under the root, not the
 * radius. */
static float centripetal_limit(const float offsets[3])
{
    float product = squared_length(offsets) * valtor.settings.centripetal_acceleration;
    float root = (float)std::sqrt((double)product);
    float limit = 60.0f * root;
    return rounded_to_thousandths(limit);
}

/* Reads the next piece of the source into next_line; NULL when the source
 * has ended (a read error ends it too; the driver checks for it). */
static char *read_following_line(void)
{
    text_line *line = &valtor.state.next_line;
    observe_next_folded();
    char *piece = read_source_piece(line->buffer);
    line->reasons = 0;
    observe_source_read(line, piece);
    if (piece != nullptr)
        return line->buffer;
    strcpy(line->buffer, "END");
    return nullptr;
}

/* Runs the backward pass from the newest record; a failure adds the
 * caller's summary to the pass's own error.  0, or -1 on failure. */
static int brake_from_last(void)
{
    if (brake_back(valtor.state.last_index) == 0)
        return 0;
    char text[message_size];
    snprintf(text, sizeof text, cannot_brake_format, window_size);
    log_message(log_error_window_braking, "%s", text);
    return -1;
}

/* Appends an inserted block after the current one.  The driver flushes the
 * window before it can fill up; -1 if it ever did not. */
static int insert_record(const char *text, int32_t feed)
{
    converter_state *state = &valtor.state;
    if (state->last_index + 1 >= window_size)
        return -1;
    const char *before = block_window(state->last_index)->text;
    size_t length = strlen(before);
    int before_ends_line = length == 0 || before[length - 1] == '\n';
    state->last_index++;
    block_record *record = block_window(state->last_index);
    /* The block before it may have no line end (the source's last line, or
     * a whole piece of a longer line): the inserted block then starts with
     * one, so that it stands on a line of its own.  Inserted texts are
     * short, so the line end always fits. */
    if (before_ends_line)
        copy_block_text(record->text, text);
    else
        snprintf(record->text, sizeof record->text, "\n%s", text);
    record->feed = feed;
    record->length = 0.0f;
    record->reasons = 0;
    record->feed_before_lowering = 0;
    record->braked_for = 0;
    return 0;
}

/* What the look-ahead leaves: the next line (NULL when absent) with its
 * words and feed. */
struct next_block {
    char *line;
    block_words words;
    int32_t feed;
    int states_feed;
};

/* The driver passes the look-ahead's line as the next block.  Its words are
 * kept with a copy of its text and taken again when the block's text is the
 * same (an edit of the line in between makes it differ): the words of a
 * text are the same whenever they are read.  The kept words name the copy
 * as their block. */
static const block_values *read_remembered_words(const char *line)
{
    read_words_memo *memo = &valtor.state.next_words;
    read_block_values(line, words_read, letter_bit('F'), &memo->values);
    if (line != nullptr) {
        copy_block_buffer(memo->text, line);
        memo->values.block = memo->text;
    }
    return &memo->values;
}

/* The words of the block: those kept, or those read into *read. */
static const block_values *recall_words(const char *block, block_values *read)
{
    const read_words_memo *memo = &valtor.state.next_words;
    if (memo->values.block != nullptr && strcmp(memo->text, block) == 0)
        return &memo->values;
    read_block_values(block, words_read, letter_bit('F'), read);
    return read;
}

/* Step past lines without a move that only restate a feed, so that their
 * feed does not cut a run of moves.  `moves` tells whether the current block
 * has a move. */
static void look_ahead(int moves, next_block *next)
{
    converter_state *state = &valtor.state;
    for (;;) {
        const block_values *values = read_remembered_words(next->line);
        read_block_words(values, &next->words);
        next->states_feed = read_feed(values, &next->feed);
        if (next->states_feed) {
            if ((float)next->feed > valtor.settings.max_feed) {
                next->feed = truncate_feed(valtor.settings.max_feed);
                put_plain_feed(next->line, next->feed, reason_highest_feed, next_line());
            }
        } else {
            next->feed = state->modal_feed;
        }
        if (state->feed_clamped == 1 && next->words.has_move) {
            if (!next->states_feed) {
                put_plain_feed(next->line, state->saved_feed, reason_short_move_restored,
                               next_line());
                next->feed = state->saved_feed;
                next->states_feed = 1;
            }
            state->feed_clamped = 0;
        }
        if (!(moves && !next->words.has_move && next->states_feed))
            return;
        char value[word_value_size];
        if (word_present(next->line, 'M', value) || word_present(next->line, 'L', value) ||
            word_present(next->line, 'G', value)) {
            drop_feed_words(next->line);
            next->states_feed = 0;
            next_line()->reasons |= reason_feed_word_dropped;
            return;
        }
        next->line = read_following_line();
        if (next->line == nullptr) {
            next->states_feed = 0;
            memset(&next->words, 0, sizeof next->words);
            return;
        }
    }
}

/* The current block as the first phase leaves it. */
struct current_block {
    block_words words;
    float squared_length; /* mm^2, of the move */
    int states_feed;      /* 1: the stored text gets the feed in force as its F word */
    int is_short_arc;     /* an arc whose squared length is below arc_brake_distance's */
    block_record *record; /* record last_index of block_window */
};

/* Phase 1: reads the block's words, limits its feed (the highest feed for
 * the first block, twice the reversal feed for a move of at most 0.21 mm,
 * the feed before such a move restored after it) and stores it as record
 * last_index.  Everything is read before the block is edited. */
static void store_block(char *block, current_block *current)
{
    converter_state *state = &valtor.state;
    const conversion_settings *settings = &valtor.settings;

    block_values read;
    const block_values *values = recall_words(block, &read);
    update_modal_codes(values);

    block_words *words = &current->words;
    read_block_words(values, words);
    add_to_check_sums(values, words);
    current->squared_length = squared_length(words->move);

    int32_t stated_feed;
    int states_feed = read_feed(values, &stated_feed);
    if (states_feed) {
        state->modal_feed = stated_feed;
        if (state->last_index == 0 && (float)state->modal_feed > settings->max_feed) {
            state->modal_feed = truncate_feed(settings->max_feed);
            put_plain_feed(block, state->modal_feed, reason_highest_feed, current_line());
        }
    }
    int32_t feed = state->modal_feed;

    if (words->has_move) {
        /* A move of at most 0.21 mm runs at no more than twice the reversal
         * feed; the feed before it is restored at the next move. */
        float short_move_feed = 2.0f * settings->reverse_feed_limit;
        if ((double)current->squared_length <= 0.0441 && (float)feed > short_move_feed) {
            state->saved_feed = feed;
            feed = state->modal_feed = truncate_feed(short_move_feed);
            put_plain_feed(block, feed, reason_short_move, current_line());
            states_feed = 1;
            state->feed_clamped = 1;
        }
        if (state->brake_state != brake_none && !states_feed) {
            states_feed = 1;
            if (state->feed_clamped == 1) {
                put_plain_feed(block, state->saved_feed, reason_short_move_restored,
                               current_line());
                feed = state->modal_feed = state->saved_feed;
                state->feed_clamped = 0;
            }
        }
    }

    block_record *record = block_window(state->last_index);
    copy_block_buffer(record->text, block);
    record->reasons = valtor.state.current_line.reasons;
    record->feed_before_lowering = 0;
    record->braked_for = 0;
    if (states_feed)
        record->feed = feed;
    else if (state->last_index == 0)
        record->feed = 0;
    else if (words->has_move)
        record->feed = feed;
    record->length = words->has_move ? (float)std::sqrt((double)current->squared_length) : 0.0f;

    float arc_brake_squared = settings->arc_brake_distance * settings->arc_brake_distance;
    current->states_feed = states_feed;
    current->is_short_arc = words->is_arc && current->squared_length < arc_brake_squared;
    current->record = record;
    observe_block_stored(record, words->move, words->offsets, words->has_move, words->is_arc);
}

/* Phase 2, its end: an arc ahead runs at no more than its centripetal
 * limit, written into its line. */
static void limit_next_arc(next_block *next)
{
    if (!next->words.is_arc)
        return;
    float limit = centripetal_limit(next->words.offsets);
    if ((float)next->feed > limit) {
        next->feed = truncate_feed(limit);
        put_plain_feed(next->line, next->feed, reason_centripetal, next_line());
        next->states_feed = 1;
    }
}

/* Phase 3: a short arc is not braked inside, so it runs whole at the feed
 * of what follows; then the junction sets brake_state: a stop block after
 * a move that no move follows (brake_after_stop), a braking block at a
 * corner slower than both feeds (brake_after_corner, the corner feed in
 * *corner), or the feed in force for a move after a line without one
 * (brake_state_feed).  0, or -1 when braking to the slowed arc failed. */
static int decide_junction(const current_block *current, const next_block *next, float *corner)
{
    converter_state *state = &valtor.state;
    const block_words *words = &current->words;
    if (current->is_short_arc && state->modal_feed > next->feed) {
        state->modal_feed = next->feed;
        set_block_feed_for(state->last_index, next->feed, reason_arc_braking, -1);
        if (brake_from_last() != 0)
            return -1;
    }

    *corner = 0.0f;
    if (words->has_move && !next->words.has_move) {
        state->brake_state = brake_after_stop;
    } else if (words->has_move && next->words.has_move &&
               (float)next->feed > valtor.settings.reverse_feed_limit) {
        if (corner_feed(words->move, words->offsets, words->is_arc, next->words.move,
                        next->words.offsets, next->words.is_arc, corner) &&
            (float)next->feed > *corner && (float)state->modal_feed > *corner)
            state->brake_state = brake_after_corner;
    } else if (!words->has_move && next->words.has_move && !next->states_feed) {
        state->brake_state = brake_state_feed;
    }
    return 0;
}

/* The line end of a block text: "\r\n" when it ends so (a CR LF source
 * read where a line keeps its carriage return), else "\n".  An inserted
 * block takes the line end of the block it follows, so a CR LF program
 * stays CR LF throughout. */
static const char *line_end_of(const char *text)
{
    size_t length = strlen(text);
    return length >= 2 && text[length - 2] == '\r' && text[length - 1] == '\n' ? "\r\n" : "\n";
}

/* Phase 4: the stored block gets its F word, then what the junction asks
 * for: at a corner the braking block after it (a short arc is itself
 * slowed to the corner feed instead), before a line without a move the
 * stop block, each followed by the backward pass.  0, or -1 when braking
 * failed or the window had no room. */
static int insert_pending_block(const current_block *current, float corner)
{
    converter_state *state = &valtor.state;
    if (current->states_feed) {
        char code[word_value_size];
        encode_feed(state->modal_feed, 0, code);
        edit_block_word(current->record->text, 'F', code, current->record->origin);
    }

    if (state->brake_state == brake_after_corner) {
        int32_t corner_limit = truncate_feed(corner);
        char code[word_value_size];
        encode_feed(corner_limit, 0, code);
        if (current->is_short_arc) {
            set_block_feed_for(state->last_index, corner_limit, reason_corner, -1);
        } else {
            char text[block_text_size];
            size_t code_length = strlen(code); /* at most word_value_size - 1 */
            memcpy(text, "N000F", 5);
            memcpy(text + 5, code, code_length);
            const char *end = line_end_of(current->record->text);
            memcpy(text + 5 + code_length, end, strlen(end) + 1);
            if (insert_record(text, corner_limit) != 0)
                return -1;
            observe_block_inserted(block_window(state->last_index), line_corner_braking);
        }
        return brake_from_last();
    }
    if (state->brake_state == brake_after_stop) {
        if (insert_record(strcmp(line_end_of(current->record->text), "\n") == 0 ? "N000F0000\n"
                                                                                 : "N000F0000\r\n",
                          0) != 0)
            return -1;
        observe_block_inserted(block_window(state->last_index), line_stop);
        if (brake_from_last() != 0)
            return -1;
        state->brake_state = brake_none;
    }
    return 0;
}

int limit_block_feed(char *block, char *next_line)
{
    converter_state *state = &valtor.state;

    /* Phase 1: store the block, then brake the earlier records to it. */
    current_block current;
    store_block(block, &current);
    if (brake_from_last() != 0)
        return -1;

    /* Phase 2: look ahead past the lines that only restate a feed. */
    state->brake_state = brake_none;
    next_block next = {next_line, {}, 0, 0};
    look_ahead(current.words.has_move, &next);
    limit_next_arc(&next);

    /* Phase 3: decide the junction. */
    float corner;
    if (decide_junction(&current, &next, &corner) != 0)
        return -1;

    /* Phase 4: insert the pending block. */
    return insert_pending_block(&current, corner);
}
