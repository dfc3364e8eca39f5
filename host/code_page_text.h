/* Texts from one Windows code page into another (Windows only), for the
 * simulated host's console input, h33host's own messages and the file
 * names in valtor's reports.  Compiled into each image that asks
 * (host/code_page_text.cpp). */
#ifndef H33_CODE_PAGE_TEXT_H
#define H33_CODE_PAGE_TEXT_H

#include <string>

#ifdef _WIN32
/* `text`, in code page `from`, as code page `to` writes it (through
 * UTF-16); the text unchanged when it cannot be converted. */
std::string recode_text(const std::string &text, unsigned from, unsigned to);
#endif

#endif
