/* The option dialog's handlers, the table that registers them with the
 * host, and the operations that fill and read the dialog's items. */
#ifndef H33_KESVAN_DIALOG_CALLBACKS_H
#define H33_KESVAN_DIALOG_CALLBACKS_H

#include <stdint.h>

#include "dialog_items.h"
#include "settings_store.h"
#include "uf_ui.h"

/* The handlers' table the dialog is created with: the dialog's own three
 * (creation, OK, cancel), one per item of the item tables that has a
 * handler (the limits, the arc reals, the spindle items, the other items
 * but the groups: 30), and the terminating entry. */
constexpr int callback_table_size =
    3 + limit_item_count + 2 + spindle_param_count + other_item_count - group_item_count + 1;
extern const UF_STYLER_callback_t *const callback_table;

/* The handlers the table registers, each called by the host with the
 * dialog and the event; each returns the host's UF_UI_CB_ code. */
int create_cb(int dialog_id, void *client_data, const UF_STYLER_event_t *event);
int ok_cb(int dialog_id, void *client_data, const UF_STYLER_event_t *event);
int close_cb(int dialog_id, void *client_data, const UF_STYLER_event_t *event);
int option_drive_cb(int dialog_id, void *client_data, const UF_STYLER_event_t *event);
int machine_cb(int dialog_id, void *client_data, const UF_STYLER_event_t *event);
int toggle_sym_cb(int dialog_id, void *client_data, const UF_STYLER_event_t *event);
int toggle_spindle_cb(int dialog_id, void *client_data, const UF_STYLER_event_t *event);
int option_circle_cb(int dialog_id, void *client_data, const UF_STYLER_event_t *event);
int noop_cb(int dialog_id, void *client_data, const UF_STYLER_event_t *event);

/* Puts a set of values into the dialog's items: all but the method and
 * the model (a stored set, a machine preset, the first-run defaults). */
int fill_dialog(int dialog_id, const stored_settings *values);
int fill_from_store(int dialog_id);
int set_method_layout(int dialog_id);
/* 0, or -1 at the first real value out of range (replaced and reported);
 * option_values takes the values read only when the result is 0. */
int read_dialog(int dialog_id);
/* `value` holds the replacement on entry and the accepted value on return;
 * 0 when the item's value was within [lower, upper], -1 when replaced (a
 * value that is no number, NaN, is never within). */
int check_item_range(int show_message, int dialog_id, const char *item_id, double lower,
                     double upper, double *value);

/* Small wrappers over the host's item-value operations; each returns the
 * host status and releases its record. */
int ask_integer(int dialog_id, const char *item_id, int attribute, int *value);
int set_integer(int dialog_id, const char *item_id, int attribute, int value);
int set_real(int dialog_id, const char *item_id, double value);
int select_entry(int dialog_id, const char *item_id, int entry);

#endif
