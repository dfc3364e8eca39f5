/* h33host's own messages in the encoding of its output (console_text.h). */
#include "console_text.h"

#include <cstdio>

#ifdef _WIN32
#include <windows.h>

#include "code_page_text.h"
#endif

namespace {

bool texts_raw = false;

} // namespace

void print_texts_raw(bool raw)
{
    texts_raw = raw;
}

std::string console_text(const std::string &text)
{
#ifdef _WIN32
    return texts_raw ? text : recode_text(text, CP_ACP, CP_UTF8);
#else
    return text;
#endif
}

void print_problem(const std::string &text)
{
    std::fprintf(stderr, "h33host: %s\n", console_text(text).c_str());
}
