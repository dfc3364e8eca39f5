/* Texts from one Windows code page into another (code_page_text.h). */
#include "code_page_text.h"

#ifdef _WIN32
#include <vector>

#include <windows.h>

// Converts through UTF-16 in two steps, each calling the system twice: once with no buffer to get
// the length, then into a buffer of exactly that length.
std::string recode_text(const std::string &text, unsigned from, unsigned to)
{
    if (text.empty() || from == to)
        return text;
    // Passing this length instead of -1 keeps NULs within the text and adds no terminator to the
    // counts.
    int length = (int)text.size();
    int wide_length = MultiByteToWideChar(from, 0, text.data(), length, nullptr, 0);
    if (wide_length <= 0)
        return text;
    std::vector<wchar_t> wide((size_t)wide_length);
    MultiByteToWideChar(from, 0, text.data(), length, wide.data(), wide_length);
    int recoded_length =
        WideCharToMultiByte(to, 0, wide.data(), wide_length, nullptr, 0, nullptr, nullptr);
    if (recoded_length <= 0)
        return text;
    std::string recoded((size_t)recoded_length, '\0');
    WideCharToMultiByte(to, 0, wide.data(), wide_length, &recoded[0], recoded_length, nullptr,
                        nullptr);
    return recoded;
}
#endif
