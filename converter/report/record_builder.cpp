/* The record builder: builds the conversion record from the events of
 * the conversion (observed_events.h), on the observer's thread.
 *
 * A line in the making is an observed_block, kept in a small pool under
 * its id, the `origin` that the converter's line buffers and window
 * records carry: whatever the converter does to a buffer or a record is
 * told to the line it becomes through that id.  A written line waits among
 * the pending lines until the line it was braked for is written and no
 * more text can be added to it; then it goes, in order, to the report's
 * thread (report_pipeline.h), which also gets the written text: there the
 * report's own time estimate (report_time.h) times it and it goes to the
 * report files (take_report_line).  Line numbers that are not known yet
 * (the output line of a record written later) are kept as references to
 * the block's id and filled when it is written.  An error place waits
 * among the open places, with its errors, until the lines it quotes are
 * known; then it goes to the report files (take_report_place), in order,
 * and leaves the builder. */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <new>

#include "block_scan.h"
#include "block_words.h"
#include "fifo_queue.h"
#include "nc_block.h"
#include "number_reader.h"
#include "observed_events.h"
#include "report_pipeline.h"
#include "report_text.h"
#include "run_log.h"

/* A line of the output in the making. */
struct observed_block {
    report_line line;                  /* out_line, feed, time: filled when written */
    int64_t id;                        /* unique within the run, 0: no block */
    int32_t referenced;                /* 1: a reference waits for its output line */
    int32_t states_source_feed;        /* 1: the piece as read has an F value */
    int64_t braked_for_id;             /* the block the last backward lowering braked for */
    uint32_t carried_reasons;          /* the reasons of the converter's modal feed when stored */
    char source_text[block_text_size]; /* the piece as read, "" for inserted blocks */
    kept_text line_text;               /* its source line's text from the line's start */
};

/* A line number that waits for the block `id` to be written. */
enum reference_kind : int32_t {
    reference_error_line = 0,  /* out_lines[position] of error `index` (in listing order) */
    reference_braked_for = 1,  /* braked_for_line of pending output line `index` */
    reference_folded_next = 2, /* folded[index].next_out_line */
};
struct pending_reference {
    int64_t id;
    int32_t kind;
    int32_t index;
    int32_t position;
};

/* A written line that is not complete yet. */
struct pending_line {
    report_line line;
    int32_t waits_for_braked_for; /* 1: the line it was braked for is not written yet */
    report_line_texts texts;      /* as written so far, and its source line */
};

/* A quote that the next counted error takes. */
struct pending_quote {
    int64_t id; /* 0: a text of no known line */
    int32_t src_line;
    std::string text;   /* the quoted text, UTF-8 */
    std::string source; /* the source line's text, UTF-8 */
};

/* An error place not handed on yet. */
struct open_place {
    report_place place; /* place.errors: indices in listing order */
    int32_t quotes;     /* its errors' quotes of known blocks */
    int32_t waits;      /* those of them whose output line is not known yet */
};

/* The blocks in the making: those of the window's records (at most
 * window_size, each with the id after the one before, inserted blocks
 * included), the current and the next line.  Ids are given in turn and a
 * stepped-over line gives its id back, so the live ids span fewer than
 * window_size + 4 and never meet in a pool of this size. */
constexpr int64_t block_pool_size = 64;
static_assert(block_pool_size >= window_size + 4 && (block_pool_size & (block_pool_size - 1)) == 0,
              "the pool holds every block in the making, addressed by id bits");

struct record_builder {
    conversion_record *record;
    observed_block pool[block_pool_size];
    /* The source as read: lines begun, whether the last piece left its line
     * open, the source's modal feed. */
    int32_t source_line;
    int32_t source_line_open;
    kept_text line_start; /* the text of the source line being read */
    int32_t nc_blocks;    /* source lines that are NC blocks (nc_block.h) */
    int32_t programmed_feed;
    int32_t folded_first; /* the folded lines before the next block: first index */
    int32_t folded_count;
    /* The reasons of the feed the converter holds as modal. */
    uint32_t modal_reasons;
    uint32_t saved_reasons; /* those of the feed a short move saved */
    /* The output as written. */
    int32_t out_lines_begun;
    int32_t out_line_open;
    int32_t feed_in_force;
    int32_t feed_set_at;
    uint32_t reasons_in_force;
    std::vector<pending_reference> references;
    /* Errors: the quotes and the need the next one takes, the errors
     * recorded and the places begun so far. */
    std::vector<pending_quote> quotes;
    report_need need;
    int32_t last_error_was_braking;
    int32_t errors_begun;
    int32_t places_begun;
    /* The written lines not complete yet, in output order, and the report
     * thread that times them and writes them. */
    fifo_queue<pending_line> pending;
    report_pipeline *pipeline;
    /* The places not handed on yet, in order (place numbers from
     * places_handed + 1 on), and their errors, in listing order (indices
     * from errors_handed on).  A place waits here only until the blocks it
     * quotes are written or can no longer be (their ids reused), and the
     * newest until an error may no longer join it: so only the places of
     * errors about the blocks of the window and the lines just read wait. */
    std::deque<open_place> open_places;
    std::deque<report_error> open_errors;
    int32_t places_handed;
    int32_t errors_handed;
};

static const char *const line_kind_names[output_line_kind_count] = {"header", "source",
                                                                    "corner_braking", "stop"};
static const char *const reason_names[feed_reason_count] = {
    "highest_feed",      "short_move", "short_move_restored",
    "centripetal",       "corner",     "backward_braking",
    "arc_braking",       "feed_code",  "feed_word_dropped",
    "feed_line_skipped", "stop",       "feed_not_coded"};

const char *report_line_kind_name(int32_t kind)
{
    return kind >= 0 && kind < output_line_kind_count ? line_kind_names[kind] : nullptr;
}

const char *report_reason_name(uint32_t reason_bit)
{
    for (int i = 0; i < feed_reason_count; i++)
        if (reason_bit == (1u << i))
            return reason_names[i];
    return nullptr;
}

const char *report_folded_kind_name(int32_t kind)
{
    switch (kind) {
    case folded_feed_line: return "feed_line";
    case folded_end_line: return "end_line";
    default: return nullptr;
    }
}

const char *report_need_kind_name(int32_t kind)
{
    switch (kind) {
    case need_none: return "none";
    case need_window_braking: return "window_braking";
    case need_arc_braking: return "arc_braking";
    default: return nullptr;
    }
}

/* Adds a line to a place's list unless it is there already. */
static void add_once(std::vector<int32_t> *lines, int32_t line)
{
    for (int32_t l : *lines)
        if (l == line)
            return;
    lines->push_back(line);
}

/* Runs a step of the observer that may need memory.  When none is left,
 * the record is marked incomplete (no report is then written from it) and
 * later steps add nothing more. */
template <typename Step>
static void guarded(record_builder *o, Step step)
{
    conversion_record *record = o->record;
    if (record->incomplete)
        return;
    try {
        step();
    } catch (const std::bad_alloc &) {
        record->incomplete = 1;
    }
}

record_builder *start_record_builder(conversion_record *record, report_pipeline_taker taker)
{
    record_builder *builder = new (std::nothrow) record_builder();
    if (builder == nullptr)
        return nullptr;
    builder->record = record;
    builder->folded_first = -1;
    builder->pipeline = start_report_pipeline(record, taker);
    if (builder->pipeline == nullptr) {
        delete builder;
        return nullptr;
    }
    return builder;
}

report_pipeline *record_builder_pipeline(const record_builder *builder)
{
    return builder->pipeline;
}

report_pipeline *end_record_builder(record_builder *builder)
{
    if (builder == nullptr)
        return nullptr;
    report_pipeline *pipeline = builder->pipeline;
    delete builder;
    return pipeline;
}

/* The pending line of output line `out_line`, NULL when it is not
 * pending. */
static pending_line *pending_of(record_builder *o, int32_t out_line)
{
    fifo_queue<pending_line> &pending = o->pending;
    if (pending.empty())
        return nullptr;
    int64_t k = (int64_t)out_line - pending.front().line.out_line;
    return k >= 0 && k < (int64_t)pending.size() ? &pending[(size_t)k] : nullptr;
}

/* Hands the complete lines at the front to the report thread: every line
 * when `all`, else those whose braked-for line is known and that no later
 * text can continue (a later line has begun, or the line has its end). */
static void pass_complete_lines(record_builder *o, bool all)
{
    while (!o->pending.empty()) {
        const pending_line &front = o->pending.front();
        bool closed = front.line.out_line < o->out_lines_begun || !o->out_line_open;
        if (!all && (front.waits_for_braked_for || !closed))
            return;
        hand_over_line(o->pipeline, front.line, front.texts);
        o->pending.pop_front();
    }
}

/* The open place numbered `number` (1-based, not handed on yet). */
static open_place *open_place_of(record_builder *o, int32_t number)
{
    return &o->open_places[(size_t)(number - 1 - o->places_handed)];
}

/* The error of index `index` in listing order (its place not handed on
 * yet). */
static report_error *open_error_of(record_builder *o, int32_t index)
{
    return &o->open_errors[(size_t)(index - o->errors_handed)];
}

/* Hands on the complete places, in order, with their errors and their
 * lines gathered from the errors' quotes: a place is complete when the
 * output lines of the blocks it quotes are all known, and once a newer
 * place has begun when it quotes no known block or ends with a braking
 * error (until then an error may still join it); with `all`, every
 * place. */
static void hand_places_on(record_builder *o, bool all)
{
    while (!o->open_places.empty()) {
        open_place &front = o->open_places.front();
        bool newest = o->open_places.size() == 1;
        bool complete =
            front.waits == 0 && !(newest && (front.quotes == 0 || o->last_error_was_braking));
        if (!all && !complete)
            return;
        report_place place = std::move(front.place);
        std::deque<report_error> errors;
        for (size_t k = 0; k < place.errors.size(); k++) {
            errors.push_back(std::move(o->open_errors.front()));
            o->open_errors.pop_front();
            for (int32_t line : errors.back().out_lines)
                if (line != 0)
                    add_once(&place.out_lines, line);
        }
        o->open_places.pop_front();
        o->places_handed++;
        o->errors_handed += (int32_t)place.errors.size();
        hand_over_place(o->pipeline, &place, &errors);
    }
}

/* The output is complete: every line still waiting goes to the report
 * (a line braked for a line that was never written names none), and its
 * last lines are timed there; the output lines of a place are known once
 * its errors' blocks are written, and the places not handed on yet go
 * now. */
static void build_output_end(record_builder *o)
{
    conversion_record *record = o->record;
    record->source_lines = o->source_line;
    record->no_nc_block = o->nc_blocks == 0;
    guarded(o, [&] {
        pass_complete_lines(o, true);
        hand_over_output_end(o->pipeline);
    });
    guarded(o, [&] { hand_places_on(o, true); });
}

static observed_block *block_of_id(record_builder *o, int64_t id)
{
    return &o->pool[id & (block_pool_size - 1)];
}

static void resolve_references(record_builder *o, observed_block *block, int32_t out_line);

/* A block of a new id, empty.  The block whose place in the pool it takes
 * (block_pool_size ids before it) is out of the making and will never be
 * written: what still waits for its line gets none now, as it would at
 * the end. */
static observed_block *new_block(record_builder *o, int64_t id)
{
    observed_block *block = block_of_id(o, id);
    if (block->referenced)
        guarded(o, [&] { resolve_references(o, block, 0); });
    /* Empty as observed_block() is, but for the texts' rooms past their
     * terminators, which nothing reads (a piece is read up to its NUL, a
     * kept text up to its size). */
    block->line = report_line();
    block->id = id;
    block->referenced = 0;
    block->states_source_feed = 0;
    block->braked_for_id = 0;
    block->carried_reasons = 0;
    block->source_text[0] = '\0';
    block->line_text.text[0] = '\0';
    block->line_text.size = 0;
    block->line_text.cut = 0;
    return block;
}

/* The F value of a text, as read_block_values reads it for the converter
 * and the estimate: the first F is the word, and it has a value when a
 * value character follows it. */
static int read_f_value(const char *text, int32_t *value)
{
    const char *f = strchr(text, 'F');
    if (f == nullptr || !is_value_char(f[1]))
        return 0;
    float unused;
    if (read_plain_number(f + 1, false, &unused, value) == nullptr)
        read_copied_value(f + 1, false, &unused, value);
    return 1;
}

/* Adds `length` characters of `text`, which ends a line or not, to
 * `kept` (at most line_text_kept, cut set when more came), leaving out
 * line ends. */
static void keep_text(kept_text *kept, const char *text, size_t length)
{
    /* The common text: line ends at its end only, copied in one piece. */
    size_t plain = length;
    while (plain > 0 && (text[plain - 1] == '\n' || text[plain - 1] == '\r'))
        plain--;
    size_t room = line_text_kept - kept->size;
    if (std::memchr(text, '\n', plain) == nullptr && std::memchr(text, '\r', plain) == nullptr) {
        if (plain > room) {
            plain = room;
            kept->cut = 1;
        }
        std::memcpy(kept->text + kept->size, text, plain);
        kept->size = (uint8_t)(kept->size + plain);
        kept->text[kept->size] = '\0';
        return;
    }
    for (size_t k = 0; k < length; k++) {
        if (text[k] == '\n' || text[k] == '\r')
            continue;
        if (kept->size == line_text_kept) {
            kept->cut = 1;
            break;
        }
        kept->text[kept->size++] = text[k];
    }
    kept->text[kept->size] = '\0';
}

/* A piece of the source was read (event.id 0: none was read): `length`
 * characters of `piece`. */
static void build_source_read(record_builder *o, const source_read_event &event, const char *piece,
                              size_t length)
{
    guarded(o, [&] {
        if (event.id == 0)
            return;
        observed_block *block = new_block(o, event.id);
        /* A piece is a line buffer's text: it fits (kept so however long). */
        length = std::min(length, sizeof block->source_text - 1);
        std::memcpy(block->source_text, piece, length);
        block->source_text[length] = '\0';
        const char *text = block->source_text;
        /* A piece that does not end its line is followed by the rest of the
         * same source line. */
        if (!o->source_line_open) {
            o->source_line++;
            o->nc_blocks += line_is_nc_block(text);
            o->line_start.text[0] = '\0';
            o->line_start.size = 0;
            o->line_start.cut = 0;
            if (o->record->keep_texts)
                keep_text(&o->line_start, text, length);
        } else {
            o->line_start.cut = 1; /* a piece of it is not in line_start */
        }
        block->line_text = o->line_start;
        o->source_line_open = length > 0 && text[length - 1] != '\n';
        int32_t feed;
        block->states_source_feed = read_f_value(text, &feed);
        if (block->states_source_feed)
            o->programmed_feed = feed;
        block->line.src_line = o->source_line;
        block->line.kind = line_source_block;
        block->line.programmed_feed = o->programmed_feed;
        if (event.is_next && o->folded_count > 0) {
            /* The folded lines before this one name it as their next line. */
            for (int32_t k = 0; k < o->folded_count; k++)
                o->references.push_back({block->id, reference_folded_next, o->folded_first + k, 0});
            block->referenced = 1;
            o->folded_count = 0;
        }
    });
}

/* Pending line `holder` was braked for output line `out_line` (0: one never
 * written). */
static void mark_braked_for(record_builder *o, int32_t holder, int32_t out_line)
{
    pending_line *p = pending_of(o, holder);
    if (p == nullptr)
        return;
    p->line.braked_for_line = out_line;
    p->waits_for_braked_for = 0;
}

/* Fills the line numbers that waited for `block`, now written as output
 * line `out_line`. */
static void resolve_references(record_builder *o, observed_block *block, int32_t out_line)
{
    conversion_record *r = o->record;
    size_t kept = 0;
    bool hands_on = false;
    for (size_t k = 0; k < o->references.size(); k++) {
        pending_reference ref = o->references[k];
        if (ref.id != block->id) {
            o->references[kept++] = ref;
            continue;
        }
        if (ref.kind == reference_error_line) {
            report_error *error = open_error_of(o, ref.index);
            error->out_lines[ref.position] = out_line;
            open_place_of(o, error->place)->waits--;
            hands_on = true;
        } else if (ref.kind == reference_braked_for)
            mark_braked_for(o, ref.index, out_line);
        else
            r->folded[ref.index].next_out_line = out_line;
    }
    o->references.resize(kept);
    if (hands_on)
        hand_places_on(o, false);
    block->referenced = 0;
}

/* The folded lines that wait for `block` as their next line wait for the
 * next line read after it instead (they are the ones just before it, so
 * they stay one run of folded[] with it). */
static void pass_folded_references(record_builder *o, observed_block *block)
{
    size_t kept = 0;
    int32_t first = -1, count = 0;
    for (size_t k = 0; k < o->references.size(); k++) {
        pending_reference ref = o->references[k];
        if (ref.id == block->id && ref.kind == reference_folded_next) {
            if (first < 0 || ref.index < first)
                first = ref.index;
            count++;
            continue;
        }
        o->references[kept++] = ref;
    }
    o->references.resize(kept);
    if (count > 0) {
        o->folded_first = first;
        o->folded_count = count;
    }
}

/* The look-ahead stepped over the next line, of block `id`. */
static void build_next_folded(record_builder *o, int64_t id)
{
    guarded(o, [&] {
        observed_block *block = block_of_id(o, id);
        report_folded_line folded = {block->line.src_line, folded_feed_line, 0, 0};
        /* The lines after it that state no feed run at the feed before it. */
        if (read_f_value(block->source_text, &folded.feed))
            o->modal_reasons |= reason_feed_line_skipped;
        /* The folded lines just before it name the line after it as their
         * next line, as it does. */
        if (block->referenced)
            pass_folded_references(o, block);
        if (o->folded_count == 0)
            o->folded_first = (int32_t)o->record->folded.size();
        o->folded_count++;
        o->record->folded.push_back(folded);
        /* Its block ends here, with no output line for what waits for
         * one. */
        if (block->referenced)
            resolve_references(o, block, 0);
    });
}

/* The next line, of block `id`, closes the program. */
static void build_program_end(record_builder *o, int64_t id)
{
    guarded(o, [&] {
        report_folded_line folded = {block_of_id(o, id)->line.src_line, folded_end_line, 0, 0};
        o->record->folded.push_back(folded);
    });
}

/* The output got `length` characters of `text`, written for `block`
 * (kind as given).  A text that does not start a line continues the one
 * left open (the rest of a long source line): it adds to that line. */
static void observe_written(record_builder *o, observed_block *block, const char *text,
                            size_t length, int32_t kind)
{
    if (length == 0)
        return;
    const char *content = text;
    if (o->out_line_open && text[0] == '\n') {
        /* A leading line end closes the open line. */
        o->out_line_open = 0;
        content++;
    }
    size_t content_length = length - (size_t)(content - text);
    int continues = o->out_line_open;
    if (!continues && content_length == 0)
        return;
    if (!continues) {
        block->line.kind = kind;
        block->line.out_line = ++o->out_lines_begun;
        pending_line written = {block->line, 0, report_line_texts{}};
        written.texts.source = block->line_text;
        if (block->braked_for_id != 0) {
            o->references.push_back(
                {block->braked_for_id, reference_braked_for, block->line.out_line, 0});
            written.waits_for_braked_for = 1;
        }
        o->pending.push_back(written);
    } else if (o->pending.empty()) {
        /* The line it continues is complete already; nothing to add to. */
        o->out_line_open = text[length - 1] != '\n';
        return;
    }
    report_line *line = &o->pending.back().line;
    report_line_texts *texts = &o->pending.back().texts;
    if (o->record->keep_texts)
        keep_text(&texts->output, content, content_length);
    if (continues && block->line.has_move) {
        line->has_move = 1;
        line->length_mm += block->line.length_mm;
    }

    int32_t value;
    if (read_f_value(content, &value)) {
        o->feed_in_force = decode_feed(value);
        o->feed_set_at = line->out_line;
        uint32_t reasons = block->line.reasons;
        if (o->feed_in_force != block->line.block_feed && o->record->settings.feed_coding == 1) {
            /* A feed code keeps two significant digits: the block's feed
             * rounded down to them. */
            char code[word_value_size];
            encode_feed(block->line.block_feed, 0, code);
            if (decode_feed(leading_integer(code)) == o->feed_in_force)
                reasons |= reason_feed_code;
            else if (value == block->line.block_feed)
                reasons |= reason_feed_not_coded;
        }
        line->has_feed_word = 1;
        line->reasons = reasons;
    }
    line->feed = o->feed_in_force;
    line->feed_set_at = o->feed_set_at;
    /* A feed that differs without a step of the line's own is carried: from
     * the line that put it in force, or, restated in an F word, from the
     * converter's modal feed. */
    if (!continues && line->reasons == 0 && line->feed != line->programmed_feed)
        line->reasons =
            line->has_feed_word
                ? block->carried_reasons
                : o->reasons_in_force | (block->carried_reasons & reason_feed_line_skipped);
    if (line->has_feed_word)
        o->reasons_in_force = line->reasons;
    if (block->referenced)
        resolve_references(o, block, line->out_line);
    o->out_line_open = text[length - 1] != '\n';
}

/* The lines the text completes go to the report thread, and after them
 * the text itself, for the report's estimate, whose times may complete the
 * lines before it. */
static void observe_output(record_builder *o, observed_block *block, const char *text,
                           size_t length, int32_t kind)
{
    observe_written(o, block, text, length, kind);
    pass_complete_lines(o, false);
    hand_over_text(o->pipeline, text, length);
}

/* The current line, of block `id`, was written as a header line. */
static void build_header_written(record_builder *o, int64_t id, const char *text, size_t length)
{
    guarded(o, [&] { observe_output(o, block_of_id(o, id), text, length, line_header); });
}

/* A window record was written as a block. */
static void build_block_written(record_builder *o, const block_written_event &event,
                                const char *text, size_t length)
{
    guarded(o, [&] {
        observed_block *block = block_of_id(o, event.origin);
        block->line.block_feed = event.feed;
        /* What the record's provenance gathered since it was stored: the
         * reasons of later edits, and the record the last lowering braked
         * for, whose line is written later. */
        block->line.reasons |= event.reasons;
        if (event.braked_for != 0) {
            block->braked_for_id = event.braked_for;
            block_of_id(o, event.braked_for)->referenced = 1;
        }
        observe_output(o, block, text, length, block->line.kind);
    });
}

/* The current line was stored as a window record, with its move. */
static void build_block_stored(record_builder *o, const block_stored_event &event)
{
    observed_block *block = block_of_id(o, event.origin);
    report_line *line = &block->line;
    line->reasons = event.reasons; /* the line's steps so far, its provenance */
    line->motion = event.motion;
    line->plane = event.plane;
    line->has_move = event.has_move;
    line->is_arc = event.is_arc;
    for (int k = 0; k < 3; k++) {
        line->move_mm[k] = event.move[k];
        line->offsets_mm[k] = event.offsets[k];
    }
    line->length_mm = event.length;
    /* A block that states no feed of its own runs at the converter's modal
     * feed, with the reasons that feed was set for.  The steps of storing it
     * change that feed in the converter's order: its own F word first (as
     * read, cut to a limit, or the saved feed stated again), then a short
     * move saves it and lowers it.  A block whose F word was dropped sets
     * nothing: the modal feed it leaves differs from the programmed one for
     * that reason too. */
    uint32_t reasons = line->reasons;
    uint32_t cuts = reasons & (reason_highest_feed | reason_centripetal);
    block->carried_reasons = o->modal_reasons;
    if (reasons & reason_feed_word_dropped)
        o->modal_reasons |= reason_feed_word_dropped;
    else if (reasons & reason_short_move_restored)
        o->modal_reasons = o->saved_reasons | reason_short_move_restored | cuts;
    else if (block->states_source_feed || cuts)
        o->modal_reasons = cuts;
    if (reasons & reason_short_move) {
        o->saved_reasons = o->modal_reasons;
        o->modal_reasons = reason_short_move;
    }
}

/* A braking or stop block was inserted after the record of block
 * event.before. */
static void build_block_inserted(record_builder *o, const block_inserted_event &event)
{
    const observed_block *before = block_of_id(o, event.before);
    observed_block *block = new_block(o, event.id);
    int32_t kind = event.kind;
    block->line.kind = kind;
    block->line.motion = before->line.motion;
    block->line.plane = before->line.plane;
    block->line.programmed_feed = before->line.programmed_feed;
    block->line.reasons =
        kind == line_corner_braking ? (uint32_t)reason_corner : (uint32_t)reason_stop;
}

/* A backward pass failed: the need the next error takes, its braking
 * window summed from `pieces` (a short arc takes the feed after it whole:
 * no braking distance). */
static void build_braking_failure(record_builder *o, const braking_failure_event &event,
                                  const window_piece *pieces)
{
    o->need = event.need;
    if (o->need.kind != need_window_braking)
        return;
    double window = 0.0;
    for (int32_t k = 0; k < event.records; k++)
        if (!(block_of_id(o, pieces[k].origin)->line.is_arc &&
              pieces[k].length < event.arc_brake_distance))
            window += pieces[k].length;
    o->need.window_mm = window;
}

/* The next counted error quotes `text`, of the block `origin` (0: of no
 * line). */
static void build_quoted_block(record_builder *o, const char *text, size_t length,
                               report_block_id origin)
{
    guarded(o, [&] {
        observed_block *block = origin != 0 ? block_of_id(o, origin) : nullptr;
        pending_quote quote;
        quote.id = block != nullptr ? block->id : 0;
        quote.src_line = block != nullptr ? block->line.src_line : 0;
        quote.text = utf8_of_program_text(std::string(text, length).c_str());
        if (block != nullptr) {
            quote.source = utf8_of_program_text(block->source_text);
            block->referenced = 1;
        }
        o->quotes.push_back(quote);
    });
}

/* Counted error `number` with its code and finished text. */
static void build_error(record_builder *o, int code, int32_t number, const char *text,
                        size_t length)
{
    guarded(o, [&] {
        report_error error;
        error.number = number;
        error.code = code;
        error.message = utf8_of_program_text(std::string(text, length).c_str());
        error.need = o->need;
        o->need = report_need();

        /* The summary after a failed backward pass belongs to the braking
         * error just before it. */
        int joins = code == log_error_window_braking && o->last_error_was_braking &&
                    !o->open_places.empty();
        if (!joins) {
            open_place begun{};
            begun.place.number = ++o->places_begun;
            o->open_places.push_back(begun);
        }
        o->last_error_was_braking = code == log_error_braking;
        open_place *open = &o->open_places.back();
        report_place *place = &open->place;
        error.place = place->number;
        int32_t index = o->errors_begun++;
        for (const pending_quote &quote : o->quotes) {
            int32_t position = (int32_t)error.out_lines.size();
            error.out_lines.push_back(0);
            error.src_lines.push_back(quote.src_line);
            error.quoted_texts.push_back(quote.text);
            if (quote.id != 0) {
                o->references.push_back({quote.id, reference_error_line, index, position});
                open->quotes++;
                open->waits++;
            }
            if (quote.src_line != 0) {
                size_t before = place->src_lines.size();
                add_once(&place->src_lines, quote.src_line);
                if (place->src_lines.size() != before)
                    place->src_texts.push_back(quote.source);
            }
        }
        o->quotes.clear();
        place->errors.push_back(index);
        o->open_errors.push_back(std::move(error));
        hand_places_on(o, false);
    });
}

void take_observed_event(void *context, uint32_t kind, const unsigned char *payload,
                         uint32_t length)
{
    record_builder *o = static_cast<record_builder *>(context);
    /* The event's fixed part, and the text after it. */
    auto event_of = [&](auto *event) {
        std::memcpy(event, payload, sizeof *event);
        return sizeof *event;
    };
    /* A written text, NUL-terminated as the converter's buffers hold it
     * (at most block_text_size - 1 characters). */
    char written[block_text_size];
    auto written_after = [&](size_t fixed) {
        size_t n = std::min<size_t>(length - fixed, sizeof written - 1);
        std::memcpy(written, payload + fixed, n);
        written[n] = '\0';
        return n;
    };
    switch (kind) {
    case event_source_read: {
        source_read_event event;
        size_t fixed = event_of(&event);
        build_source_read(o, event, (const char *)payload + fixed, length - fixed);
        break;
    }
    case event_next_folded: {
        block_event event;
        event_of(&event);
        build_next_folded(o, event.id);
        break;
    }
    case event_program_end: {
        block_event event;
        event_of(&event);
        build_program_end(o, event.id);
        break;
    }
    case event_header_written: {
        block_event event;
        size_t fixed = event_of(&event);
        build_header_written(o, event.id, written, written_after(fixed));
        break;
    }
    case event_block_written: {
        block_written_event event;
        size_t fixed = event_of(&event);
        build_block_written(o, event, written, written_after(fixed));
        break;
    }
    case event_block_stored: {
        block_stored_event event;
        event_of(&event);
        build_block_stored(o, event);
        break;
    }
    case event_block_inserted: {
        block_inserted_event event;
        event_of(&event);
        build_block_inserted(o, event);
        break;
    }
    case event_braking_failure: {
        braking_failure_event event;
        size_t fixed = event_of(&event);
        window_piece pieces[window_size];
        /* At most a window's records, as many as the item holds. */
        size_t count = std::min<size_t>((length - fixed) / sizeof pieces[0], window_size);
        event.records = (int32_t)std::min<size_t>((size_t)std::max(event.records, 0), count);
        std::memcpy(pieces, payload + fixed, (size_t)event.records * sizeof pieces[0]);
        build_braking_failure(o, event, pieces);
        break;
    }
    case event_quoted_block: {
        block_event event;
        size_t fixed = event_of(&event);
        build_quoted_block(o, (const char *)payload + fixed, length - fixed, event.id);
        break;
    }
    case event_error: {
        error_event event;
        size_t fixed = event_of(&event);
        build_error(o, event.code, event.number, (const char *)payload + fixed, length - fixed);
        break;
    }
    case event_output_end: build_output_end(o); break;
    }
}
