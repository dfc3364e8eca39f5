/* Encoding of the host's texts for printing. */
#ifndef H33_SIM_TEXT_ENCODING_H
#define H33_SIM_TEXT_ENCODING_H

#include <cstddef>
#include <string>

/* The `length` Windows-1251 bytes of `text` as UTF-8. */
std::string cp1251_to_utf8(const char *text, size_t length);

#endif
