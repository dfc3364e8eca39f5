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

/* The problem text of line `number` of `path` being too long; kept for
 * sim_dialog_actions_problem. */
std::string note_long_action_line(const char *path, long number);

/* Forgets the problem kept, when new actions are set. */
void forget_action_file_problem(void);

#endif
