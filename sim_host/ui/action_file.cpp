/* The action file's capped line reader and the check h33host runs before
 * a dialog. */
#include "action_file.h"

#include <sys/stat.h>

#include "sim_control.h"
#include "ui/ui_answers.h"

namespace {

/* The first problem met in an action file since the actions were set. */
std::string actions_problem;

} // namespace

action_line_result read_action_line(std::FILE *stream, std::string *line)
{
    line->clear();
    int c = 0;
    while ((c = std::fgetc(stream)) != EOF && c != '\n') {
        if (line->size() == action_line_cap)
            return action_line_too_long;
        line->push_back(static_cast<char>(c));
    }
    if (c == EOF && line->empty())
        return action_line_end;
    if (!line->empty() && line->back() == '\r')
        line->pop_back();
    return action_line_read;
}

std::string note_long_action_line(const char *path, long number)
{
    std::string problem = std::string(path) + ": line " + std::to_string(number) +
                          " is longer than " + std::to_string(action_line_cap) + " bytes";
    if (actions_problem.empty())
        actions_problem = problem;
    return problem;
}

void forget_action_file_problem(void)
{
    actions_problem.clear();
}

const char *sim_dialog_actions_problem(void)
{
    return actions_problem.empty() ? nullptr : actions_problem.c_str();
}

int sim_check_dialog_actions(const char *path)
{
    if (path == nullptr)
        return 0;
    /* Only a regular file can be read twice; anything else is left to the
     * dialog, which stops at the same line. */
    struct stat facts;
    if (stat(path, &facts) != 0 || !S_ISREG(facts.st_mode))
        return 0;
    std::FILE *stream = std::fopen(path, "rb");
    if (stream == nullptr)
        return 0;
    std::string line;
    action_line_result result = action_line_read;
    long number = 0;
    while ((result = read_action_line(stream, &line)) == action_line_read)
        number++;
    std::fclose(stream);
    if (result != action_line_too_long)
        return 0;
    note_long_action_line(path, number + 1);
    return 1;
}
