/* Filling the option dialog: a full set of item values, the user's stored
 * choice or the defaults at creation, and the items shown per method. */
#include "dialog_callbacks.h"
#include "settings_store.h"

/* OPTION_END entries 0..3 stand for the end-of-program codes 0, 1, 2, 30;
 * any code but 0, 1 and 2 shows as the last entry. */
constexpr int end_entry_of_other_codes = 3;
constexpr int end_code_of_last_entry = 30;

static int end_entry_of_code(int32_t code)
{
    return (code == 0 || code == 1 || code == 2) ? code : end_entry_of_other_codes;
}

/* Machine model and method a first run shows. */
constexpr int first_run_method = 0;
constexpr int first_run_machine = 5;

/* What a first run shows, and what a partly stored set falls back to. */
static stored_settings creation_defaults(void)
{
    stored_settings d = {first_run_method,
                         first_run_machine,
                         {},
                         0,
                         {0, 0, 1, 1},
                         0,
                         0.1,
                         0.03,
                         end_code_of_last_entry,
                         1,
                         0};
    for (const limit_item &item : limit_items) {
        if (item.remembered_slot != not_remembered)
            d.limits[item.remembered_slot] = item.creation_default;
    }
    return d;
}

int fill_dialog(int dialog_id, const stored_settings *values)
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

    select_entry(dialog_id, "OPTION_CIRCLE", values->arc_mode_index);

    /* Linear arc output has no arcs whose radius or length would matter. */
    int arcs_sensitive = values->arc_mode_index == 1 ? 0 : 1;
    for (const arc_real_item &item : arc_real_items)
        set_real(dialog_id, item.check.id, values->*item.stored_value);
    for (const arc_real_item &item : arc_real_items)
        set_integer(dialog_id, item.check.id, UF_STYLER_SENSITIVITY, arcs_sensitive);

    select_entry(dialog_id, "OPTION_END", end_entry_of_code(values->end_of_program_code));
    select_entry(dialog_id, "OPTION_END_SYMBOL", values->rewind_stop_index);
    select_entry(dialog_id, "RADIO_FORMAT_H33", values->valtor_seqno);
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

int fill_from_store(int dialog_id)
{
    const stored_settings defaults = creation_defaults();
    stored_settings stored = defaults;
    settings_load_failure why = load_failure_none;
    if (load_settings(&stored, &why) < 0) {
        fill_dialog(dialog_id, &defaults);
        select_model_entry(dialog_id, "OPTION_DRIVE", defaults.method_index);
        select_model_entry(dialog_id, "MACHINE", defaults.machine_index);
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
    fill_dialog(dialog_id, &stored);
    return 0;
}

/* The layout of each method: OPTION_DRIVE's entries NONE, VALTOR, MORVEN,
 * UGPOST. */
static const method_layout layout_of_method[method_count] = {layout_feed_only, layout_valtor,
                                                             layout_feed_only, layout_ugpost};

/* Sets an item's visibility as the layout has it. */
static void lay_out_item(int dialog_id, const char *id, signed char shown)
{
    if (shown != shown_unchanged)
        set_integer(dialog_id, id, UF_STYLER_VISIBILITY, shown);
}

int set_method_layout(int dialog_id)
{
    int method = 0;
    if (ask_integer(dialog_id, "OPTION_DRIVE", UF_STYLER_VALUE, &method) != 0)
        return 0;
    /* An entry beyond the table is laid out as the converter's. */
    method_layout layout =
        method >= 0 && method < method_count ? layout_of_method[method] : layout_valtor;
    for (const limit_item &item : limit_items)
        lay_out_item(dialog_id, item.check.id, item.shown[layout]);
    for (const dialog_item &item : other_items)
        lay_out_item(dialog_id, item.id, item.shown[layout]);
    return 0;
}
