/* The tables of the dialog's limit and spindle items. */
#include "dialog_items.h"

const limit_item limit_items[limit_item_count] = {
    /* id              lower  upper   replacement  first run  slot */
    {{"SPEED_LIMIT", 1, 2400, 50}, 100, 0},  {{"FEED_MAX", 1, 2400, 1200}, 1200, 1},
    {{"ACCEL", 1, 1200, 100}, 50, 2},        {{"ACCEL_CENTER", 1, 1200, 5}, 0, not_remembered},
    {{"MAXFX", 1, 2400.1, 1200}, 1200, 3},   {{"MAXFY", 1, 2400.1, 1200}, 1200, 4},
    {{"MAXFZ", 1, 2400.1, 1200}, 1200, 5},   {{"MAXFPX", 1, 1000.1, 240}, 300, 6},
    {{"MAXFPY", 1, 1000.1, 240}, 300, 7},    {{"MAXFPZ", 1, 1000.1, 240}, 300, 8},
    {{"MAXAX", 1, 5000, 100}, 100, 9},       {{"MAXAY", 1, 5000, 100}, 100, 10},
    {{"MAXAZ", 1, 5000, 100}, 100, 11},      {{"FEED_Z_UP", 1, 2400, 100}, 350, 12},
    {{"FEED_Z_DOWN", 1, 1200, 30}, 350, 13},
};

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
