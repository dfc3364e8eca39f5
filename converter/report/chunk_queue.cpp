/* The bounded queue of chunks and the thread that takes them.
 *
 * The queue is a ring of chunk_count chunks.  The handing thread packs
 * items into the chunk after the last one handed over and hands the chunk
 * over when the next item does not fit (or when asked to catch up); the
 * taking thread takes the chunks in that order and frees each once it has
 * taken its items.  The two counters under the lock say which chunks are
 * whose: chunks [taken, handed) are the taking thread's, the chunk
 * `handed` (when handed - taken < chunk_count) the handing thread's.
 * Each side wakes the other only when it waits, and only once
 * chunks_per_wake chunks wait to be taken (or the last ones) or are free
 * to be filled. */
#include "chunk_queue.h"

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include "plugin_session.h"

namespace {

/* Each item is its header and `length` bytes, padded to item_alignment. */
struct item_header {
    uint32_t kind;
    uint32_t length; /* bytes after the header */
};
constexpr size_t item_alignment = 8;
static_assert(sizeof(item_header) % item_alignment == 0, "items stay aligned");
static_assert(chunk_item_max + sizeof(item_header) + item_alignment <= chunk_size,
              "the longest item fits a chunk");

struct chunk {
    size_t length; /* bytes of items */
    alignas(item_alignment) unsigned char bytes[chunk_size];
};

/* Chunks handed over before a waiting taker is woken. */
constexpr uint64_t chunks_per_wake = chunk_count / 2;
static_assert(chunks_per_wake >= 1 && chunks_per_wake < (uint64_t)chunk_count,
              "a taker is woken before the ring is full");

size_t padded(size_t length)
{
    return (length + item_alignment - 1) / item_alignment * item_alignment;
}

} // namespace

struct chunk_queue {
    chunk_item_taker take;
    void *context;
    chunk chunks[chunk_count];
    std::mutex lock;
    std::condition_variable chunk_handed; /* the taking thread waits on it */
    std::condition_variable chunk_freed;  /* the handing thread waits on it */
    uint64_t handed;                      /* chunks handed over so far */
    uint64_t taken;                       /* chunks taken and freed */
    int32_t closed;                       /* 1: no chunk comes any more */
    int32_t taker_waits;                  /* 1: the taking thread waits for a chunk */
    int32_t hander_waits;                 /* 1: the handing thread waits for a free chunk */
    int32_t threaded;
    std::thread thread;
};

namespace {

/* Takes the items of one chunk, in order. */
void take_chunk(chunk_queue *queue, const chunk *c)
{
    for (size_t at = 0; at < c->length;) {
        item_header header;
        std::memcpy(&header, c->bytes + at, sizeof header);
        queue->take(queue->context, header.kind, c->bytes + at + sizeof header, header.length);
        at += sizeof header + padded(header.length);
    }
}

/* The taking thread: takes the chunks as they are handed over, until the
 * queue is closed and empty. */
void run_taking_thread(chunk_queue *queue)
{
    /* Numbers as the plug-in writes them on the thread that called it. */
    c_numbers_scope numbers;
    begin_c_numbers(&numbers);
    std::unique_lock<std::mutex> hold(queue->lock);
    for (;;) {
        while (queue->taken == queue->handed && !queue->closed) {
            queue->taker_waits = 1;
            queue->chunk_handed.wait(hold);
            queue->taker_waits = 0;
        }
        if (queue->taken == queue->handed)
            break;
        const chunk *c = &queue->chunks[queue->taken % chunk_count];
        hold.unlock();
        take_chunk(queue, c);
        hold.lock();
        queue->taken++;
        /* A waiting handing thread is woken once chunks_per_wake chunks
         * are free. */
        if (queue->hander_waits &&
            queue->handed - queue->taken <= (uint64_t)chunk_count - chunks_per_wake)
            queue->chunk_freed.notify_one();
    }
    hold.unlock();
    end_c_numbers(&numbers);
}

/* The chunk the handing thread fills. */
chunk *filling(chunk_queue *queue)
{
    return &queue->chunks[queue->handed % chunk_count];
}

/* Hands the chunk being filled over and waits until the next one is free
 * (until every chunk is taken when `all`).  Without a thread the chunk is
 * taken at once. */
void hand_chunk_over(chunk_queue *queue, bool all)
{
    if (!queue->threaded) {
        take_chunk(queue, filling(queue));
        filling(queue)->length = 0;
        return;
    }
    std::unique_lock<std::mutex> hold(queue->lock);
    queue->handed++;
    /* A waiting taker is woken for chunks_per_wake chunks at a time (a
     * wake costs more than a chunk takes to fill), or for the last ones. */
    if (queue->taker_waits && (all || queue->handed - queue->taken >= chunks_per_wake))
        queue->chunk_handed.notify_one();
    uint64_t in_flight = all ? 0 : (uint64_t)chunk_count - 1;
    while (queue->handed - queue->taken > in_flight) {
        queue->hander_waits = 1;
        queue->chunk_freed.wait(hold);
        queue->hander_waits = 0;
    }
    hold.unlock();
    filling(queue)->length = 0;
}

} // namespace

chunk_queue *start_chunk_queue(chunk_item_taker take, void *context, bool threaded)
{
    chunk_queue *queue = new (std::nothrow) chunk_queue();
    if (queue == nullptr)
        return nullptr;
    queue->take = take;
    queue->context = context;
    if (!threaded)
        return queue;
    try {
        queue->thread = std::thread(run_taking_thread, queue);
        queue->threaded = 1;
    } catch (const std::system_error &) {
        /* no thread could be started: the handing thread takes the items */
    }
    return queue;
}

unsigned char *new_chunk_item(chunk_queue *queue, uint32_t kind, size_t length)
{
    size_t size = sizeof(item_header) + padded(length);
    if (chunk_size - filling(queue)->length < size)
        hand_chunk_over(queue, false);
    chunk *c = filling(queue);
    item_header header = {kind, (uint32_t)length};
    std::memcpy(c->bytes + c->length, &header, sizeof header);
    unsigned char *payload = c->bytes + c->length + sizeof header;
    c->length += size;
    return payload;
}

void catch_up_chunk_queue(chunk_queue *queue)
{
    hand_chunk_over(queue, true); /* an empty chunk is taken as no item */
}

void finish_chunk_queue(chunk_queue *queue)
{
    if (queue == nullptr)
        return;
    catch_up_chunk_queue(queue);
    if (queue->threaded) {
        {
            std::lock_guard<std::mutex> hold(queue->lock);
            queue->closed = 1;
            queue->chunk_handed.notify_one();
        }
        queue->thread.join();
    }
    delete queue;
}
