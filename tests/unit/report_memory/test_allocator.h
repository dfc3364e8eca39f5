/* The global operator new and delete of the report_memory tests' binary:
 * they refuse, on demand, every allocation from a size on, and count the
 * bytes the program holds through them.  Their own translation unit, so
 * that no new-expression of the tests sees the replacement operators'
 * bodies (the malloc behind operator new and the free behind operator
 * delete stay one pair to the compiler). */
#ifndef H33_TESTS_TEST_ALLOCATOR_H
#define H33_TESTS_TEST_ALLOCATOR_H

#include <cstddef>

/* From now on allocations of `size` bytes or more throw std::bad_alloc;
 * SIZE_MAX refuses none (the state at start). */
void refuse_allocations_from(size_t size);

/* Bytes asked for through operator new and not yet deleted. */
size_t bytes_held(void);
/* The most bytes held at once since the last start_peak (or the start). */
size_t peak_bytes_held(void);
/* Starts a new peak from the bytes held now. */
void start_peak(void);

#endif
