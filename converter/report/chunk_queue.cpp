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

static_assert(chunk_item_max + sizeof(chunk_item_header) + chunk_item_alignment <= chunk_size,
              "the longest item fits a chunk");

struct chunk {
    size_t length; /* bytes of items: set when the chunk is handed over */
    alignas(chunk_item_alignment) unsigned char bytes[chunk_size];
};

/* Chunks handed over before a waiting taker is woken. */
constexpr uint64_t chunks_per_wake = chunk_count / 2;
static_assert(chunks_per_wake >= 1 && chunks_per_wake < (uint64_t)chunk_count,
              "a taker is woken before the ring is full");

} // namespace

/* Each side's fields on cache lines apart from the other's: the handing
 * thread writes its room at each item, the taking thread reads its taker
 * at each item. */
struct chunk_ring {
    /* the handing thread's room in the chunk `handed` */
    alignas(cache_line_size) chunk_queue queue;
    alignas(cache_line_size) chunk_item_taker take;
    void *context;
    alignas(cache_line_size) chunk chunks[chunk_count];
    alignas(cache_line_size) std::mutex lock;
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
void take_chunk(chunk_ring *ring, const chunk *c)
{
    chunk_item_taker take = ring->take;
    void *context = ring->context;
    for (size_t at = 0; at < c->length;) {
        chunk_item_header header;
        std::memcpy(&header, c->bytes + at, sizeof header);
        take(context, header.kind, c->bytes + at + sizeof header, header.length);
        at += chunk_item_room(header.length);
    }
}

/* The taking thread: takes the chunks as they are handed over, until the
 * queue is closed and empty. */
void run_taking_thread(chunk_ring *ring)
{
    /* Numbers as the plug-in writes them on the thread that called it. */
    c_numbers_scope numbers;
    begin_c_numbers(&numbers);
    std::unique_lock<std::mutex> hold(ring->lock);
    for (;;) {
        while (ring->taken == ring->handed && !ring->closed) {
            ring->taker_waits = 1;
            ring->chunk_handed.wait(hold);
            ring->taker_waits = 0;
        }
        if (ring->taken == ring->handed)
            break;
        const chunk *c = &ring->chunks[ring->taken % chunk_count];
        hold.unlock();
        take_chunk(ring, c);
        hold.lock();
        ring->taken++;
        /* A waiting handing thread is woken once chunks_per_wake chunks
         * are free. */
        if (ring->hander_waits &&
            ring->handed - ring->taken <= (uint64_t)chunk_count - chunks_per_wake)
            ring->chunk_freed.notify_one();
    }
    hold.unlock();
    end_c_numbers(&numbers);
}

/* The chunk the handing thread fills. */
chunk *filling(chunk_ring *ring)
{
    return &ring->chunks[ring->handed % chunk_count];
}

/* The handing thread fills the chunk `handed` from its start. */
void begin_filling(chunk_ring *ring)
{
    ring->queue.next = filling(ring)->bytes;
    ring->queue.end = filling(ring)->bytes + chunk_size;
}

/* Hands the chunk being filled over and waits until the next one is free
 * (until every chunk is taken when `all`), which is then filled from its
 * start.  Without a thread the chunk is taken at once. */
void hand_chunk_over(chunk_ring *ring, bool all)
{
    filling(ring)->length = (size_t)(ring->queue.next - filling(ring)->bytes);
    if (!ring->threaded) {
        take_chunk(ring, filling(ring));
        begin_filling(ring);
        return;
    }
    std::unique_lock<std::mutex> hold(ring->lock);
    ring->handed++;
    /* A waiting taker is woken for chunks_per_wake chunks at a time (a
     * wake costs more than a chunk takes to fill), or for the last ones. */
    if (ring->taker_waits && (all || ring->handed - ring->taken >= chunks_per_wake))
        ring->chunk_handed.notify_one();
    uint64_t in_flight = all ? 0 : (uint64_t)chunk_count - 1;
    while (ring->handed - ring->taken > in_flight) {
        ring->hander_waits = 1;
        ring->chunk_freed.wait(hold);
        ring->hander_waits = 0;
    }
    hold.unlock();
    begin_filling(ring);
}

} // namespace

chunk_queue *start_chunk_queue(chunk_item_taker take, void *context, bool threaded)
{
    chunk_ring *ring = new (std::nothrow) chunk_ring();
    if (ring == nullptr)
        return nullptr;
    ring->queue.ring = ring;
    ring->take = take;
    ring->context = context;
    begin_filling(ring);
    if (!threaded)
        return &ring->queue;
    try {
        ring->thread = std::thread(run_taking_thread, ring);
        ring->threaded = 1;
    } catch (const std::system_error &) {
        /* no thread could be started: the handing thread takes the items */
    }
    return &ring->queue;
}

unsigned char *new_chunk_for_item(chunk_queue *queue)
{
    hand_chunk_over(queue->ring, false); /* every item fits an empty chunk */
    return queue->next;
}

void catch_up_chunk_queue(chunk_queue *queue)
{
    hand_chunk_over(queue->ring, true); /* an empty chunk is taken as no item */
}

void finish_chunk_queue(chunk_queue *queue)
{
    if (queue == nullptr)
        return;
    chunk_ring *ring = queue->ring;
    hand_chunk_over(ring, true);
    if (ring->threaded) {
        {
            std::lock_guard<std::mutex> hold(ring->lock);
            ring->closed = 1;
            ring->chunk_handed.notify_one();
        }
        ring->thread.join();
    }
    delete ring;
}
