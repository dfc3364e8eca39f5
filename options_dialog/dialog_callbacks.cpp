/* The option dialog's handlers and the table that registers them.  Each
 * handler brackets its work with UF_initialize / UF_terminate and does
 * nothing (keeping the dialog open) when the host cannot be initialised. */
#include "dialog_callbacks.h"

#include <cstdio>

#include "machine_presets.h"
#include "kesvan_options.h"
#include "plugin_session.h"
#include "reporting.h"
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

/* option_values as the store keeps them: the spindle switches and choice
 * become whole numbers (truncated). */
static stored_settings settings_of_options(void)
{
    option_values_record &v = option_values;
    stored_settings s;
    s.method_index = v.method_index;
    s.machine_index = v.machine_index;
    for (int i = 0; i < limit_item_count; i++) {
        if (limit_items[i].remembered_slot != not_remembered)
            s.limits[limit_items[i].remembered_slot] = *limit_field(v, i);
    }
    s.trans_output_mode = v.trans_output_mode;
    for (int i = 0; i < spindle_param_count; i++)
        s.machine_tool_spindle[i] = (int32_t)v.machine_tool_spindle[i];
    s.arc_mode_index = v.arc_mode_index;
    s.min_arc_radius = v.min_arc_radius;
    s.min_arc_length = v.min_arc_length;
    s.end_of_program_code = v.end_of_program_code;
    s.rewind_stop_index = v.rewind_stop_index;
    s.valtor_seqno = v.valtor_seqno;
    return s;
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
    stored_settings settings = settings_of_options();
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
    set_integer(dialog_id, "MIN_ARC_RADIUS", UF_STYLER_SENSITIVITY, sensitive);
    return set_integer(dialog_id, "MIN_ARC_LENGTH", UF_STYLER_SENSITIVITY, sensitive);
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

const UF_STYLER_callback_t callback_table[callback_table_size] = {
    {"UF_STYLER_DIALOG_INDEX", UF_STYLER_CONSTRUCTOR, create_cb},
    {"UF_STYLER_DIALOG_INDEX", UF_STYLER_OK_REASON, ok_cb},
    {"UF_STYLER_DIALOG_INDEX", UF_STYLER_CANCEL_REASON, close_cb},
    {"OPTION_DRIVE", UF_STYLER_ACTIVATE_REASON, option_drive_cb},
    {"MACHINE", UF_STYLER_ACTIVATE_REASON, machine_cb},
    {"SPEED_LIMIT", UF_STYLER_ACTIVATE_REASON, noop_cb},
    {"FEED_MAX", UF_STYLER_ACTIVATE_REASON, noop_cb},
    {"ACCEL", UF_STYLER_ACTIVATE_REASON, noop_cb},
    {"ACCEL_CENTER", UF_STYLER_ACTIVATE_REASON, noop_cb},
    {"SLOWDN_CIRCLE", UF_STYLER_ACTIVATE_REASON, noop_cb},
    {"MAXFX", UF_STYLER_ACTIVATE_REASON, noop_cb},
    {"MAXFY", UF_STYLER_ACTIVATE_REASON, noop_cb},
    {"MAXFZ", UF_STYLER_ACTIVATE_REASON, noop_cb},
    {"MAXFPX", UF_STYLER_ACTIVATE_REASON, noop_cb},
    {"MAXFPY", UF_STYLER_ACTIVATE_REASON, noop_cb},
    {"MAXFPZ", UF_STYLER_ACTIVATE_REASON, noop_cb},
    {"MAXAX", UF_STYLER_ACTIVATE_REASON, noop_cb},
    {"MAXAY", UF_STYLER_ACTIVATE_REASON, noop_cb},
    {"MAXAZ", UF_STYLER_ACTIVATE_REASON, noop_cb},
    {"FEED_Z_UP", UF_STYLER_ACTIVATE_REASON, noop_cb},
    {"FEED_Z_DOWN", UF_STYLER_ACTIVATE_REASON, noop_cb},
    {"TOGGLE_SYM", UF_STYLER_VALUE_CHANGED, toggle_sym_cb},
    {"RADIO_SYM", UF_STYLER_VALUE_CHANGED, noop_cb},
    {"TOGGLE_TOOL", UF_STYLER_VALUE_CHANGED, noop_cb},
    {"TOGGLE_TOOL_CHANGE", UF_STYLER_VALUE_CHANGED, noop_cb},
    {"TOGGLE_SPINDLE", UF_STYLER_VALUE_CHANGED, toggle_spindle_cb},
    {"OPTION_SPINDLE", UF_STYLER_ACTIVATE_REASON, noop_cb},
    {"OPTION_CIRCLE", UF_STYLER_ACTIVATE_REASON, option_circle_cb},
    {"MIN_ARC_RADIUS", UF_STYLER_ACTIVATE_REASON, noop_cb},
    {"MIN_ARC_LENGTH", UF_STYLER_ACTIVATE_REASON, noop_cb},
    {"OPTION_END", UF_STYLER_ACTIVATE_REASON, noop_cb},
    {"OPTION_END_SYMBOL", UF_STYLER_ACTIVATE_REASON, noop_cb},
    {"RADIO_FORMAT_H33", UF_STYLER_VALUE_CHANGED, noop_cb},
    {"UF_STYLER_NULL_OBJECT", UF_STYLER_END_OF_TABLE, nullptr},
};
