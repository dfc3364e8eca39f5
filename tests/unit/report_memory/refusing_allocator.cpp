/* The global operator new and delete that refuse large blocks on demand. */
#include "refusing_allocator.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

/* Allocations of this many bytes or more fail; SIZE_MAX: none. */
std::atomic<size_t> refused_from{SIZE_MAX};

} // namespace

void refuse_allocations_from(size_t size)
{
    refused_from = size;
}

void *operator new(size_t size)
{
    if (size >= refused_from.load())
        throw std::bad_alloc();
    void *block = std::malloc(size > 0 ? size : 1);
    if (block == nullptr)
        throw std::bad_alloc();
    return block;
}
void operator delete(void *block) noexcept
{
    std::free(block);
}
void operator delete(void *block, size_t) noexcept
{
    std::free(block);
}
