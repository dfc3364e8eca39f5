/* The tables of the dialog's items. */
#include "dialog_items.h"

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

const dialog_item other_items[other_item_count] = {
    /* id                  called on            does                    shown: NONE/MORVEN, VALTOR, UGPOST */
    {"OPTION_DRIVE",      event_activate,      action_method_layout,  {U, U, U}},
    {"MACHINE",           event_activate,      action_machine_preset, {U, U, U}},
    {"SLOWDN_CIRCLE",     event_activate,      action_nothing,        {H, S, U}},
    {"TOGGLE_SYM",        event_value_changed, action_symmetry,       {U, U, U}},
    {"RADIO_SYM",         event_value_changed, action_nothing,        {U, U, U}},
    {"OPTION_CIRCLE",     event_activate,      action_arc_limits,     {U, U, U}},
    {"OPTION_END",        event_activate,      action_nothing,        {U, U, U}},
    {"OPTION_END_SYMBOL", event_activate,      action_nothing,        {U, U, U}},
    {"RADIO_FORMAT_H33",  event_value_changed, action_nothing,        {U, U, U}},
    /* the groups of the converter's and the post's limits */
    {"VALTOR",            event_none,          action_nothing,        {S, S, H}},
    {"UGPOST",            event_none,          action_nothing,        {H, H, S}},
};
// clang-format on

const real_check min_arc_radius_check = {"MIN_ARC_RADIUS", 0.01, 9999.98, 0.25};
const real_check min_arc_length_check = {"MIN_ARC_LENGTH", 0.01, 999.98, 0.16};

const char *const spindle_item_ids[spindle_param_count] = {"TOGGLE_TOOL", "TOGGLE_TOOL_CHANGE",
                                                           "TOGGLE_SPINDLE", "OPTION_SPINDLE"};

double *limit_field(option_values_record &values, int index)
{
    if (index < valtor_param_count)
        return &values.valtor_param[index];
    return &values.ugpost_param[index - valtor_param_count];
}
