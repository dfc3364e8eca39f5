/* A bounded, ordered queue of items from one thread to a thread of its own
 * (chunk_queue.cpp): the report's stages (the observer, report_pipeline.h)
 * each take their items on such a thread.
 *
 * Items are a kind and up to chunk_item_max bytes, packed into chunks of
 * chunk_size bytes, at most chunk_count of them in flight: when all are
 * full, the handing thread waits for the taking thread to free one.  The
 * taker gets the items in the order they were handed over.  When no thread
 * can be started (or none is asked for), the handing thread takes each
 * chunk itself as it fills: the taker gets the same items in the same
 * order. */
#ifndef H33_CHUNK_QUEUE_H
#define H33_CHUNK_QUEUE_H

#include <cstddef>
#include <cstdint>
#include <cstring>

/* Capacity of a queue: chunk_count chunks of chunk_size bytes. */
constexpr size_t chunk_size = 256 * 1024;
constexpr int chunk_count = 4;
/* The most bytes one item carries. */
constexpr size_t chunk_item_max = chunk_size - 16;
/* A processor's cache line: what one of the report's threads writes at
 * each item or line is kept on lines of its own, away from what another
 * reads as often, or the line would go back and forth between them. */
constexpr size_t cache_line_size = 64;

struct chunk_ring;

/* A queue as the handing thread sees it: the room left in the chunk it
 * packs items into, so that handing an item over is inline but for the
 * hand-over of a full chunk, and the ring of chunks with its lock and
 * thread (chunk_queue.cpp). */
struct chunk_queue {
    unsigned char *next; /* where the next item's header goes (8-byte aligned) */
    unsigned char *end;  /* the end of the room of the chunk being filled */
    chunk_ring *ring;
};

/* Each item is its header and `length` bytes, padded to
 * chunk_item_alignment. */
struct chunk_item_header {
    uint32_t kind;
    uint32_t length; /* bytes after the header */
};
constexpr size_t chunk_item_alignment = 8;
static_assert(sizeof(chunk_item_header) % chunk_item_alignment == 0, "items stay aligned");

/* Takes one item: `length` bytes at `payload` (8-byte aligned), valid
 * during the call. */
typedef void (*chunk_item_taker)(void *context, uint32_t kind, const unsigned char *payload,
                                 uint32_t length);

/* Starts a queue whose items `take` takes with `context`, on a thread of
 * its own when `threaded` and one can be started.  NULL when no memory
 * was left. */
chunk_queue *start_chunk_queue(chunk_item_taker take, void *context, bool threaded);
/* The bytes an item of `length` bytes takes in a chunk, its header
 * included. */
inline size_t chunk_item_room(size_t length)
{
    return sizeof(chunk_item_header) +
           (length + chunk_item_alignment - 1) / chunk_item_alignment * chunk_item_alignment;
}
/* Hands the chunk being filled over (waiting while the ring is full), and
 * returns the start of the next one. */
unsigned char *new_chunk_for_item(chunk_queue *queue);
/* Room for an item of `length` bytes (at most chunk_item_max), to be
 * filled before the next call on the queue. */
inline unsigned char *new_chunk_item(chunk_queue *queue, uint32_t kind, size_t length)
{
    size_t size = chunk_item_room(length);
    unsigned char *at =
        (size_t)(queue->end - queue->next) >= size ? queue->next : new_chunk_for_item(queue);
    chunk_item_header header = {kind, (uint32_t)length};
    std::memcpy(at, &header, sizeof header);
    queue->next = at + size;
    return at + sizeof header;
}
/* Hands over what is packed so far and waits until every item handed over
 * has been taken. */
void catch_up_chunk_queue(chunk_queue *queue);
/* Waits until every item handed over has been taken, ends the thread and
 * frees the queue (NULL: nothing). */
void finish_chunk_queue(chunk_queue *queue);

#endif
