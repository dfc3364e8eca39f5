/* Answers that h33host (or a test) prepared for the dialogs of
 * libugopenint, as the dialog engines of the library read them. */
#ifndef H33_SIM_UI_ANSWERS_H
#define H33_SIM_UI_ANSWERS_H

#include "../../host/host_api.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Path of the action file given to sim_set_dialog_actions, or NULL when
 * none is set (the styler dialog then prompts on a terminal and is
 * cancelled otherwise).  Valid until the next sim_set_dialog_actions or
 * sim_reset_ui. */
UGOPENINT_API const char *sim_dialog_actions_path(void);

#ifdef __cplusplus
}
#endif

#endif
