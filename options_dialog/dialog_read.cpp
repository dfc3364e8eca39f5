/* Reading the accepted dialog into option_values, with every real value
 * tested against its range. */
#include <stdio.h>

#include "dialog_callbacks.h"
#include "option_values.h"
#include "uf_ui.h"

/* Capacity of the input-error message, terminator included. */
#define RANGE_MESSAGE_SIZE 160

struct real_item {
    const char *id;
    double lower;
    double upper;
    double replacement;
};

/* The reals in reading order; the first four fill valtor_param, the next
 * eleven ugpost_param. */
static const real_item LIMIT_ITEMS[15] = {
    {"SPEED_LIMIT", 1, 2400, 50},    {"FEED_MAX", 1, 2400, 1200},
    {"ACCEL", 1, 1200, 100},         {"ACCEL_CENTER", 1, 1200, 5},
    {"MAXFX", 1, 2400.1, 1200},      {"MAXFY", 1, 2400.1, 1200},
    {"MAXFZ", 1, 2400.1, 1200},      {"MAXFPX", 1, 1000.1, 240},
    {"MAXFPY", 1, 1000.1, 240},      {"MAXFPZ", 1, 1000.1, 240},
    {"MAXAX", 1, 5000, 100},         {"MAXAY", 1, 5000, 100},
    {"MAXAZ", 1, 5000, 100},         {"FEED_Z_UP", 1, 2400, 100},
    {"FEED_Z_DOWN", 1, 1200, 30}};

static const real_item MIN_ARC_RADIUS = {"MIN_ARC_RADIUS", 0.01, 9999.98, 0.25};
static const real_item MIN_ARC_LENGTH = {"MIN_ARC_LENGTH", 0.01, 999.98, 0.16};

int check_item_range(int show_message, int dialog_id, const char *item_id, double lower,
                     double upper, double *value)
{
    /* An item the host cannot answer for counts as holding the
     * replacement, which is always within range. */
    UF_STYLER_item_value_t record = {item_id, UF_STYLER_VALUE, -1, 0, *value};
    UF_STYLER_ask_value(dialog_id, &record);
    UF_STYLER_free_value(&record);
    double given = record.real_value;
    if (lower > given || given > upper) {
        set_real(dialog_id, item_id, *value);
        if (show_message) {
            char message[RANGE_MESSAGE_SIZE];
            snprintf(message, sizeof message,
                     "Ошибка ввода начального параметра - %s \n - исправлено...", item_id);
            uc1601(message, 1);
        }
        return -1;
    }
    *value = given;
    return 0;
}

static int read_real(int dialog_id, const real_item &item, double *field)
{
    *field = item.replacement;
    return check_item_range(1, dialog_id, item.id, item.lower, item.upper, field);
}

/* Asks an entry or toggle into `field`, which keeps its value on failure. */
static void read_integer(int dialog_id, const char *item_id, int32_t *field)
{
    int value = 0;
    if (ask_integer(dialog_id, item_id, UF_STYLER_VALUE, &value) == 0)
        *field = value;
}

static void read_switches(int dialog_id)
{
    option_values_record &v = option_values;
    v.trans_output_mode = 0;
    int value = 0;
    if (ask_integer(dialog_id, "TOGGLE_SYM", UF_STYLER_VALUE, &value) == 0) {
        v.trans_output_mode = value;
        if (value != 0 && ask_integer(dialog_id, "RADIO_SYM", UF_STYLER_VALUE, &value) == 0)
            v.trans_output_mode = value + 1;
    }
    static const char *const SPINDLE_ITEMS[SPINDLE_PARAM_COUNT] = {
        "TOGGLE_TOOL", "TOGGLE_TOOL_CHANGE", "TOGGLE_SPINDLE", "OPTION_SPINDLE"};
    static const double SPINDLE_PRESETS[SPINDLE_PARAM_COUNT] = {0, 0, 1, 1};
    for (int i = 0; i < SPINDLE_PARAM_COUNT; i++) {
        v.machine_tool_spindle[i] = SPINDLE_PRESETS[i];
        if (ask_integer(dialog_id, SPINDLE_ITEMS[i], UF_STYLER_VALUE, &value) == 0)
            v.machine_tool_spindle[i] = value;
    }
}

int read_dialog(int dialog_id)
{
    option_values_record &v = option_values;
    int value = 0;
    read_integer(dialog_id, "OPTION_DRIVE", &v.method_index);
    if (ask_integer(dialog_id, "MACHINE", UF_STYLER_VALUE, &value) == 0)
        v.machine_index = (int8_t)(value & 0xFF);

    for (int i = 0; i < 15; i++) {
        double *field = i < VALTOR_PARAM_COUNT ? &v.valtor_param[i]
                                               : &v.ugpost_param[i - VALTOR_PARAM_COUNT];
        if (read_real(dialog_id, LIMIT_ITEMS[i], field) != 0)
            return -1;
    }
    read_switches(dialog_id);
    read_integer(dialog_id, "OPTION_CIRCLE", &v.arc_mode_index);
    if (read_real(dialog_id, MIN_ARC_RADIUS, &v.min_arc_radius) != 0
        || read_real(dialog_id, MIN_ARC_LENGTH, &v.min_arc_length) != 0)
        return -1;
    if (ask_integer(dialog_id, "OPTION_END", UF_STYLER_VALUE, &value) == 0)
        v.end_of_program_code = (value == 0 || value == 1 || value == 2) ? value : 30;
    read_integer(dialog_id, "OPTION_END_SYMBOL", &v.rewind_stop_index);
    read_integer(dialog_id, "RADIO_FORMAT_H33", &v.valtor_seqno);
    return 0;
}
