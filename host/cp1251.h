/* Windows-1251 to UTF-8, for the simulated host (the texts it prints) and
 * for the converter (the texts of its report).  The table is ours. */
#ifndef H33_CP1251_H
#define H33_CP1251_H

#include <cstddef>
#include <string>

/* The UTF-8 bytes of one Windows-1251 byte's character into out; returns
 * their count (1 to 3).  0x98, the one unassigned byte, becomes U+FFFD. */
size_t cp1251_character_to_utf8(unsigned char byte, char out[3]);

/* The `length` Windows-1251 bytes of `text` as UTF-8. */
std::string cp1251_to_utf8(const char *text, size_t length);

#endif
