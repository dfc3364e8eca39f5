/* The real-number parameter menu (uc1609). */
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "dialog_answers.h"
#include "sim_control.h"
#include "terminal.h"
#include "uf_ui.h"

namespace {

const int MENU_ACCEPTED = 4;
const int MENU_CANCELLED = 2;
const int MENU_MAX_ITEMS = 14;

std::string label_text(const char label[UF_UI_MENU_LABEL_SIZE])
{
    size_t length = 0;
    while (length < UF_UI_MENU_LABEL_SIZE && label[length] != '\0')
        ++length; /* a full label need not be terminated */
    return std::string(label, length);
}

std::string number_text(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

std::string menu_summary(char labels[][UF_UI_MENU_LABEL_SIZE], int count, const double values[])
{
    std::string summary;
    for (int i = 0; i < count; ++i)
        summary += (i > 0 ? "\n" : "") + label_text(labels[i]) + " = " + number_text(values[i]);
    return summary;
}

/* One value typed by the user; false when input ended. */
bool ask_value(const std::string &label, double *value)
{
    std::string question = "  " + label + " [" + number_text(*value) + "]: ";
    std::string line;
    while (read_answer_line(question.c_str(), &line)) {
        if (line.empty())
            return true; /* Enter keeps the value */
        char *end = nullptr;
        double typed = std::strtod(line.c_str(), &end);
        if (end != line.c_str() && *end == '\0') {
            *value = typed;
            return true;
        }
        std::fputs("  not a number, type again\n", stderr);
    }
    return false;
}

/* Edits `values` at the terminal; false when the user's input ended. */
bool edit_at_terminal(const char *title, char labels[][UF_UI_MENU_LABEL_SIZE], int count,
                      double values[])
{
    sim_prompt((std::string(title ? title : "") + " (Enter keeps a value)\n").c_str());
    std::vector<double> edited(values, values + count);
    for (int i = 0; i < count; ++i)
        if (!ask_value(label_text(labels[i]), &edited[static_cast<size_t>(i)]))
            return false;
    std::copy(edited.begin(), edited.end(), values);
    return true;
}

/* The answer applied to `values`; false when the menu is cancelled. */
bool answer_menu(const char *title, char labels[][UF_UI_MENU_LABEL_SIZE], int count,
                 double values[])
{
    std::vector<double> answer;
    switch (menu_answer(&answer)) {
    case ANSWER_GIVEN:
        /* Items beyond the prepared values keep what the caller put in. */
        for (size_t i = 0; i < answer.size() && i < static_cast<size_t>(count); ++i)
            values[i] = answer[i];
        return true;
    case ANSWER_CANCEL: return false;
    case ANSWER_NONE: break;
    }
    return stdin_is_terminal() && edit_at_terminal(title, labels, count, values);
}

} // namespace

int uc1609(const char *title, char labels[][UF_UI_MENU_LABEL_SIZE], int count, double values[],
           int work_area[])
{
    (void)work_area; /* neither read nor filled, as documented */
    std::string kind = "uc1609 " + std::string(title ? title : "");
    if (count < 1 || count > MENU_MAX_ITEMS || !labels || !values) {
        sim_transcript(kind.c_str(), "invalid menu: cancelled");
        return MENU_CANCELLED;
    }
    if (!answer_menu(title, labels, count, values)) {
        sim_transcript((kind + " cancelled").c_str(), menu_summary(labels, count, values).c_str());
        return MENU_CANCELLED;
    }
    sim_transcript((kind + " accepted").c_str(), menu_summary(labels, count, values).c_str());
    return MENU_ACCEPTED;
}
