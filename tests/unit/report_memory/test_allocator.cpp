/* The global operator new and delete that refuse large blocks on demand
 * and count the bytes held.  Each block carries its size in a header of
 * alignof(std::max_align_t) bytes before it, so that a delete knows what
 * it gives back; every form of new and delete but the over-aligned ones
 * (which pair among themselves and are not counted) goes through here. */
#include "test_allocator.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

/* Allocations of this many bytes or more fail; SIZE_MAX: none. */
std::atomic<size_t> refused_from{SIZE_MAX};
std::atomic<size_t> held{0};
std::atomic<size_t> peak{0};

constexpr size_t header_size = alignof(std::max_align_t);

void *allocate(size_t size)
{
    if (size >= refused_from.load())
        return nullptr;
    unsigned char *block = static_cast<unsigned char *>(std::malloc(header_size + size));
    if (block == nullptr)
        return nullptr;
    *reinterpret_cast<size_t *>(block) = size;
    size_t now = held.fetch_add(size) + size;
    for (size_t high = peak.load(); now > high && !peak.compare_exchange_weak(high, now);)
        ;
    return block + header_size;
}

void release(void *data)
{
    if (data == nullptr)
        return;
    unsigned char *block = static_cast<unsigned char *>(data) - header_size;
    held.fetch_sub(*reinterpret_cast<size_t *>(block));
    std::free(block);
}

void *allocate_or_throw(size_t size)
{
    void *data = allocate(size);
    if (data == nullptr)
        throw std::bad_alloc();
    return data;
}

} // namespace

void refuse_allocations_from(size_t size)
{
    refused_from = size;
}

size_t bytes_held(void)
{
    return held.load();
}

size_t peak_bytes_held(void)
{
    return peak.load();
}

void start_peak(void)
{
    peak = held.load();
}

void *operator new(size_t size)
{
    return allocate_or_throw(size);
}
void *operator new[](size_t size)
{
    return allocate_or_throw(size);
}
void *operator new(size_t size, const std::nothrow_t &) noexcept
{
    return allocate(size);
}
void *operator new[](size_t size, const std::nothrow_t &) noexcept
{
    return allocate(size);
}
void operator delete(void *data) noexcept
{
    release(data);
}
void operator delete[](void *data) noexcept
{
    release(data);
}
void operator delete(void *data, size_t) noexcept
{
    release(data);
}
void operator delete[](void *data, size_t) noexcept
{
    release(data);
}
void operator delete(void *data, const std::nothrow_t &) noexcept
{
    release(data);
}
void operator delete[](void *data, const std::nothrow_t &) noexcept
{
    release(data);
}
