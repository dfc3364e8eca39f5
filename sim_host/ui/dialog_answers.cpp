/* Answers that h33host or a test prepares for the dialogs. */
#include "dialog_answers.h"

#include <algorithm>

#include "action_file.h"

#include "sim_control.h"
#include "sim_status.h"
#include "ui_answers.h"

namespace {

struct answers_state {
    answer_kind filebox = ANSWER_NONE;
    std::string filebox_path;
    answer_kind menu = ANSWER_NONE;
    std::vector<double> menu_values;
    /* Action files of the styler dialogs in order: dialog k takes file k,
     * every dialog after the last file takes the last. */
    std::vector<std::string> dialog_actions;
    // Counts dialogs served and may run past the last file; sim_dialog_actions_path limits it when
    // reading.
    size_t next_dialog = 0; /* index of the next dialog's file */
};

answers_state answers;

/* sim_reset forgets the answers too. */
const bool reset_registered = (sim_register_reset_hook(sim_reset_ui), true);

} // namespace

answer_kind filebox_answer(std::string *path)
{
    // *path is written only for ANSWER_GIVEN; otherwise the caller's string keeps its content.
    if (answers.filebox == ANSWER_GIVEN)
        *path = answers.filebox_path;
    return answers.filebox;
}

answer_kind menu_answer(std::vector<double> *values)
{
    if (answers.menu == ANSWER_GIVEN)
        *values = answers.menu_values;
    return answers.menu;
}

int sim_set_filebox_answer(const char *path)
{
    if (!path)
        return SIM_ERR_NULL_ARGUMENT;
    answers.filebox = ANSWER_GIVEN;
    answers.filebox_path = path;
    return 0;
}

void sim_set_filebox_cancel(void)
{
    answers.filebox = ANSWER_CANCEL;
    answers.filebox_path.clear();
}

void sim_set_menu_answer(int count, const double *values)
{
    answers.menu = ANSWER_GIVEN;
    // A null array or a count below 1 gives an empty range. The answer still counts as given, so
    // the menu is accepted with the caller's own values.
    answers.menu_values.assign(values, values + (values && count > 0 ? count : 0));
}

void sim_set_menu_cancel(void)
{
    answers.menu = ANSWER_CANCEL;
    answers.menu_values.clear();
}

int sim_set_dialog_actions(const char *path)
{
    if (!path)
        return SIM_ERR_NULL_ARGUMENT;
    // Replaces the whole list and restarts at its first file, whereas sim_add_dialog_actions
    // appends and leaves the position alone.
    answers.dialog_actions.assign(1, path);
    answers.next_dialog = 0;
    forget_action_file_problem();
    return 0;
}

int sim_add_dialog_actions(const char *path)
{
    if (!path)
        return SIM_ERR_NULL_ARGUMENT;
    answers.dialog_actions.push_back(path);
    forget_action_file_problem();
    return 0;
}

// Looks up the next dialog's file without using it up. The pointer belongs to the stored list, so
// setting or adding files, or a reset, can invalidate it.
const char *sim_dialog_actions_path(void)
{
    if (answers.dialog_actions.empty())
        return nullptr;
    size_t last = answers.dialog_actions.size() - 1;
    // With two files, positions 0, 1 and 2 give indexes 0, 1 and 1, which is how the last file
    // repeats.
    return answers.dialog_actions[std::min(answers.next_dialog, last)].c_str();
}

const char *sim_take_dialog_actions_path(void)
{
    // The path is fetched before the position advances, so this dialog gets its own file and the
    // following one the next. With no files the position stays put.
    const char *path = sim_dialog_actions_path();
    if (path != nullptr)
        answers.next_dialog++;
    return path;
}

void sim_reset_ui(void)
{
    answers = answers_state();
    forget_action_file_problem();
}
