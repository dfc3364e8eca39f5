/* Filling the option dialog: a full set of item values, the user's stored
 * choice or the defaults at creation, and the items shown per method. */
#include "dialog_callbacks.h"
#include "settings_store.h"

/* OPTION_END entries 0..3 stand for the end-of-program codes 0, 1, 2, 30. */
constexpr int end_entry_of_code_30 = 3;
constexpr int end_code_of_entry_3 = 30;

/* Machine model and method a first run shows. */
constexpr int first_run_method = 0;
constexpr int first_run_machine = 5;

/* What a first run shows, and what a partly stored set falls back to. */
static dialog_fill creation_defaults(void)
{
    dialog_fill d = {{}, 0, {0, 0, 1, 1}, 0, 0.1, 0.03, end_entry_of_code_30, 1, 0};
    for (const limit_item &item : limit_items) {
        if (item.remembered_slot != not_remembered)
            d.limits[item.remembered_slot] = item.creation_default;
    }
    return d;
}

int fill_dialog(int dialog_id, const dialog_fill *values)
{
    for (const limit_item &item : limit_items) {
        if (item.remembered_slot != not_remembered)
            set_real(dialog_id, item.check.id, values->limits[item.remembered_slot]);
    }

    /* The toggle keeps the whole mode so that asking it back gives the
     * switch state the radio box follows. */
    int toggle = 0;
    set_integer(dialog_id, "TOGGLE_SYM", UF_STYLER_VALUE, values->trans_output_mode);
    if (ask_integer(dialog_id, "TOGGLE_SYM", UF_STYLER_VALUE, &toggle) == 0) {
        int entry = values->trans_output_mode > 0 ? values->trans_output_mode - 1 : 0;
        select_entry(dialog_id, "RADIO_SYM", entry);
        set_integer(dialog_id, "RADIO_SYM", UF_STYLER_SENSITIVITY, toggle);
    }

    for (int i = 0; i < spindle_toggle_count; i++)
        set_integer(dialog_id, spindle_item_ids[i], UF_STYLER_VALUE,
                    values->machine_tool_spindle[i]);
    int spindle = 0;
    if (ask_integer(dialog_id, spindle_item_ids[spindle_switch], UF_STYLER_VALUE, &spindle) == 0) {
        const char *choice = spindle_item_ids[spindle_choice];
        select_entry(dialog_id, choice, values->machine_tool_spindle[spindle_choice]);
        set_integer(dialog_id, choice, UF_STYLER_SENSITIVITY, spindle);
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

static stored_settings stored_defaults(const dialog_fill &d)
{
    stored_settings s;
    s.method_index = first_run_method;
    s.machine_index = first_run_machine;
    for (int slot = 0; slot < remembered_limit_count; slot++)
        s.limits[slot] = d.limits[slot];
    s.trans_output_mode = d.trans_output_mode;
    for (int i = 0; i < spindle_param_count; i++)
        s.machine_tool_spindle[i] = d.machine_tool_spindle[i];
    s.arc_mode_index = d.circle_entry;
    s.min_arc_radius = d.min_arc_radius;
    s.min_arc_length = d.min_arc_length;
    s.end_of_program_code = end_code_of_entry_3;
    s.rewind_stop_index = d.end_symbol_entry;
    s.valtor_seqno = d.format_entry;
    return s;
}

static dialog_fill fill_of_stored(const stored_settings &s)
{
    dialog_fill f;
    for (int slot = 0; slot < remembered_limit_count; slot++)
        f.limits[slot] = s.limits[slot];
    f.trans_output_mode = s.trans_output_mode;
    for (int i = 0; i < spindle_param_count; i++)
        f.machine_tool_spindle[i] = s.machine_tool_spindle[i];
    f.circle_entry = s.arc_mode_index;
    f.min_arc_radius = s.min_arc_radius;
    f.min_arc_length = s.min_arc_length;
    int code = s.end_of_program_code;
    f.end_entry = (code == 0 || code == 1 || code == 2) ? code : end_entry_of_code_30;
    f.end_symbol_entry = s.rewind_stop_index;
    f.format_entry = s.valtor_seqno;
    return f;
}

int fill_from_store(int dialog_id)
{
    const dialog_fill defaults = creation_defaults();
    stored_settings stored = stored_defaults(defaults);
    settings_load_failure why = load_failure_none;
    if (load_settings(&stored, &why) < 0) {
        fill_dialog(dialog_id, &defaults);
        select_model_entry(dialog_id, "OPTION_DRIVE", first_run_method);
        select_model_entry(dialog_id, "MACHINE", first_run_machine);
        /* A stored text that can never be read is removed, so that the
         * next accepted dialog writes a complete set.  A key or value that
         * is absent is left alone: another run may be saving it this very
         * moment, and the next accepted dialog writes every value anyway. */
        if (why == load_failure_value_invalid)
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
constexpr int layout_item_count = 7;
constexpr int layout_unchanged = -1;
static const char *const layout_items[layout_item_count] = {
    "VALTOR", "SPEED_LIMIT", "FEED_MAX", "ACCEL", "ACCEL_CENTER", "SLOWDN_CIRCLE", "UGPOST"};
static const int layout_feed_only[layout_item_count] = {1, 0, 1, 0, 0, 0, 0}; /* NONE, MORVEN */
static const int layout_valtor[layout_item_count] = {1, 1, 1, 1, 1, 1, 0};
static const int layout_ugpost[layout_item_count] = {
    0, layout_unchanged, layout_unchanged, layout_unchanged, layout_unchanged, layout_unchanged, 1};

int set_method_layout(int dialog_id)
{
    int method = 0;
    if (ask_integer(dialog_id, "OPTION_DRIVE", UF_STYLER_VALUE, &method) != 0)
        return 0;
    const int *layout = layout_valtor;
    if (method == 0 || method == 2)
        layout = layout_feed_only;
    else if (method == 3)
        layout = layout_ugpost;
    for (int i = 0; i < layout_item_count; i++) {
        if (layout[i] != layout_unchanged)
            set_integer(dialog_id, layout_items[i], UF_STYLER_VISIBILITY, layout[i]);
    }
    return 0;
}
