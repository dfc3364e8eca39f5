/* The option dialog's handlers and the table that registers them.  Each
 * handler brackets its work with UF_initialize / UF_terminate and does
 * nothing (keeping the dialog open) when the host cannot be initialised. */
#include "dialog_callbacks.h"

#include <cstdio>

#include "machine_presets.h"
#include "kesvan_options.h"
#include "plugin_session.h"
#include "settings_store.h"
#include "uf_core.h"

/* Runs `action` on the dialog within a session of the host (nothing when
 * the session cannot start); the dialog stays open. */
static int in_session(int dialog_id, int (*action)(int dialog_id))
{
    if (UF_initialize() != 0)
        return UF_UI_CB_CONTINUE_DIALOG;
    if (action != nullptr)
        action(dialog_id);
    UF_terminate();
    return UF_UI_CB_CONTINUE_DIALOG;
}

static int fill_and_lay_out(int dialog_id)
{
    fill_from_store(dialog_id);
    return set_method_layout(dialog_id);
}

int create_cb(int dialog_id, void *, const UF_STYLER_event_t *)
{
    return in_session(dialog_id, fill_and_lay_out);
}

/* Capacity of the message about settings not saved, terminator included. */
constexpr int unsaved_message_size = 320;

/* Tells the user when the accepted values could not be remembered: the
 * post gets them all the same, but the next dialog shows what was stored
 * before (or the defaults). */
static void report_unsaved_settings(int result)
{
    if (result == settings_ok)
        return;
    char message[unsaved_message_size];
    snprintf(message, sizeof message,
             "Настройки диалога не сохранены в HKEY_CURRENT_USER\\%s: %s.\n"
             "Следующий запуск диалога покажет ранее сохранённые значения или значения "
             "по умолчанию.",
             settings_key,
             result == settings_no_key ? "раздел не открывается и не создаётся"
                                       : "значение не записано");
    uc1601(message, 1);
}

int ok_cb(int dialog_id, void *, const UF_STYLER_event_t *)
{
    if (UF_initialize() != 0)
        return UF_UI_CB_CONTINUE_DIALOG;
    if (read_dialog(dialog_id) == -1) {
        UF_terminate();
        return UF_UI_CB_CONTINUE_DIALOG;
    }
    stored_settings settings = stored_settings_of(option_values);
    report_unsaved_settings(save_settings(&settings));
    report_status(UF_terminate());
    return UF_UI_CB_EXIT_DIALOG;
}

int close_cb(int, void *, const UF_STYLER_event_t *)
{
    if (UF_initialize() != 0)
        return UF_UI_CB_CONTINUE_DIALOG;
    UF_terminate();
    return UF_UI_CB_EXIT_DIALOG;
}

int option_drive_cb(int dialog_id, void *, const UF_STYLER_event_t *)
{
    return in_session(dialog_id, set_method_layout);
}

int machine_cb(int dialog_id, void *, const UF_STYLER_event_t *)
{
    return in_session(dialog_id, apply_machine_preset);
}

/* The sensitivity of `dependent` follows the value of `toggle`. */
static int follow_toggle(int dialog_id, const char *toggle, const char *dependent)
{
    int value = 0;
    if (ask_integer(dialog_id, toggle, UF_STYLER_VALUE, &value) != 0)
        return -1;
    return set_integer(dialog_id, dependent, UF_STYLER_SENSITIVITY, value);
}

static int symmetry_follows_toggle(int dialog_id)
{
    return follow_toggle(dialog_id, "TOGGLE_SYM", "RADIO_SYM");
}

static int spindle_follows_toggle(int dialog_id)
{
    return follow_toggle(dialog_id, "TOGGLE_SPINDLE", "OPTION_SPINDLE");
}

/* Only quadrant arcs keep the minimum radius and length in use. */
static int arc_limits_follow_circle(int dialog_id)
{
    int entry = 0;
    if (ask_integer(dialog_id, "OPTION_CIRCLE", UF_STYLER_VALUE, &entry) != 0)
        return -1;
    int sensitive = entry == 0 ? 1 : 0;
    int status = 0;
    for (const arc_real_item &item : arc_real_items)
        status = set_integer(dialog_id, item.check.id, UF_STYLER_SENSITIVITY, sensitive);
    return status;
}

int toggle_sym_cb(int dialog_id, void *, const UF_STYLER_event_t *)
{
    return in_session(dialog_id, symmetry_follows_toggle);
}

int toggle_spindle_cb(int dialog_id, void *, const UF_STYLER_event_t *)
{
    return in_session(dialog_id, spindle_follows_toggle);
}

int option_circle_cb(int dialog_id, void *, const UF_STYLER_event_t *)
{
    return in_session(dialog_id, arc_limits_follow_circle);
}

int noop_cb(int dialog_id, void *, const UF_STYLER_event_t *)
{
    return in_session(dialog_id, nullptr);
}

/* The handler of an item that does `action`. */
static UF_STYLER_handler_t handler_of(item_action action)
{
    switch (action) {
    case action_method_layout: return option_drive_cb;
    case action_machine_preset: return machine_cb;
    case action_symmetry: return toggle_sym_cb;
    case action_spindle: return toggle_spindle_cb;
    case action_arc_limits: return option_circle_cb;
    case action_nothing: break;
    }
    return noop_cb;
}

static int reason_of(item_event event)
{
    return event == event_value_changed ? UF_STYLER_VALUE_CHANGED : UF_STYLER_ACTIVATE_REASON;
}

/* One entry per item with a handler, from the item tables, between the
 * dialog's own three and the terminating entry. */
struct callback_entries {
    UF_STYLER_callback_t entry[callback_table_size];
};

static callback_entries built_callback_table(void)
{
    callback_entries t = {};
    int n = 0;
    auto add = [&](const char *id, int reason, UF_STYLER_handler_t handler) {
        if (n < callback_table_size)
            t.entry[n++] = {id, reason, handler};
    };
    add("UF_STYLER_DIALOG_INDEX", UF_STYLER_CONSTRUCTOR, create_cb);
    add("UF_STYLER_DIALOG_INDEX", UF_STYLER_OK_REASON, ok_cb);
    add("UF_STYLER_DIALOG_INDEX", UF_STYLER_CANCEL_REASON, close_cb);
    for (const limit_item &item : limit_items)
        add(item.check.id, UF_STYLER_ACTIVATE_REASON, noop_cb);
    for (const arc_real_item &item : arc_real_items)
        add(item.check.id, UF_STYLER_ACTIVATE_REASON, noop_cb);
    for (int i = 0; i < spindle_param_count; i++)
        add(spindle_item_ids[i],
            i < spindle_toggle_count ? UF_STYLER_VALUE_CHANGED : UF_STYLER_ACTIVATE_REASON,
            i == spindle_switch ? toggle_spindle_cb : noop_cb);
    for (const dialog_item &item : other_items)
        if (item.event != event_none)
            add(item.id, reason_of(item.event), handler_of(item.action));
    add("UF_STYLER_NULL_OBJECT", UF_STYLER_END_OF_TABLE, nullptr);
    return t;
}

/* Built from constant tables only, so it is whole before any call. */
static const callback_entries callback_entries_built = built_callback_table();
const UF_STYLER_callback_t *const callback_table = callback_entries_built.entry;
