/* The tables of the dialog's items that the fill, the read and the store
 * all walk: the real items that carry a limit of the post (their ids, the
 * range the accept check allows, the value put in when a typed value is
 * refused, the value a first run shows, and where each value goes in the
 * option values, the stored set and a full fill of the dialog), and the
 * spindle items. */
#ifndef H33_KESVAN_DIALOG_ITEMS_H
#define H33_KESVAN_DIALOG_ITEMS_H

#include "kesvan_options.h"

/* Items that the store and a fill never touch (ACCEL_CENTER). */
constexpr int not_remembered = -1;

/* A real item checked on accept.  Values are in the item's own unit:
 * mm/min for feeds, mm/s^2 for accelerations, mm for the arc items. */
struct real_check {
    const char *id;
    double lower; /* accepted range, both ends included */
    double upper;
    double replacement; /* shown instead of a refused value */
};

struct limit_item {
    real_check check;
    double creation_default; /* shown on a first run (remembered items only) */
    int remembered_slot;     /* index into dialog_fill::limits and
                                 stored_settings::limits, or not_remembered */
};

/* SPEED_LIMIT, FEED_MAX, ACCEL, ACCEL_CENTER, then MAXFX .. FEED_Z_DOWN:
 * the reading order, which is also the order of valtor_param followed by
 * ugpost_param. */
constexpr int limit_item_count = valtor_param_count + ugpost_param_count;
extern const limit_item limit_items[limit_item_count];

/* The remembered ones, 14 of the 15. */
constexpr int remembered_limit_count = limit_item_count - 1;

/* The two arc reals, checked like the limits but kept in fields of their
 * own. */
extern const real_check min_arc_radius_check;
extern const real_check min_arc_length_check;

/* The items of machine_tool_spindle, in its order: three toggles
 * (TOGGLE_TOOL, TOGGLE_TOOL_CHANGE, TOGGLE_SPINDLE), then the option menu
 * OPTION_SPINDLE. */
extern const char *const spindle_item_ids[spindle_param_count];
constexpr int spindle_toggle_count = 3;
constexpr int spindle_switch = 2; /* TOGGLE_SPINDLE, which OPTION_SPINDLE follows */
constexpr int spindle_choice = 3; /* OPTION_SPINDLE */

/* The option_values field of limit_items[index]: valtor_param, then
 * ugpost_param. */
double *limit_field(option_values_record &values, int index);

#endif
