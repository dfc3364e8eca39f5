/* The report's own estimate of the written text and the lines' times, on
 * the timing thread, and the report's own thread that hands the timed
 * lines and the places to the report files; each is fed by a chunk_queue
 * (chunk_queue.h). */
#include "report_pipeline.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <deque>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "chunk_queue.h"
#include "fifo_queue.h"
#include "report_time.h"

namespace {

/* What an item is.  The timing thread takes the first four and the
 * places, the report thread the timed lines and the places. */
enum item_kind : uint32_t {
    item_line = 0,         /* a line, timed, and its texts, as put_line_item writes them */
    item_place = 1,        /* an error place with its errors, as place_bytes writes them */
    item_place_held = 2,   /* a handed_place *, the report thread's to delete */
    item_untimed_line = 3, /* a line not timed yet, as put_line_item writes it */
    item_text = 4,         /* characters of the output as written */
    item_output_end = 5,   /* nothing: the output has ended */
};

struct handed_line {
    report_line line;
    report_line_texts texts;
};
struct handed_place {
    report_place place;
    std::deque<report_error> errors;
};

/* An error place and its errors as bytes of an item, so that a place
 * waiting in the queue holds no memory but the queue's own: each field in
 * turn, a list as its count and its elements, a text as its length and its
 * bytes.  With `bytes` NULL only the length is counted. */
struct byte_writer {
    unsigned char *bytes;
    size_t length;
};
void put_bytes(byte_writer *w, const void *data, size_t n)
{
    if (w->bytes != nullptr && n > 0) /* an empty list's data() may be NULL */
        std::memcpy(w->bytes + w->length, data, n);
    w->length += n;
}
void put_count(byte_writer *w, size_t n)
{
    uint32_t count = (uint32_t)n;
    put_bytes(w, &count, sizeof count);
}
void put_numbers(byte_writer *w, const std::vector<int32_t> &numbers)
{
    put_count(w, numbers.size());
    put_bytes(w, numbers.data(), numbers.size() * sizeof(int32_t));
}
void put_string(byte_writer *w, const std::string &text)
{
    put_count(w, text.size());
    put_bytes(w, text.data(), text.size());
}
void put_strings(byte_writer *w, const std::vector<std::string> &texts)
{
    put_count(w, texts.size());
    for (const std::string &text : texts)
        put_string(w, text);
}
void place_bytes(byte_writer *w, const report_place &place, const std::deque<report_error> &errors)
{
    put_bytes(w, &place.number, sizeof place.number);
    put_numbers(w, place.errors);
    put_numbers(w, place.out_lines);
    put_numbers(w, place.src_lines);
    put_strings(w, place.src_texts);
    put_count(w, errors.size());
    for (const report_error &error : errors) {
        put_bytes(w, &error.number, sizeof error.number);
        put_bytes(w, &error.code, sizeof error.code);
        put_string(w, error.message);
        put_bytes(w, &error.place, sizeof error.place);
        put_numbers(w, error.out_lines);
        put_numbers(w, error.src_lines);
        put_strings(w, error.quoted_texts);
        put_bytes(w, &error.need, sizeof error.need);
    }
}

/* Reads what place_bytes wrote. */
struct byte_reader {
    const unsigned char *at;
};
void take_bytes(byte_reader *r, void *data, size_t n)
{
    if (n > 0) /* an empty list's data() may be NULL */
        std::memcpy(data, r->at, n);
    r->at += n;
}
size_t take_count(byte_reader *r)
{
    uint32_t count;
    take_bytes(r, &count, sizeof count);
    return count;
}
void take_numbers(byte_reader *r, std::vector<int32_t> *numbers)
{
    numbers->resize(take_count(r));
    take_bytes(r, numbers->data(), numbers->size() * sizeof(int32_t));
}
void take_string(byte_reader *r, std::string *text)
{
    size_t n = take_count(r);
    text->assign((const char *)r->at, n);
    r->at += n;
}
void take_strings(byte_reader *r, std::vector<std::string> *texts)
{
    texts->resize(take_count(r));
    for (std::string &text : *texts)
        take_string(r, &text);
}
void take_place_bytes(byte_reader *r, report_place *place, std::deque<report_error> *errors)
{
    take_bytes(r, &place->number, sizeof place->number);
    take_numbers(r, &place->errors);
    take_numbers(r, &place->out_lines);
    take_numbers(r, &place->src_lines);
    take_strings(r, &place->src_texts);
    errors->resize(take_count(r));
    for (report_error &error : *errors) {
        take_bytes(r, &error.number, sizeof error.number);
        take_bytes(r, &error.code, sizeof error.code);
        take_string(r, &error.message);
        take_bytes(r, &error.place, sizeof error.place);
        take_numbers(r, &error.out_lines);
        take_numbers(r, &error.src_lines);
        take_strings(r, &error.quoted_texts);
        take_bytes(r, &error.need, sizeof error.need);
    }
}

/* A line and its texts as bytes of an item: the line, then each text as
 * its size, its cut flag and its bytes (most texts are far shorter than
 * their room, and an item crosses from one thread's cache to another's). */
size_t line_item_length(const report_line_texts &texts)
{
    return sizeof(report_line) + 2 * (sizeof(kept_text::size) + sizeof(kept_text::cut)) +
           texts.output.size + texts.source.size;
}
static_assert(sizeof(kept_text::size) == 1 && sizeof(kept_text::cut) == 1,
              "a text's size and cut flag are one byte each");
void put_line_item(chunk_queue *queue, uint32_t kind, const report_line &line,
                   const report_line_texts &texts)
{
    unsigned char *p = new_chunk_item(queue, kind, line_item_length(texts));
    std::memcpy(p, &line, sizeof line);
    p += sizeof line;
    for (const kept_text *text : {&texts.output, &texts.source}) {
        *p++ = text->size;
        *p++ = text->cut;
        std::memcpy(p, text->text, text->size);
        p += text->size;
    }
}

/* Reads what put_line_item wrote. */
void take_line_item(byte_reader *r, handed_line *handed)
{
    take_bytes(r, &handed->line, sizeof handed->line);
    for (kept_text *text : {&handed->texts.output, &handed->texts.source}) {
        take_bytes(r, &text->size, sizeof text->size);
        take_bytes(r, &text->cut, sizeof text->cut);
        take_bytes(r, text->text, text->size);
        text->text[text->size] = '\0';
    }
}

/* What the timing thread keeps: the estimate, the lines handed over that
 * it has not timed yet, the times of the lines from first_line on, and the
 * queue to the report thread that it hands the timed lines to. */
struct line_timing {
    report_time time;
    fifo_queue<handed_line> lines; /* in order, the first is first_line */
    std::deque<double> times;      /* s, of lines first_line, first_line + 1, ... */
    int32_t first_line;            /* the oldest line not yet handed to the report thread */
    chunk_queue *timed;            /* to the report thread */
    int32_t out_of_memory;         /* 1: memory ran out; no item is taken any more */
};

/* What the report thread keeps. */
struct report_side {
    conversion_record *record;
    int32_t out_of_memory; /* 1: memory ran out; no item is taken any more */
};

} // namespace

/* Each thread's part on cache lines of its own. */
struct report_pipeline {
    /* the timing thread's alone (the handing thread's when no thread runs) */
    alignas(cache_line_size) line_timing timing;
    /* the report thread's alone (the timing thread's when no thread runs) */
    alignas(cache_line_size) report_side side;
    /* the items, from the handing thread to the timing thread */
    alignas(cache_line_size) chunk_queue *handed;
};

namespace {

/* The report's estimate timed a piece of output line `line`. */
void add_line_time(void *context, int32_t line, double seconds)
{
    line_timing *timing = static_cast<line_timing *>(context);
    if (line < timing->first_line)
        return;
    size_t k = (size_t)(line - timing->first_line);
    while (timing->times.size() <= k)
        timing->times.push_back(0.0);
    timing->times[k] += seconds;
}

/* Hands the lines at the front to the report thread: every line when
 * `all`, else those the estimate has timed past. */
void pass_timed_lines(report_pipeline *pipeline, bool all)
{
    line_timing *timing = &pipeline->timing;
    while (!timing->lines.empty()) {
        handed_line &front = timing->lines.front();
        if (!all && front.line.out_line >= timing->time.timed_line)
            return;
        /* Lines are handed over one after another from line 1 on: the
         * front is first_line, and its time the first of times. */
        if (!timing->times.empty()) {
            front.line.time_s = timing->times.front();
            timing->times.pop_front();
        }
        put_line_item(timing->timed, item_line, front.line, front.texts);
        timing->lines.pop_front();
        timing->first_line++;
    }
}

/* An error place and its errors as an item of `queue`. */
void put_place_item(chunk_queue *queue, const report_place &place,
                    const std::deque<report_error> &errors)
{
    byte_writer writer = {nullptr, 0};
    place_bytes(&writer, place, errors);
    writer.bytes = new_chunk_item(queue, item_place, writer.length);
    writer.length = 0;
    place_bytes(&writer, place, errors);
}

/* A held place goes on towards the report thread, and the hand-over
 * waits until the taking thread has it (the timing thread passes it on the
 * same way), so that no more than one such place holds memory in the
 * queues. */
void pass_held_place(chunk_queue *queue, handed_place *handed)
{
    std::memcpy(new_chunk_item(queue, item_place_held, sizeof handed), &handed, sizeof handed);
    catch_up_chunk_queue(queue);
}

/* Takes one item on the timing thread: times the text, keeps the lines
 * until they are timed and passes the places on at once, so that the
 * report thread gets lines and places in the order the timing thread
 * took them on the handing thread before.  Once memory has run out, only
 * passes the held places on (the report thread frees them). */
void take_timing_item(void *context, uint32_t kind, const unsigned char *payload, uint32_t length)
{
    report_pipeline *pipeline = static_cast<report_pipeline *>(context);
    line_timing *timing = &pipeline->timing;
    if (kind == item_place_held) {
        handed_place *handed;
        std::memcpy(&handed, payload, sizeof handed);
        pass_held_place(timing->timed, handed);
        return;
    }
    if (timing->out_of_memory)
        return;
    try {
        switch (kind) {
        case item_text:
            report_time_written(&timing->time, (const char *)payload, length, add_line_time,
                                timing);
            pass_timed_lines(pipeline, false);
            break;
        case item_untimed_line: {
            handed_line line{};
            byte_reader reader = {payload};
            take_line_item(&reader, &line);
            timing->lines.push_back(line);
            break;
        }
        case item_place: {
            /* Passed on as it came. */
            std::memcpy(new_chunk_item(timing->timed, item_place, length), payload, length);
            break;
        }
        case item_output_end:
            end_report_time(&timing->time, add_line_time, timing);
            pass_timed_lines(pipeline, true);
            break;
        }
    } catch (const std::bad_alloc &) {
        timing->out_of_memory = 1;
    }
}

/* Takes one item; once memory has run out, only frees the places. */
void take_item(void *context, uint32_t kind, const unsigned char *payload, uint32_t)
{
    report_side *side = static_cast<report_side *>(context);
    std::unique_ptr<handed_place> held;
    if (kind == item_place_held) {
        handed_place *handed;
        std::memcpy(&handed, payload, sizeof handed);
        held.reset(handed);
    }
    if (side->out_of_memory)
        return;
    try {
        switch (kind) {
        case item_line: {
            handed_line line{};
            byte_reader reader = {payload};
            take_line_item(&reader, &line);
            take_report_line(side->record, line.line, &line.texts);
            break;
        }
        case item_place: {
            handed_place place;
            byte_reader reader = {payload};
            take_place_bytes(&reader, &place.place, &place.errors);
            take_report_place(side->record, &place.place, &place.errors);
            break;
        }
        case item_place_held: take_report_place(side->record, &held->place, &held->errors); break;
        }
    } catch (const std::bad_alloc &) {
        side->out_of_memory = 1;
    }
}

} // namespace

report_pipeline *start_report_pipeline(conversion_record *record, report_pipeline_taker taker)
{
    report_pipeline *pipeline = new (std::nothrow) report_pipeline();
    if (pipeline == nullptr)
        return nullptr;
    pipeline->side.record = record;
    pipeline->timing.first_line = 1;
    begin_report_time(&pipeline->timing.time);
    bool threaded = taker == taken_on_report_thread;
    pipeline->timing.timed = start_chunk_queue(take_item, &pipeline->side, threaded);
    if (pipeline->timing.timed != nullptr)
        pipeline->handed = start_chunk_queue(take_timing_item, pipeline, threaded);
    if (pipeline->handed == nullptr) {
        finish_chunk_queue(pipeline->timing.timed);
        delete pipeline;
        return nullptr;
    }
    return pipeline;
}

void hand_over_text(report_pipeline *pipeline, const char *text, size_t length)
{
    for (size_t at = 0; at < length;) {
        size_t n = std::min(length - at, chunk_item_max);
        std::memcpy(new_chunk_item(pipeline->handed, item_text, n), text + at, n);
        at += n;
    }
}

void hand_over_line(report_pipeline *pipeline, const report_line &line,
                    const report_line_texts &texts)
{
    put_line_item(pipeline->handed, item_untimed_line, line, texts);
}

void hand_over_place(report_pipeline *pipeline, report_place *place,
                     std::deque<report_error> *errors)
{
    byte_writer writer = {nullptr, 0};
    place_bytes(&writer, *place, *errors);
    if (writer.length <= chunk_item_max) {
        put_place_item(pipeline->handed, *place, *errors);
        *place = report_place();
        errors->clear();
        return;
    }
    /* A place too long for a chunk goes as itself. */
    pass_held_place(pipeline->handed, new handed_place{std::move(*place), std::move(*errors)});
}

void hand_over_output_end(report_pipeline *pipeline)
{
    new_chunk_item(pipeline->handed, item_output_end, 0);
}

void catch_up_report_pipeline(report_pipeline *pipeline)
{
    /* Once the timing thread has taken every item, it waits for the next
     * chunk: its queue to the report thread is caught up from here. */
    catch_up_chunk_queue(pipeline->handed);
    catch_up_chunk_queue(pipeline->timing.timed);
}

void finish_report_pipeline(report_pipeline *pipeline)
{
    if (pipeline == nullptr)
        return;
    finish_chunk_queue(pipeline->handed);
    finish_chunk_queue(pipeline->timing.timed);
    if (pipeline->timing.out_of_memory || pipeline->side.out_of_memory)
        pipeline->side.record->incomplete = 1;
    delete pipeline;
}
