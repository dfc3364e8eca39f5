/* The report's texts: the strict UTF-8 validator and the conversions of
 * program texts and file names. */
#include "report_text.h"

#include <cstdint>
#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#endif

#include "code_page_text.h"
#include "cp1251.h"

size_t utf8_sequence_length(const unsigned char *text, size_t size)
{
    unsigned char c = text[0];
    size_t length;
    uint32_t value;
    if (c < 0x80)
        return 1;
    if (c >= 0xC2 && c <= 0xDF)
        length = 2, value = c & 0x1Fu;
    else if (c >= 0xE0 && c <= 0xEF)
        length = 3, value = c & 0x0Fu;
    else if (c >= 0xF0 && c <= 0xF4)
        length = 4, value = c & 0x07u;
    else
        return 0; /* a continuation byte, C0, C1 or F5 to FF */
    if (size < length)
        return 0;
    for (size_t i = 1; i < length; i++) {
        if ((text[i] & 0xC0u) != 0x80u)
            return 0;
        value = (value << 6) | (text[i] & 0x3Fu);
    }
    if ((length == 3 && value < 0x800) || (length == 4 && value < 0x10000) ||
        (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF)
        return 0;
    return length;
}

std::string valid_utf8(const std::string &text)
{
    const unsigned char *p = (const unsigned char *)text.data();
    std::string valid;
    valid.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        size_t length = utf8_sequence_length(p + i, text.size() - i);
        if (length == 0) {
            valid.append(u8"\uFFFD");
            i++;
        } else {
            valid.append(text, i, length);
            i += length;
        }
    }
    return valid;
}

std::string utf8_of_program_text(const char *text)
{
    return cp1251_to_utf8(text, std::strlen(text));
}

std::string utf8_of_file_name(const char *path)
{
#if defined(_WIN32)
    /* The path unchanged when it cannot be converted: valid_utf8 then. */
    return valid_utf8(recode_text(path, CP_ACP, CP_UTF8).c_str());
#else
    return valid_utf8(path);
#endif
}
