/* Whole feeds of computed values, and the dot product every length and
 * cosine of the converter uses. */
#ifndef H33_FEED_ARITHMETIC_H
#define H33_FEED_ARITHMETIC_H

#include <cstdint>

/* A computed feed (or time) applied as a whole number: truncated toward
 * zero, saturated to 32 bits, 0 for a NaN.  A float argument converts to
 * double exactly, so single and double results truncate alike. */
inline int32_t truncate_feed(double x)
{
    if (x != x) /* NaN */
        return 0;
    if (x >= 2147483647.0)
        return INT32_MAX;
    if (x <= -2147483648.0)
        return INT32_MIN;
    return (int32_t)x;
}

/* The dot product of two {x, y, z} vectors in single precision, summed in
 * the one order that every length and cosine of the converter uses,
 * (y * y' + x * x') + z * z': another order can change the last bit of a
 * feed limit, a braking decision or a time. */
inline float dot_product(const float a[3], const float b[3])
{
    return (a[1] * b[1] + a[0] * b[0]) + a[2] * b[2];
}
/* The squared length of an {x, y, z} vector, in dot_product's order. */
inline float squared_length(const float v[3])
{
    return dot_product(v, v);
}

#endif
