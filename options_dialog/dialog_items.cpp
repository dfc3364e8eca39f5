/* The tables of the dialog's items. */
#include "dialog_items.h"

#include "settings_store.h"

/* Shown, hidden, unchanged. */
constexpr signed char S = 1, H = 0, U = shown_unchanged;

// clang-format off
const limit_item limit_items[limit_item_count] = {
    /* id              lower  upper   replacement  first run  slot  shown: NONE/MORVEN, VALTOR, UGPOST */
    {{"SPEED_LIMIT",  1, 2400,   50},  100, 0,              {H, S, U}},
    {{"FEED_MAX",     1, 2400,   1200}, 1200, 1,            {S, S, U}},
    {{"ACCEL",        1, 1200,   100},  50, 2,              {H, S, U}},
    {{"ACCEL_CENTER", 1, 1200,   5},    0, not_remembered,  {H, S, U}},
    {{"MAXFX",        1, 2400.1, 1200}, 1200, 3,            {U, U, U}},
    {{"MAXFY",        1, 2400.1, 1200}, 1200, 4,            {U, U, U}},
    {{"MAXFZ",        1, 2400.1, 1200}, 1200, 5,            {U, U, U}},
    {{"MAXFPX",       1, 1000.1, 240},  300, 6,             {U, U, U}},
    {{"MAXFPY",       1, 1000.1, 240},  300, 7,             {U, U, U}},
    {{"MAXFPZ",       1, 1000.1, 240},  300, 8,             {U, U, U}},
    {{"MAXAX",        1, 5000,   100},  100, 9,             {U, U, U}},
    {{"MAXAY",        1, 5000,   100},  100, 10,            {U, U, U}},
    {{"MAXAZ",        1, 5000,   100},  100, 11,            {U, U, U}},
    {{"FEED_Z_UP",    1, 2400,   100},  350, 12,            {U, U, U}},
    {{"FEED_Z_DOWN",  1, 1200,   30},   350, 13,            {U, U, U}},
};

using ov = option_values_record;
using ss = stored_settings;

/* An item whose value is kept nowhere. */
constexpr kept_value none = {nullptr, nullptr, nullptr};

// The three shown values follow method_layout, so VALTOR's {S, S, H} shows that group in the first
// two layouts and hides it for UGPOST. In the kept values the first pointer is for 32-bit members
// and the second for MACHINE's 8-bit one; a row fills at most one of them. RADIO_SYM keeps nothing
// because TOGGLE_SYM's row already carries the combined mode: entry 1 with the toggle on is kept
// as 2.
const dialog_item other_items[other_item_count] = {
    /* id                  called on            does                    shown: NONE/MORVEN, VALTOR, UGPOST
                                                                        kept in option values, stored set */
    {"OPTION_DRIVE",      event_activate,      action_method_layout,  {U, U, U},
                                                                        {&ov::method_index, nullptr, &ss::method_index}},
    {"MACHINE",           event_activate,      action_machine_preset, {U, U, U},
                                                                        {nullptr, &ov::machine_index, &ss::machine_index}},
    {"SLOWDN_CIRCLE",     event_activate,      action_nothing,        {H, S, U}, none},
    {"TOGGLE_SYM",        event_value_changed, action_symmetry,       {U, U, U},
                                                                        {&ov::trans_output_mode, nullptr, &ss::trans_output_mode}},
    {"RADIO_SYM",         event_value_changed, action_nothing,        {U, U, U}, none},
    {"OPTION_CIRCLE",     event_activate,      action_arc_limits,     {U, U, U},
                                                                        {&ov::arc_mode_index, nullptr, &ss::arc_mode_index}},
    {"OPTION_END",        event_activate,      action_nothing,        {U, U, U},
                                                                        {&ov::end_of_program_code, nullptr, &ss::end_of_program_code}},
    {"OPTION_END_SYMBOL", event_activate,      action_nothing,        {U, U, U},
                                                                        {&ov::rewind_stop_index, nullptr, &ss::rewind_stop_index}},
    {"RADIO_FORMAT_H33",  event_value_changed, action_nothing,        {U, U, U},
                                                                        {&ov::valtor_seqno, nullptr, &ss::valtor_seqno}},
    /* the groups of the converter's and the post's limits */
    {"VALTOR",            event_none,          action_nothing,        {S, S, H}, none},
    {"UGPOST",            event_none,          action_nothing,        {H, H, S}, none},
};

// Each replacement has to lie inside its own range, because check_item_range also takes it as the
// value of an item the host does not answer for. A typed radius of 0.005 is below 0.01, so 0.25 is
// put in the dialog and read_dialog returns -1.
const arc_real_item arc_real_items[arc_real_count] = {
    /* id                 lower  upper    replacement  kept in option values, stored set */
    {{"MIN_ARC_RADIUS", 0.01, 9999.98, 0.25}, &ov::min_arc_radius, &ss::min_arc_radius},
    {{"MIN_ARC_LENGTH", 0.01, 999.98,  0.16}, &ov::min_arc_length, &ss::min_arc_length},
};
// clang-format on

const char *const spindle_item_ids[spindle_param_count] = {"TOGGLE_TOOL", "TOGGLE_TOOL_CHANGE",
                                                           "TOGGLE_SPINDLE", "OPTION_SPINDLE"};

// The pointer leads into the caller's record, so read_dialog can write a checked value straight
// through it. The index is not tested and must be 0 to 14.
double *limit_field(option_values_record &values, int index)
{
    // With four valtor_param elements, indexes 0 to 3 end here; ACCEL_CENTER is index 3.
    if (index < valtor_param_count)
        return &values.valtor_param[index];
    // The rest are rebased: index 4 (MAXFX) gives ugpost_param[0] and index 14 (FEED_Z_DOWN) gives
    // ugpost_param[10].
    return &values.ugpost_param[index - valtor_param_count];
}

// Runs the same tables that read_dialog reads by, so both follow one pairing of items and members.
// The caller's record is left unchanged.
stored_settings stored_settings_of(const option_values_record &values)
{
    // limit_field takes a non-const reference, so it is given a local copy.
    option_values_record v = values;
    // Starting from an empty set gives members that no row names a definite value.
    stored_settings s = {};
    for (int i = 0; i < limit_item_count; i++) {
        // ACCEL_CENTER's slot is -1, which would index before the array. Skipping it makes slots
        // and indexes differ from there on: MAXFX is index 4 but slot 3.
        if (limit_items[i].remembered_slot != not_remembered)
            s.limits[limit_items[i].remembered_slot] = *limit_field(v, i);
    }
    // The cast drops the fraction, so 1.9 becomes 1.
    for (int i = 0; i < spindle_param_count; i++)
        s.machine_tool_spindle[i] = (int32_t)v.machine_tool_spindle[i];
    for (const arc_real_item &item : arc_real_items)
        s.*item.stored_value = v.*item.option_value;
    for (const dialog_item &item : other_items) {
        const kept_value &kept = item.kept;
        // Rows with `none` match neither branch, so their null `stored` pointer is never applied.
        // A row that sets a source must therefore set `stored` too.
        if (kept.option_whole != nullptr)
            s.*kept.stored = v.*kept.option_whole;
        else if (kept.option_byte != nullptr)
            s.*kept.stored = v.*kept.option_byte;
    }
    return s;
}
