/* The global operator new of the report_memory tests' binary: it refuses,
 * on demand, every allocation from a size on.  Its own translation unit,
 * so that no new-expression of the tests sees the replacement operators'
 * bodies (the malloc behind operator new and the free behind operator
 * delete stay one pair to the compiler). */
#ifndef H33_TESTS_REFUSING_ALLOCATOR_H
#define H33_TESTS_REFUSING_ALLOCATOR_H

#include <cstddef>

/* From now on allocations of `size` bytes or more throw std::bad_alloc;
 * SIZE_MAX refuses none (the state at start). */
void refuse_allocations_from(size_t size);

#endif
