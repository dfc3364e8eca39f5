/* h33host's own messages: the paths in them are the host's narrow texts
 * (the ANSI code page on Windows), printed in the encoding of h33host's
 * output, as the host's own texts are. */
#ifndef H33_CONSOLE_TEXT_H
#define H33_CONSOLE_TEXT_H

#include <string>

/* Texts printed as they are (--raw) or converted (the default). */
void print_texts_raw(bool raw);

/* The text as h33host prints it: on Windows, unless raw, converted from
 * the ANSI code page to UTF-8 (the encoding h33host prints in); elsewhere
 * as it is. */
std::string console_text(const std::string &text);

/* "h33host: TEXT" and a line end on standard error, TEXT as console_text
 * gives it. */
void print_problem(const std::string &text);

#endif
