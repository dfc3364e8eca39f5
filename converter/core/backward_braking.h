/* The backward pass over block_window. */
#ifndef H33_BACKWARD_BRAKING_H
#define H33_BACKWARD_BRAKING_H

#include <cstdint>

#include "valtor.h"

/* The backward pass from record n of block_window (the newest, 1 to
 * window_size - 1; any other n does nothing): lowers the feeds of records
 * n - 1, n - 2, ... until the machine can brake from each to the one after
 * it, stopping at a record that already can, or that holds an M or S word.
 * Returns 0 when it could, and 1 (unlike the converter's other results)
 * when it could not: a short arc between two standstills or braked to 0,
 * or record 0 would have to be lowered; the error has then been reported
 * (log_error_braking). */
int32_t brake_back(int32_t n);
/* For the report of a failed pass from record n: the lowest acceleration,
 * mm/s^2 in steps of 0.01, at which the same pass over feeds_before (the
 * feeds of records 0 to n before the pass lowered them) would have ended
 * without lowering record 0; INFINITY when none up to 10^7 mm/s^2 would
 * (a window without length, a short arc braked to 0). */
double acceleration_to_brake_within(int32_t n, const int32_t feeds_before[]);

#endif
