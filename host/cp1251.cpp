/* Windows-1251 to UTF-8: 0x00..0x7F are ASCII, 0xC0..0xFF are А..я in
 * order, 0x80..0xBF are scattered letters and signs (the table below). */
#include "cp1251.h"

/* Code points of 0x80..0xBF; 0x98 is unassigned and gives U+FFFD. */
static const unsigned short upper_half[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409,
    0x2039, 0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0,
    0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB,
    0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6,
    0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};

static unsigned code_point(unsigned char byte)
{
    if (byte < 0x80)
        return byte;
    // 0xC0 gives U+0410 and 0xFF gives U+044F, so these 64 letters need no table entries.
    if (byte >= 0xC0)
        return 0x0410 + (byte - 0xC0u);
    // Only 0x80..0xBF get here, which keeps the index within 0..63.
    return upper_half[byte - 0x80];
}

// No terminator is written, so the caller must take exactly the returned number of bytes from out.
size_t cp1251_character_to_utf8(unsigned char byte, char out[3])
{
    unsigned point = code_point(byte);
    if (point < 0x80) {
        out[0] = static_cast<char>(point);
        return 1;
    }
    // Two bytes hold 11 bits: 0xC0 is U+0410 and becomes D0 90.
    if (point < 0x800) {
        out[0] = static_cast<char>(0xC0 | (point >> 6));
        out[1] = static_cast<char>(0x80 | (point & 0x3F));
        return 2;
    }
    // Table entries have 16 bits, which three bytes can hold: 0x88 is U+20AC and becomes E2 82 AC.
    out[0] = static_cast<char>(0xE0 | (point >> 12));
    out[1] = static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (point & 0x3F));
    return 3;
}

// Goes by length alone, so a NUL in the text is converted like other bytes.
std::string cp1251_to_utf8(const char *text, size_t length)
{
    std::string converted;
    // A lower bound, exact for pure ASCII; other characters make the string grow.
    converted.reserve(length);
    char character[3];
    for (size_t i = 0; i < length; ++i)
        converted.append(character,
                         cp1251_character_to_utf8(static_cast<unsigned char>(text[i]), character));
    return converted;
}
