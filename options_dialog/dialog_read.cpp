/* Reading the accepted dialog into option_values, with every real value
 * tested against its range. */
#include <stdio.h>

#include "dialog_callbacks.h"
#include "kesvan_options.h"
#include "uf_ui.h"

/* Capacity of the input-error message, terminator included. */
constexpr int range_message_size = 160;

/* OPTION_END entries 0..2 are the codes 0..2; the last entry is code 30. */
constexpr int end_code_of_last_entry = 30;

int check_item_range(int show_message, int dialog_id, const char *item_id, double lower,
                     double upper, double *value)
{
    /* An item the host cannot answer for counts as holding the
     * replacement, which is always within range. */
    UF_STYLER_item_value_t record = {item_id, UF_STYLER_VALUE, -1, 0, *value};
    UF_STYLER_ask_value(dialog_id, &record);
    UF_STYLER_free_value(&record);
    double given = record.real_value;
    /* Written as "within" so that NaN, which compares false, is refused. */
    bool within = lower <= given && given <= upper;
    if (!within) {
        set_real(dialog_id, item_id, *value);
        if (show_message) {
            char message[range_message_size];
            snprintf(message, sizeof message,
                     "Ошибка ввода начального параметра - %s \n - исправлено...", item_id);
            uc1601(message, 1);
        }
        return -1;
    }
    *value = given;
    return 0;
}

static int read_real(int dialog_id, const real_check &check, double *field)
{
    *field = check.replacement;
    return check_item_range(1, dialog_id, check.id, check.lower, check.upper, field);
}

/* Asks an entry or toggle into `field`, which keeps its value on failure. */
static void read_integer(int dialog_id, const char *item_id, int32_t *field)
{
    int value = 0;
    if (ask_integer(dialog_id, item_id, UF_STYLER_VALUE, &value) == 0)
        *field = value;
}

static void read_switches(int dialog_id, option_values_record &v)
{
    v.trans_output_mode = 0;
    int value = 0;
    if (ask_integer(dialog_id, "TOGGLE_SYM", UF_STYLER_VALUE, &value) == 0) {
        v.trans_output_mode = value;
        if (value != 0 && ask_integer(dialog_id, "RADIO_SYM", UF_STYLER_VALUE, &value) == 0)
            v.trans_output_mode = value + 1;
    }
    /* What an item that does not answer gives. */
    static const double spindle_presets[spindle_param_count] = {0, 0, 1, 1};
    for (int i = 0; i < spindle_param_count; i++) {
        v.machine_tool_spindle[i] = spindle_presets[i];
        if (ask_integer(dialog_id, spindle_item_ids[i], UF_STYLER_VALUE, &value) == 0)
            v.machine_tool_spindle[i] = value;
    }
}

/* The whole read goes to a scratch copy of option_values that replaces it
 * only when every value was within its range: a refused OK leaves the
 * post's own values in place, for a cancel to write back. */
int read_dialog(int dialog_id)
{
    option_values_record v = option_values;
    int value = 0;
    read_integer(dialog_id, "OPTION_DRIVE", &v.method_index);
    if (ask_integer(dialog_id, "MACHINE", UF_STYLER_VALUE, &value) == 0)
        v.machine_index = (int8_t)(value & 0xFF);

    for (int i = 0; i < limit_item_count; i++) {
        if (read_real(dialog_id, limit_items[i].check, limit_field(v, i)) != 0)
            return -1;
    }
    read_switches(dialog_id, v);
    read_integer(dialog_id, "OPTION_CIRCLE", &v.arc_mode_index);
    for (const arc_real_item &item : arc_real_items) {
        if (read_real(dialog_id, item.check, &(v.*item.option_value)) != 0)
            return -1;
    }
    if (ask_integer(dialog_id, "OPTION_END", UF_STYLER_VALUE, &value) == 0)
        v.end_of_program_code =
            (value == 0 || value == 1 || value == 2) ? value : end_code_of_last_entry;
    read_integer(dialog_id, "OPTION_END_SYMBOL", &v.rewind_stop_index);
    read_integer(dialog_id, "RADIO_FORMAT_H33", &v.valtor_seqno);
    option_values = v;
    return 0;
}
