/* Answers that h33host (or a test) prepared for the dialogs of
 * libugopenint, as the dialog engines of the library read them. */
#ifndef H33_SIM_UI_ANSWERS_H
#define H33_SIM_UI_ANSWERS_H

#include "../../host/host_api.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Path of the action file the next styler dialog takes (of those given to
 * sim_set_dialog_actions and sim_add_dialog_actions), or NULL when none is
 * set (the dialog then prompts on a terminal and is cancelled otherwise).
 * Valid until the next of those calls or sim_reset_ui. */
UGOPENINT_API const char *sim_dialog_actions_path(void);
/* As sim_dialog_actions_path, for the dialog being created: a later
 * dialog takes the next file. */
UGOPENINT_API const char *sim_take_dialog_actions_path(void);

#ifdef __cplusplus
}
#endif

#endif
