/* The prepared answers of the file box and the parameter menu, as the
 * dialogs of libugopenint read them. */
#ifndef H33_SIM_DIALOG_ANSWERS_H
#define H33_SIM_DIALOG_ANSWERS_H

#include <string>
#include <vector>

enum answer_kind {
    ANSWER_NONE, /* nothing prepared: prompt on a terminal, else cancel */
    ANSWER_GIVEN,
    ANSWER_CANCEL
};

/* Answers stay in force for every later dialog of the same kind. */
answer_kind filebox_answer(std::string *path);
answer_kind menu_answer(std::vector<double> *values);

#endif
