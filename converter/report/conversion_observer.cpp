/* The converter's observer on the conversion thread: it gives each block
 * its id (the `origin` of a line buffer or window record) and copies each
 * event, with what the record builder needs of the converter's state, into
 * the observer's queue (observed_events.h); the builder takes them on a
 * thread of its own, so the conversion pays for little more than the
 * copies. */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "backward_braking.h"
#include "chunk_queue.h"
#include "conversion_observer.h"
#include "file_identity.h"
#include "observed_events.h"
#include "report_text.h"

/* The most lines the record takes room for before the conversion (a
 * program of more lines grows it as it goes). */
constexpr uintmax_t lines_reserved_max = 16u << 20;

/* On cache lines of its own: the conversion thread writes it at each
 * block, and the record builder, allocated next to it, is another
 * thread's. */
struct alignas(cache_line_size) conversion_observer {
    chunk_queue *events;     /* to the builder's thread */
    record_builder *builder; /* the builder's alone while the queue runs */
    int64_t last_id;         /* the newest block id given */
    int32_t next_is_real;    /* 1: the next line buffer holds a piece of the source */
};

/* Copies an event's fixed part and `length` bytes of `text` into the
 * observer's queue. */
template <typename Event>
static void hand_event(observed_event_kind kind, const Event &event, const char *text = nullptr,
                       size_t length = 0)
{
    unsigned char *payload = new_chunk_item(valtor.observer->events, kind, sizeof event + length);
    std::memcpy(payload, &event, sizeof event);
    if (length > 0)
        std::memcpy(payload + sizeof event, text, length);
}

bool start_observing(conversion_record *record, const char *source_path, const char *output_path,
                     observed_keeping keeping, report_pipeline_taker taker)
{
    conversion_observer *observer = new (std::nothrow) conversion_observer();
    if (observer == nullptr)
        return false;
    *record = conversion_record();
    bool keep_lines = keeping == keep_all_lines;
    record->keep_lines = keep_lines;
    record->keep_texts = keeping != keep_streamed;
    try {
        record->source_path = utf8_of_file_name(source_path);
        record->output_path = utf8_of_file_name(output_path);
        /* Room for the lines at once: growing a vector of a million lines
         * copies it again and again.  The output's lines are about those of
         * the source, whose lines are rarely shorter than 8 characters; a
         * longer program only grows the vector. */
        int64_t bytes = identity_of_path(source_path).size_bytes;
        if (bytes >= 0 && keep_lines)
            record->lines.reserve(
                (size_t)std::min<uintmax_t>((uintmax_t)bytes / 8 + 64, lines_reserved_max));
    } catch (const std::bad_alloc &) {
        delete observer;
        return false;
    }
    const conversion_settings *s = &valtor.settings;
    record->settings = {s->reverse_feed_limit, s->max_feed,
                        s->acceleration,       s->centripetal_acceleration,
                        s->arc_brake_distance, s->five_digit_numbering,
                        s->feed_coding};
    observer->builder = start_record_builder(record, taker);
    if (observer->builder != nullptr)
        observer->events = start_chunk_queue(take_observed_event, observer->builder,
                                             taker == taken_on_report_thread);
    if (observer->events == nullptr) {
        finish_report_pipeline(end_record_builder(observer->builder));
        delete observer;
        return false;
    }
    valtor.observer = observer;
    return true;
}

report_pipeline *end_observing(void)
{
    conversion_observer *observer = valtor.observer;
    if (observer == nullptr)
        return nullptr;
    /* The builder hands its last lines and places on, and its thread ends;
     * the report thread goes on. */
    new_chunk_item(observer->events, event_output_end, 0);
    finish_chunk_queue(observer->events);
    report_pipeline *pipeline = end_record_builder(observer->builder);
    valtor.observer = nullptr;
    delete observer;
    return pipeline;
}

void catch_up_observing(void)
{
    conversion_observer *observer = valtor.observer;
    if (observer == nullptr)
        return;
    catch_up_chunk_queue(observer->events);
    catch_up_report_pipeline(record_builder_pipeline(observer->builder));
}

void stop_observing(void)
{
    finish_report_pipeline(end_observing());
}

void record_source_read(text_line *line, const char *piece)
{
    conversion_observer *o = valtor.observer;
    source_read_event event = {0, line != &valtor.state.current_line, 0};
    if (event.is_next)
        o->next_is_real = piece != nullptr;
    if (piece != nullptr)
        event.id = ++o->last_id;
    line->origin = event.id;
    hand_event(event_source_read, event, piece, piece != nullptr ? std::strlen(piece) : 0);
}

void record_next_folded(void)
{
    conversion_observer *o = valtor.observer;
    if (!o->next_is_real)
        return;
    /* The folded line's block ends here; as the newest its id is given
     * again. */
    block_event event = {valtor.state.next_line.origin};
    hand_event(event_next_folded, event);
    if (event.id == o->last_id)
        o->last_id--;
    valtor.state.next_line.origin = 0;
}

void record_program_end(void)
{
    if (valtor.observer->next_is_real)
        hand_event(event_program_end, block_event{valtor.state.next_line.origin});
}

void record_header_written(const char *text, size_t length)
{
    hand_event(event_header_written, block_event{valtor.state.current_line.origin}, text, length);
}

void record_block_written(const block_record *record, size_t length)
{
    block_written_event event = {record->origin, record->braked_for, record->feed, record->reasons};
    hand_event(event_block_written, event, record->text, length);
}

void record_block_stored(block_record *record, const float move[3], const float offsets[3],
                         int has_move, int is_arc)
{
    const converter_state *s = &valtor.state;
    record->origin = s->current_line.origin;
    block_stored_event event;
    event.origin = record->origin;
    event.reasons = record->reasons;
    event.motion = s->motion_mode;
    event.plane = s->active_plane;
    event.has_move = has_move;
    event.is_arc = is_arc;
    for (int k = 0; k < 3; k++) {
        event.move[k] = move[k];
        event.offsets[k] = offsets[k];
    }
    event.length = record->length;
    hand_event(event_block_stored, event);
}

void record_block_inserted(block_record *record, int32_t kind)
{
    record->origin = ++valtor.observer->last_id;
    hand_event(event_block_inserted,
               block_inserted_event{record->origin, (record - 1)->origin, kind, 0});
}

/* The squared speed, (mm/s)^2, of a feed in mm/min. */
static double squared_speed(int32_t feed)
{
    double v = (double)feed / 60.0;
    return v * v;
}

void record_braking_failure(int32_t n, int32_t arc_index)
{
    braking_failure_event event{};
    report_need *need = &event.need;
    const conversion_settings *s = &valtor.settings;
    event.arc_brake_distance = s->arc_brake_distance;
    if (arc_index >= 0) {
        const block_record *arc = block_window(arc_index);
        need->kind = need_arc_braking;
        need->target_feed = 0;
        need->start_feed = arc->feed;
        need->arc_chord_mm = arc->length;
        need->arc_brake_distance_mm = s->arc_brake_distance;
        hand_event(event_braking_failure, event);
        return;
    }
    need->kind = need_window_braking;
    need->target_feed = block_window(n)->feed;
    need->start_feed = block_window(0)->feed_before_lowering;
    double drop = squared_speed(need->start_feed) - squared_speed(need->target_feed);
    need->needed_mm = s->acceleration > 0.0f ? drop / (2.0 * s->acceleration) : INFINITY;
    /* Every record before n was lowered by this pass: their feeds before
     * it are the ones the pass started from. */
    int32_t feeds_before[window_size];
    window_piece pieces[window_size];
    for (int32_t k = 0; k < n; k++) {
        const block_record *record = block_window(k);
        feeds_before[k] = record->feed_before_lowering;
        pieces[k] = {record->origin, record->length, 0};
    }
    feeds_before[n] = need->target_feed;
    need->enough_acceleration = acceleration_to_brake_within(n, feeds_before);
    event.records = n;
    hand_event(event_braking_failure, event, (const char *)pieces, (size_t)n * sizeof pieces[0]);
}

void record_quoted_block(const char *text, report_block_id origin)
{
    hand_event(event_quoted_block, block_event{origin}, text, std::strlen(text));
}

void record_error(int code, int32_t number, const char *text)
{
    hand_event(event_error, error_event{code, number}, text, std::strlen(text));
}
