/* The user at the terminal, for dialogs that have no prepared answer. */
#ifndef H33_SIM_TERMINAL_H
#define H33_SIM_TERMINAL_H

#include <string>

/* True when standard input is a terminal that a user can answer from. */
bool stdin_is_terminal(void);

/* Shows `prompt` on standard error and reads one line (without its line
 * end), in the ANSI code page on Windows (a line typed at a console is
 * converted from the console's input code page); false at end of input. */
bool read_answer_line(const char *prompt, std::string *line);

/* Waits for Enter on a terminal; returns at once otherwise. */
void wait_for_acknowledgement(void);

#endif
