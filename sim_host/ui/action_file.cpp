/* The action file's capped line reader and the check h33host runs before
 * a dialog. */
#include "action_file.h"

#include <sys/stat.h>

#include "sim_control.h"
#include "ui/styler.h"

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

std::string action_line_problem(action_line_result result, long number, std::string *line)
{
    const std::string where = "line " + std::to_string(number);
    if (result == action_line_too_long)
        return where + " is longer than " + std::to_string(action_line_cap) + " bytes";
    if (number == 1 && line->compare(0, 3, "\xEF\xBB\xBF") == 0)
        line->erase(0, 3);
    bool utf16_mark = number == 1 && (line->compare(0, 2, "\xFF\xFE") == 0 ||
                                      line->compare(0, 2, "\xFE\xFF") == 0);
    if (utf16_mark || line->find('\0') != std::string::npos)
        return where + " is UTF-16 text (an action file is UTF-8 or Windows-1251 text)";
    std::string unknown = styler_unknown_action(*line);
    if (unknown.empty())
        return "";
    /* A name shown whole up to a sensible length. */
    const size_t shown = 40;
    if (unknown.size() > shown)
        unknown = unknown.substr(0, shown) + "...";
    return where + ": unknown action \"" + unknown + "\" (help lists the actions)";
}

std::string note_action_file_problem(const char *path, const std::string &problem)
{
    std::string text = std::string(path) + ": " + problem;
    if (actions_problem.empty())
        actions_problem = text;
    return text;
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
    std::string line, problem;
    action_line_result result = action_line_read;
    long number = 0;
    while (problem.empty() && (result = read_action_line(stream, &line)) != action_line_end)
        problem = action_line_problem(result, ++number, &line);
    std::fclose(stream);
    if (problem.empty())
        return 0;
    note_action_file_problem(path, problem);
    return 1;
}
