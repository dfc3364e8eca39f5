/* The report's own thread and the bounded queue that feeds it.
 *
 * The queue is a ring of report_chunk_count chunks.  The conversion thread
 * packs items into the chunk after the last one handed over and hands the
 * chunk over when the next item does not fit (or at the end); the report
 * thread takes the chunks in that order and frees each once it has taken
 * its items.  The two counters under the lock say which chunks are whose:
 * chunks [taken, handed) are the report thread's, the chunk `handed` (when
 * handed - taken < report_chunk_count) the conversion thread's. */
#include "report_pipeline.h"

#include <condition_variable>
#include <cstddef>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "fifo_queue.h"
#include "plugin_session.h"
#include "report_time.h"

namespace {

/* What an item is. */
enum item_kind : uint32_t {
    item_text = 0,       /* the bytes of a written text */
    item_line = 1,       /* a handed_line */
    item_place = 2,      /* an error place with its errors, as place_bytes writes them */
    item_place_held = 3, /* a handed_place *, the report thread's to delete */
    item_output_end = 4, /* nothing */
};

/* Each item is its header and `length` bytes, padded to item_alignment. */
struct item_header {
    uint32_t kind;   /* item_kind */
    uint32_t length; /* bytes after the header */
};
constexpr size_t item_alignment = 8;
static_assert(sizeof(item_header) % item_alignment == 0, "items stay aligned");
/* The longest text one item carries; a longer text is handed over in
 * several. */
constexpr size_t item_text_max = 4096;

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

struct report_chunk {
    size_t length; /* bytes of items */
    alignas(item_alignment) unsigned char bytes[report_chunk_size];
};

/* What the report thread keeps: the estimate, the lines handed over that
 * it has not timed yet, and the times of the lines from first_line on. */
struct report_side {
    conversion_record *record;
    report_time time;
    fifo_queue<handed_line> lines; /* in order, the first is first_line */
    std::deque<double> times;      /* s, of lines first_line, first_line + 1, ... */
    int32_t first_line;            /* the oldest line not yet gone to the report files */
    int32_t out_of_memory;         /* 1: memory ran out; no item is taken any more */
};

size_t padded(size_t length)
{
    return (length + item_alignment - 1) / item_alignment * item_alignment;
}

} // namespace

struct report_pipeline {
    report_side side; /* the report thread's alone (the conversion thread's when
                       * no thread runs) */
    report_chunk chunks[report_chunk_count];
    std::mutex lock;
    std::condition_variable changed;
    uint64_t handed; /* chunks handed over so far */
    uint64_t taken;  /* chunks the report thread has taken and freed */
    int32_t closed;  /* 1: no chunk comes any more */
    int32_t threaded;
    std::thread thread;
};

namespace {

/* The report's estimate timed a piece of output line `line`. */
void add_line_time(void *context, int32_t line, double seconds)
{
    report_side *side = static_cast<report_side *>(context);
    if (line < side->first_line)
        return;
    size_t k = (size_t)(line - side->first_line);
    while (side->times.size() <= k)
        side->times.push_back(0.0);
    side->times[k] += seconds;
}

/* Hands the lines at the front to the report files: every line when `all`,
 * else those the estimate has timed past. */
void pass_timed_lines(report_side *side, bool all)
{
    while (!side->lines.empty()) {
        handed_line &front = side->lines.front();
        if (!all && front.line.out_line >= side->time.timed_line)
            return;
        /* Lines are handed over one after another from line 1 on: the
         * front is first_line, and its time the first of times. */
        if (!side->times.empty()) {
            front.line.time_s = side->times.front();
            side->times.pop_front();
        }
        take_report_line(side->record, front.line, &front.texts);
        side->lines.pop_front();
        side->first_line++;
    }
}

/* Takes the items of one chunk, in order; once memory has run out, only
 * frees the places. */
void take_chunk(report_pipeline *pipeline, const report_chunk *chunk)
{
    report_side *side = &pipeline->side;
    for (size_t at = 0; at < chunk->length;) {
        item_header header;
        std::memcpy(&header, chunk->bytes + at, sizeof header);
        const unsigned char *payload = chunk->bytes + at + sizeof header;
        at += sizeof header + padded(header.length);
        std::unique_ptr<handed_place> held;
        if (header.kind == item_place_held) {
            handed_place *handed;
            std::memcpy(&handed, payload, sizeof handed);
            held.reset(handed);
        }
        if (side->out_of_memory)
            continue;
        try {
            switch (header.kind) {
            case item_text:
                report_time_written(&side->time, (const char *)payload, header.length,
                                    add_line_time, side);
                pass_timed_lines(side, false);
                break;
            case item_line: {
                handed_line line;
                std::memcpy(&line, payload, sizeof line);
                side->lines.push_back(line);
                break;
            }
            case item_place: {
                handed_place place;
                byte_reader reader = {payload};
                take_place_bytes(&reader, &place.place, &place.errors);
                take_report_place(side->record, &place.place, &place.errors);
                break;
            }
            case item_place_held:
                take_report_place(side->record, &held->place, &held->errors);
                break;
            case item_output_end:
                end_report_time(&side->time, add_line_time, side);
                pass_timed_lines(side, true);
                break;
            }
        } catch (const std::bad_alloc &) {
            side->out_of_memory = 1;
        }
    }
}

/* The report thread: takes the chunks as they are handed over, until the
 * queue is closed and empty. */
void run_report_thread(report_pipeline *pipeline)
{
    /* Numbers as the plug-in writes them on the thread that called it. */
    c_numbers_scope numbers;
    begin_c_numbers(&numbers);
    std::unique_lock<std::mutex> hold(pipeline->lock);
    for (;;) {
        pipeline->changed.wait(
            hold, [&] { return pipeline->taken < pipeline->handed || pipeline->closed; });
        if (pipeline->taken == pipeline->handed)
            break;
        const report_chunk *chunk = &pipeline->chunks[pipeline->taken % report_chunk_count];
        hold.unlock();
        take_chunk(pipeline, chunk);
        hold.lock();
        pipeline->taken++;
        pipeline->changed.notify_all();
    }
    hold.unlock();
    end_c_numbers(&numbers);
}

/* The chunk the conversion thread fills. */
report_chunk *filling(report_pipeline *pipeline)
{
    return &pipeline->chunks[pipeline->handed % report_chunk_count];
}

/* Hands the chunk being filled over and waits until the next one is free.
 * Without a thread the chunk is taken at once. */
void hand_chunk_over(report_pipeline *pipeline)
{
    if (!pipeline->threaded) {
        take_chunk(pipeline, filling(pipeline));
        filling(pipeline)->length = 0;
        return;
    }
    std::unique_lock<std::mutex> hold(pipeline->lock);
    pipeline->handed++;
    pipeline->changed.notify_all();
    pipeline->changed.wait(
        hold, [&] { return pipeline->handed - pipeline->taken < (uint64_t)report_chunk_count; });
    hold.unlock();
    filling(pipeline)->length = 0;
}

/* Room for an item of `length` bytes in the chunk being filled, after its
 * header. */
unsigned char *new_item(report_pipeline *pipeline, uint32_t kind, size_t length)
{
    size_t size = sizeof(item_header) + padded(length);
    if (report_chunk_size - filling(pipeline)->length < size)
        hand_chunk_over(pipeline);
    report_chunk *chunk = filling(pipeline);
    item_header header = {kind, (uint32_t)length};
    std::memcpy(chunk->bytes + chunk->length, &header, sizeof header);
    unsigned char *payload = chunk->bytes + chunk->length + sizeof header;
    chunk->length += size;
    return payload;
}

} // namespace

report_pipeline *start_report_pipeline(conversion_record *record, report_pipeline_taker taker)
{
    report_pipeline *pipeline = new (std::nothrow) report_pipeline();
    if (pipeline == nullptr)
        return nullptr;
    pipeline->side.record = record;
    pipeline->side.first_line = 1;
    begin_report_time(&pipeline->side.time);
    pipeline->threaded = 0; /* the conversion thread takes the items itself */
    if (taker == taken_on_conversion_thread)
        return pipeline;
    try {
        pipeline->thread = std::thread(run_report_thread, pipeline);
        pipeline->threaded = 1;
    } catch (const std::system_error &) {
        /* no thread could be started: threaded stays 0 */
    }
    return pipeline;
}

void hand_over_text(report_pipeline *pipeline, const char *text, size_t length)
{
    while (length > 0) {
        size_t n = length < item_text_max ? length : item_text_max;
        std::memcpy(new_item(pipeline, item_text, n), text, n);
        text += n;
        length -= n;
    }
}

void hand_over_line(report_pipeline *pipeline, const report_line &line,
                    const report_line_texts &texts)
{
    unsigned char *payload = new_item(pipeline, item_line, sizeof(handed_line));
    std::memcpy(payload, &line, sizeof line);
    std::memcpy(payload + offsetof(handed_line, texts), &texts, sizeof texts);
}

void hand_over_place(report_pipeline *pipeline, report_place *place,
                     std::deque<report_error> *errors)
{
    byte_writer writer = {nullptr, 0};
    place_bytes(&writer, *place, *errors);
    if (sizeof(item_header) + padded(writer.length) <= report_chunk_size) {
        writer.bytes = new_item(pipeline, item_place, writer.length);
        writer.length = 0;
        place_bytes(&writer, *place, *errors);
        *place = report_place();
        errors->clear();
        return;
    }
    /* A place too long for a chunk goes as itself, and the conversion
     * waits until the report thread has it, so that no more than one such
     * place holds memory in the queue. */
    handed_place *handed = new handed_place{std::move(*place), std::move(*errors)};
    std::memcpy(new_item(pipeline, item_place_held, sizeof handed), &handed, sizeof handed);
    catch_up_report_pipeline(pipeline);
}

void hand_over_output_end(report_pipeline *pipeline)
{
    new_item(pipeline, item_output_end, 0);
}

void catch_up_report_pipeline(report_pipeline *pipeline)
{
    if (filling(pipeline)->length > 0)
        hand_chunk_over(pipeline);
    if (!pipeline->threaded)
        return;
    std::unique_lock<std::mutex> hold(pipeline->lock);
    pipeline->changed.wait(hold, [&] { return pipeline->taken == pipeline->handed; });
}

void finish_report_pipeline(report_pipeline *pipeline)
{
    if (pipeline == nullptr)
        return;
    catch_up_report_pipeline(pipeline);
    if (pipeline->threaded) {
        {
            std::lock_guard<std::mutex> hold(pipeline->lock);
            pipeline->closed = 1;
            pipeline->changed.notify_all();
        }
        pipeline->thread.join();
    }
    if (pipeline->side.out_of_memory)
        pipeline->side.record->incomplete = 1;
    delete pipeline;
}
