/* Reading the styler's action file: one action per line, each line read
 * with a cap so that a file without line ends (a device, a huge line)
 * never grows into memory. */
#ifndef H33_SIM_ACTION_FILE_H
#define H33_SIM_ACTION_FILE_H

#include <cstdio>
#include <string>

/* Longest action line read, line end excluded. */
constexpr size_t action_line_cap = 64 * 1024;

enum action_line_result {
    action_line_read,    /* *line holds the line, without LF or CR LF */
    action_line_end,     /* no more lines */
    action_line_too_long /* the line is longer than action_line_cap */
};

/* Reads the next line of `stream`; a last line without a line end counts
 * as a line.  On action_line_too_long *line holds the first
 * action_line_cap bytes and the rest of that line is not read. */
action_line_result read_action_line(std::FILE *stream, std::string *line);

/* Why line `number` of an action file (read as `result`) cannot be
 * performed: longer than the cap, UTF-16 text (a NUL byte, or a UTF-16
 * byte-order mark at the start), or an unknown action; "" when it can.  A
 * UTF-8 byte-order mark at the start of line 1 is removed from *line. */
std::string action_line_problem(action_line_result result, long number, std::string *line);

/* "PATH: PROBLEM", kept (the first one) for sim_dialog_actions_problem. */
std::string note_action_file_problem(const char *path, const std::string &problem);

/* Forgets the problem kept, when new actions are set. */
void forget_action_file_problem(void);

#endif
