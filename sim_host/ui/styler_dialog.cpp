/* UF_STYLER_create_dialog: reads the template, runs the dialog modally
 * from the action file (or the terminal) and returns how it was closed. */
#include "styler.h"

#include <cstdio>

#include "action_file.h"
#include "sim_control.h"
#include "ui/terminal.h"
#include "ui/ui_answers.h"

static const char DIALOG_ITEM[] = "UF_STYLER_DIALOG_INDEX";

/* Closing when the actions have run out is a cancel whatever the handler
 * answers: nobody is left to press another button. */
static void cancel_at_end(styler_dialog &dialog)
{
    if (!dialog.is_open)
        return;
    styler_call(dialog, DIALOG_ITEM, UF_STYLER_CANCEL_REASON, UF_STYLER_RESPONSE_CANCEL, true);
    dialog.is_open = false;
    dialog.response = UF_STYLER_RESPONSE_CANCEL;
}

/* Performs the file's actions until the dialog closes.  A line that
 * cannot be performed (action_line_problem) ends the reading; the dialog
 * is then cancelled. */
static void run_action_file(styler_dialog &dialog, const char *path)
{
    std::FILE *stream = std::fopen(path, "rb");
    if (stream == nullptr) {
        sim_transcript("dialog", (std::string("cannot read the action file ") + path).c_str());
        return;
    }
    std::string line;
    long number = 0;
    while (dialog.is_open) {
        action_line_result result = read_action_line(stream, &line);
        if (result == action_line_end)
            break;
        std::string problem = action_line_problem(result, ++number, &line);
        if (!problem.empty()) {
            problem = note_action_file_problem(path, problem);
            sim_transcript("dialog", (problem + "; the dialog is cancelled").c_str());
            break;
        }
        styler_perform(dialog, line);
    }
    std::fclose(stream);
}

static void run_terminal(styler_dialog &dialog)
{
    std::string line;
    while (dialog.is_open && read_answer_line("dialog> ", &line))
        styler_perform(dialog, line);
}

int UF_STYLER_create_dialog(const char *template_path, const UF_STYLER_callback_t *table,
                            int table_count, void *client_data, int *response)
{
    static int last_dialog_id = 0;
    if (template_path == nullptr || response == nullptr || (table == nullptr && table_count > 0))
        return styler_fail(STYLER_ERR_NULL_ARGUMENT, "styler: template path or response missing");
    styler_dialog &dialog = styler_current();
    if (dialog.is_open)
        return styler_fail(STYLER_ERR_DIALOG_OPEN, "styler: a dialog is already open");

    std::string problem;
    if (!styler_read_template(template_path, dialog.items, problem)) {
        sim_transcript("dialog", (std::string(template_path) + ": " + problem).c_str());
        return styler_fail(STYLER_ERR_TEMPLATE, ("dialog template " + problem).c_str());
    }
    dialog.id = ++last_dialog_id;
    dialog.is_open = true;
    dialog.response = UF_STYLER_RESPONSE_CANCEL;
    dialog.table = table;
    dialog.table_count = table_count;
    dialog.client_data = client_data;

    /* The constructor prepares the items; its result does not close. */
    styler_call(dialog, DIALOG_ITEM, UF_STYLER_CONSTRUCTOR, UF_STYLER_RESPONSE_CANCEL, false);
    dialog.is_open = true;

    const char *actions = sim_take_dialog_actions_path();
    if (actions != nullptr)
        run_action_file(dialog, actions);
    else if (stdin_is_terminal())
        run_terminal(dialog);
    cancel_at_end(dialog);

    *response = dialog.response;
    dialog.items.clear();
    return 0;
}
