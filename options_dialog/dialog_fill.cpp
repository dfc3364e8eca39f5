/* Filling the option dialog: a full set of item values, the user's stored
 * choice or the defaults at creation, and the items shown per method. */
#include "dialog_callbacks.h"
#include "settings_store.h"

static const char *const LIMIT_ITEMS[14] = {
    "SPEED_LIMIT", "FEED_MAX", "ACCEL", "MAXFX", "MAXFY", "MAXFZ", "MAXFPX",
    "MAXFPY", "MAXFPZ", "MAXAX", "MAXAY", "MAXAZ", "FEED_Z_UP", "FEED_Z_DOWN"};

/* What a first run shows, and what a partly stored set falls back to. */
static const dialog_fill CREATION_DEFAULTS = {
    {100, 1200, 50, 1200, 1200, 1200, 300, 300, 300, 100, 100, 100, 350, 350},
    0, 0, 0, 1, 1, 0, 0.1, 0.03, 3, 1, 0};

/* OPTION_END entries 0..3 stand for these end-of-program codes. */
#define END_ENTRY_OF_CODE_30 3

int fill_dialog(int dialog_id, const dialog_fill *values)
{
    for (int i = 0; i < 14; i++)
        set_real(dialog_id, LIMIT_ITEMS[i], values->limits[i]);

    /* The toggle keeps the whole mode so that asking it back gives the
     * switch state the radio box follows. */
    int toggle = 0;
    set_integer(dialog_id, "TOGGLE_SYM", UF_STYLER_VALUE, values->trans_output_mode);
    if (ask_integer(dialog_id, "TOGGLE_SYM", UF_STYLER_VALUE, &toggle) == 0) {
        int entry = values->trans_output_mode > 0 ? values->trans_output_mode - 1 : 0;
        select_entry(dialog_id, "RADIO_SYM", entry);
        set_integer(dialog_id, "RADIO_SYM", UF_STYLER_SENSITIVITY, toggle);
    }

    set_integer(dialog_id, "TOGGLE_TOOL", UF_STYLER_VALUE, values->toggle_tool);
    set_integer(dialog_id, "TOGGLE_TOOL_CHANGE", UF_STYLER_VALUE, values->toggle_tool_change);
    set_integer(dialog_id, "TOGGLE_SPINDLE", UF_STYLER_VALUE, values->toggle_spindle);
    int spindle = 0;
    if (ask_integer(dialog_id, "TOGGLE_SPINDLE", UF_STYLER_VALUE, &spindle) == 0) {
        select_entry(dialog_id, "OPTION_SPINDLE", values->spindle_entry);
        set_integer(dialog_id, "OPTION_SPINDLE", UF_STYLER_SENSITIVITY, spindle);
    }

    select_entry(dialog_id, "OPTION_CIRCLE", values->circle_entry);

    /* Linear arc output has no arcs whose radius or length would matter. */
    int arcs_sensitive = values->circle_entry == 1 ? 0 : 1;
    set_real(dialog_id, "MIN_ARC_RADIUS", values->min_arc_radius);
    set_real(dialog_id, "MIN_ARC_LENGTH", values->min_arc_length);
    set_integer(dialog_id, "MIN_ARC_RADIUS", UF_STYLER_SENSITIVITY, arcs_sensitive);
    set_integer(dialog_id, "MIN_ARC_LENGTH", UF_STYLER_SENSITIVITY, arcs_sensitive);

    select_entry(dialog_id, "OPTION_END", values->end_entry);
    select_entry(dialog_id, "OPTION_END_SYMBOL", values->end_symbol_entry);
    select_entry(dialog_id, "RADIO_FORMAT_H33", values->format_entry);
    return 0;
}

/* Selects an entry of OPTION_DRIVE or MACHINE, if the item answers; these
 * two carry the entry in the integer value as well. */
static void select_model_entry(int dialog_id, const char *item_id, int entry)
{
    int current = 0;
    if (ask_integer(dialog_id, item_id, UF_STYLER_VALUE, &current) != 0)
        return;
    UF_STYLER_item_value_t record;
    record.item_id = item_id;
    record.attribute = UF_STYLER_VALUE;
    record.subitem_index = entry;
    record.integer_value = entry;
    record.real_value = 0.0;
    UF_STYLER_set_value(dialog_id, &record);
    UF_STYLER_free_value(&record);
}

static stored_settings stored_defaults(void)
{
    const dialog_fill &d = CREATION_DEFAULTS;
    stored_settings s;
    s.method_index = 0;
    s.machine_index = 5;
    for (int i = 0; i < 3; i++)
        s.valtor_param[i] = d.limits[i];
    for (int i = 0; i < 9; i++)
        s.ugpost_limits[i] = d.limits[3 + i];
    s.ugpost_vertical[0] = d.limits[12];
    s.ugpost_vertical[1] = d.limits[13];
    s.trans_output_mode = d.trans_output_mode;
    s.machine_tool_spindle[0] = d.toggle_tool;
    s.machine_tool_spindle[1] = d.toggle_tool_change;
    s.machine_tool_spindle[2] = d.toggle_spindle;
    s.machine_tool_spindle[3] = d.spindle_entry;
    s.arc_mode_index = d.circle_entry;
    s.min_arc_radius = d.min_arc_radius;
    s.min_arc_length = d.min_arc_length;
    s.end_of_program_code = 30;
    s.rewind_stop_index = d.end_symbol_entry;
    s.valtor_seqno = d.format_entry;
    return s;
}

static dialog_fill fill_of_stored(const stored_settings &s)
{
    dialog_fill f;
    for (int i = 0; i < 3; i++)
        f.limits[i] = s.valtor_param[i];
    for (int i = 0; i < 9; i++)
        f.limits[3 + i] = s.ugpost_limits[i];
    f.limits[12] = s.ugpost_vertical[0];
    f.limits[13] = s.ugpost_vertical[1];
    f.trans_output_mode = s.trans_output_mode;
    f.toggle_tool = s.machine_tool_spindle[0];
    f.toggle_tool_change = s.machine_tool_spindle[1];
    f.toggle_spindle = s.machine_tool_spindle[2];
    f.spindle_entry = s.machine_tool_spindle[3];
    f.circle_entry = s.arc_mode_index;
    f.min_arc_radius = s.min_arc_radius;
    f.min_arc_length = s.min_arc_length;
    int code = s.end_of_program_code;
    f.end_entry = (code == 0 || code == 1 || code == 2) ? code : END_ENTRY_OF_CODE_30;
    f.end_symbol_entry = s.rewind_stop_index;
    f.format_entry = s.valtor_seqno;
    return f;
}

int fill_from_store(int dialog_id)
{
    stored_settings stored = stored_defaults();
    if (load_settings(&stored) < 0) {
        fill_dialog(dialog_id, &CREATION_DEFAULTS);
        select_model_entry(dialog_id, "OPTION_DRIVE", 0);
        select_model_entry(dialog_id, "MACHINE", 5);
        /* What cannot be read back is removed, so that the next accepted
         * dialog writes a complete set. */
        delete_settings();
        return 0;
    }
    select_model_entry(dialog_id, "OPTION_DRIVE", stored.method_index);
    select_model_entry(dialog_id, "MACHINE", stored.machine_index);
    dialog_fill values = fill_of_stored(stored);
    fill_dialog(dialog_id, &values);
    return 0;
}

/* Visibility of VALTOR, SPEED_LIMIT, FEED_MAX, ACCEL, ACCEL_CENTER,
 * SLOWDN_CIRCLE and UGPOST per method; -1 leaves an item as it is. */
static const char *const LAYOUT_ITEMS[7] = {
    "VALTOR", "SPEED_LIMIT", "FEED_MAX", "ACCEL", "ACCEL_CENTER", "SLOWDN_CIRCLE", "UGPOST"};
static const int LAYOUT_FEED_ONLY[7] = {1, 0, 1, 0, 0, 0, 0};  /* NONE, MORVEN */
static const int LAYOUT_VALTOR[7] = {1, 1, 1, 1, 1, 1, 0};
static const int LAYOUT_UGPOST[7] = {0, -1, -1, -1, -1, -1, 1};

int set_method_layout(int dialog_id)
{
    int method = 0;
    if (ask_integer(dialog_id, "OPTION_DRIVE", UF_STYLER_VALUE, &method) != 0)
        return 0;
    const int *layout = LAYOUT_VALTOR;
    if (method == 0 || method == 2)
        layout = LAYOUT_FEED_ONLY;
    else if (method == 3)
        layout = LAYOUT_UGPOST;
    for (int i = 0; i < 7; i++) {
        if (layout[i] >= 0)
            set_integer(dialog_id, LAYOUT_ITEMS[i], UF_STYLER_VISIBILITY, layout[i]);
    }
    return 0;
}
