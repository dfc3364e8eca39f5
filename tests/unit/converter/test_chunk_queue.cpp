/* The report's queue between threads: every item reaches the taker whole,
 * once and in order, whatever its length and however the chunks fill, on
 * a thread of its own and on the handing thread; catching up means every
 * item handed so far has been taken. */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "chunk_queue.h"

namespace {

/* The length of item n: mostly short, now and then the longest, a chunk's
 * room left exactly filled and missed by one, and empty ones. */
size_t length_of(uint32_t n)
{
    switch (n % 97) {
    case 0: return chunk_item_max;
    case 1: return 0;
    case 2: return chunk_item_max - 7;
    case 3: return 1;
    default: return 8 + (n * 37) % 300;
    }
}

unsigned char byte_of(uint32_t n, size_t k)
{
    return (unsigned char)(n * 131 + k * 7);
}

struct taken_items {
    std::thread::id taker;
    uint32_t slow_item; /* taken slowly: a catch-up that does not wait for it shows */
    std::atomic<uint32_t> count{0};
    uint32_t wrong = 0; /* the first item out of order or not whole, + 1 */
    int on_handing_thread = 0;
};

void check_item(void *context, uint32_t kind, const unsigned char *payload, uint32_t length)
{
    taken_items *taken = static_cast<taken_items *>(context);
    uint32_t n = taken->count.load();
    if (std::this_thread::get_id() == taken->taker)
        taken->on_handing_thread = 1;
    bool whole =
        kind == n && length == length_of(n) && (reinterpret_cast<uintptr_t>(payload) % 8) == 0;
    for (size_t k = 0; whole && k < length; k++)
        whole = payload[k] == byte_of(n, k);
    if (!whole && taken->wrong == 0)
        taken->wrong = n + 1;
    if (n == taken->slow_item)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    taken->count.store(n + 1);
}

class ChunkQueue : public testing::TestWithParam<bool> {};

INSTANTIATE_TEST_SUITE_P(Threads, ChunkQueue, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool> &info) {
                             return std::string(info.param ? "OwnThread" : "HandingThread");
                         });

TEST_P(ChunkQueue, EveryItemIsTakenWholeOnceAndInOrder)
{
    taken_items taken;
    taken.taker = std::this_thread::get_id();
    const uint32_t items = 20000; /* some 60 chunks, the ring filled again and again */
    taken.slow_item = items / 2;
    chunk_queue *queue = start_chunk_queue(check_item, &taken, GetParam());
    ASSERT_NE(nullptr, queue);
    for (uint32_t n = 0; n < items; n++) {
        size_t length = length_of(n);
        unsigned char *payload = new_chunk_item(queue, n, length);
        for (size_t k = 0; k < length; k++)
            payload[k] = byte_of(n, k);
        if (n == items / 2) {
            catch_up_chunk_queue(queue);
            EXPECT_EQ(n + 1, taken.count.load()) << "catching up left items untaken";
        }
    }
    finish_chunk_queue(queue);
    EXPECT_EQ(items, taken.count.load());
    EXPECT_EQ(0u, taken.wrong) << "item " << taken.wrong - 1 << " was not taken whole in order";
    EXPECT_EQ(GetParam() ? 0 : 1, taken.on_handing_thread);
}

} // namespace
