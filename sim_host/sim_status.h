/* Host statuses of the simulated host and their texts.
 *
 * The core's own failures are 9001..9099.  The dialog styler engine owns
 * 9100..9199 and gives each of its statuses a text with
 * sim_set_fail_text, so that UF_get_fail_message can describe it. */
#ifndef H33_SIM_STATUS_H
#define H33_SIM_STATUS_H

#include "../host/host_api.h"

#ifdef __cplusplus
extern "C" {
#endif

enum sim_status {
    SIM_ERR_INIT_REFUSED = 9001,    /* UF_initialize made to fail */
    SIM_ERR_NOT_INITIALIZED = 9002, /* UF_terminate without UF_initialize */
    SIM_ERR_BAD_PARAM = 9003,       /* ufusr parameter names no MOM session */
    SIM_ERR_NULL_ARGUMENT = 9004,   /* a required pointer is NULL */
    SIM_ERR_BAD_COUNT = 9005,       /* negative element count */
    SIM_ERR_NO_ELEMENT = 9006,      /* an array element does not exist */
    SIM_ERR_NOT_A_NUMBER = 9007,    /* an array element is not a number */
    SIM_ERR_STORE = 9008,           /* the MOM store refused the operation */
    SIM_ERR_NO_MEMORY = 9009,
    SIM_ERR_PATH_TOO_LONG = 9010, /* a path does not fit the caller's buffer */
    SIM_ERR_FILE = 9011,          /* a file could not be opened or written */
    SIM_ERR_NO_DIRECTORY = 9012,  /* the current directory is unknown */
    SIM_ERR_BAD_NAME = 9013,      /* empty variable name */
    SIM_STYLER_FIRST = 9100,
    SIM_STYLER_LAST = 9199
};

/* Gives status SIM_STYLER_FIRST..SIM_STYLER_LAST the text `text` (copied;
 * cut to UF_FAIL_MESSAGE_SIZE - 1 bytes when shown).  Returns 0, or
 * SIM_ERR_BAD_COUNT for a status outside the styler's range and
 * SIM_ERR_NULL_ARGUMENT for a NULL text. */
UFUN_API int sim_set_fail_text(int status, const char *text);

/* Called by sim_reset after the core has forgotten its own settings, so
 * that the user-interface library forgets its answers too.  At most a few
 * hooks; registering the same hook twice keeps one. */
UFUN_API void sim_register_reset_hook(void (*hook)(void));

#ifdef __cplusplus
}
#endif

#endif
