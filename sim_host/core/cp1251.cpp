/* The host's bounded Windows-1251 to UTF-8 conversion, for callers with a
 * buffer of their own (host/cp1251.cpp has the table). */
#include <cstring>

#include "cp1251.h"
#include "sim_control.h"

size_t sim_cp1251_to_utf8(const char *text, char *out, size_t capacity)
{
    if (!out || capacity == 0)
        return 0;
    size_t written = 0;
    char character[3];
    for (const char *at = text ? text : ""; *at != '\0'; ++at) {
        size_t size = cp1251_character_to_utf8(static_cast<unsigned char>(*at), character);
        if (written + size > capacity - 1)
            break; /* only whole characters */
        std::memcpy(out + written, character, size);
        written += size;
    }
    out[written] = '\0';
    return written;
}
