/* Host user-interface library (libugopenint): message boxes, status line,
 * file box, real-number parameter menu and the dialog styler. */
#ifndef H33_UF_UI_H
#define H33_UF_UI_H

#include "host_api.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Messages ----------------------------------------------------------- */

/* Shows `message`.  With display_flag 1 the call returns once the user has
 * acknowledged it; with 0 it is only noted, without waiting. */
UGOPENINT_API int uc1601(const char *message, int display_flag);

/* Box types of UF_UI_message_dialog. */
#define UF_UI_MESSAGE_WARNING 0
#define UF_UI_MESSAGE_INFORMATION 2

/* Buttons of a message box; NULL means the host's single acknowledgement. */
typedef struct UF_UI_message_buttons UF_UI_message_buttons_t;

/* Modal box of `text_count` texts. */
UGOPENINT_API int UF_UI_message_dialog(const char *title, int box_type, const char **texts,
                                       int text_count, int translate,
                                       const UF_UI_message_buttons_t *buttons, int *response);

/* A note that stays while the caller goes on. */
UGOPENINT_API int UF_UI_display_nonmodal_msg(const char *title, const char *text, int position);

UGOPENINT_API int UF_UI_set_status(const char *text);

/* ---- File box and parameter menu --------------------------------------- */

/* Capacity of the path buffer that UF_UI_create_filebox fills. */
#define UF_UI_FILEBOX_PATH_SIZE 257

/* Response of a file box whose file was accepted. */
#define UF_UI_OK 2
#define UF_UI_CANCEL 3

/* *directory receives a host-allocated path, released with UF_free. */
UGOPENINT_API int UF_UI_ask_dialog_directory(int kind, char **directory);

/* On acceptance *response is UF_UI_OK and file_name holds the path. */
UGOPENINT_API int UF_UI_create_filebox(const char *prompt, const char *title, const char *filter,
                                       const char *default_name,
                                       char file_name[UF_UI_FILEBOX_PATH_SIZE], int *response);

/* Width of one label of the parameter menu, terminator included. */
#define UF_UI_MENU_LABEL_SIZE 16

/* Real-number parameter menu of `count` items (at most 14).  Returns 3 or 4
 * when the user accepted (values then hold the edited numbers), 1 or 2
 * otherwise.  The work area is neither read nor filled. */
UGOPENINT_API int uc1609(const char *title, char labels[][UF_UI_MENU_LABEL_SIZE], int count,
                         double values[], int work_area[]);

/* ---- Dialog styler ------------------------------------------------------ */

/* Attributes an item-value record addresses. */
#define UF_STYLER_SENSITIVITY 0
#define UF_STYLER_VISIBILITY 1
#define UF_STYLER_VALUE 2

/* Callback reasons. */
#define UF_STYLER_ACTIVATE_REASON 0
#define UF_STYLER_VALUE_CHANGED 1
#define UF_STYLER_OK_REASON 4
#define UF_STYLER_CANCEL_REASON 7
#define UF_STYLER_CONSTRUCTOR 8
#define UF_STYLER_END_OF_TABLE -1

/* Responses of UF_STYLER_create_dialog. */
#define UF_STYLER_RESPONSE_BACK 1
#define UF_STYLER_RESPONSE_OK 2
#define UF_STYLER_RESPONSE_CANCEL 3

/* Handler results. */
#define UF_UI_CB_CONTINUE_DIALOG 0
#define UF_UI_CB_EXIT_DIALOG 1

/* The item-value record of UF_STYLER_ask_value / UF_STYLER_set_value.
 * Setting the value of an option menu or radio box selects entry
 * `subitem_index`; asking it returns the selected entry in integer_value.
 * Toggles use integer_value (0 off, 1 on, or any integer the caller puts
 * in), real fields real_value, sensitivity and visibility integer_value. */
typedef struct UF_STYLER_item_value {
    const char *item_id;
    int attribute;
    int subitem_index;
    int integer_value;
    double real_value;
} UF_STYLER_item_value_t;

/* What the host tells a handler about the event. */
typedef struct UF_STYLER_event {
    const char *item_id;
    int reason;
} UF_STYLER_event_t;

typedef int (*UF_STYLER_handler_t)(int dialog_id, void *client_data,
                                   const UF_STYLER_event_t *event);

/* One entry of a callback table; the table ends with the item id
 * "UF_STYLER_NULL_OBJECT", reason -1 and no handler. */
typedef struct UF_STYLER_callback {
    const char *item_id;
    int reason;
    UF_STYLER_handler_t handler;
} UF_STYLER_callback_t;

/* Runs the dialog of the template modally, calling the table's handlers;
 * returns once a handler has returned UF_UI_CB_EXIT_DIALOG, with *response
 * 2 after OK, 3 after cancel, 1 after back. */
UGOPENINT_API int UF_STYLER_create_dialog(const char *template_path,
                                          const UF_STYLER_callback_t *table, int table_count,
                                          void *client_data, int *response);

UGOPENINT_API int UF_STYLER_ask_value(int dialog_id, UF_STYLER_item_value_t *value);
UGOPENINT_API int UF_STYLER_set_value(int dialog_id, UF_STYLER_item_value_t *value);
UGOPENINT_API int UF_STYLER_free_value(UF_STYLER_item_value_t *value);

#ifdef __cplusplus
}
#endif

#endif
