/* What the converter's differential tests share: a fixed random source and
 * the bits of a float. */
#ifndef H33_TEST_RANDOM_SOURCE_H
#define H33_TEST_RANDOM_SOURCE_H

#include <cstdint>
#include <cstring>

/* splitmix64: a fixed random source, the same on every platform. */
struct random_source {
    uint64_t state;
    uint64_t next()
    {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    long pick(long low, long high) { return low + (long)(next() % (uint64_t)(high - low + 1)); }
};

inline uint32_t bits_of(float f)
{
    uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

#endif
