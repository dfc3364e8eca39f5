/* The tables of the dialog's items, each id spelled once: the real items
 * that carry a limit of the post (their ids, the range the accept check
 * allows, the value put in when a typed value is refused, the value a
 * first run shows, where each value goes in the option values and the
 * stored set, and what each method shows of them), the two arc reals, the
 * spindle items, and every other item with a handler, a place in the
 * methods' layouts or a value kept in the option values and the stored
 * set.  The fill, the read, the store, the copy of the option values into
 * a stored set, the handlers' table and the layouts are all built from
 * them. */
#ifndef H33_KESVAN_DIALOG_ITEMS_H
#define H33_KESVAN_DIALOG_ITEMS_H

#include <stdint.h>

#include "kesvan_options.h"

/* The stored set (settings_store.h), whose members the tables name. */
struct stored_settings;

/* Items that the store and a fill never touch (ACCEL_CENTER). */
constexpr int not_remembered = -1;

/* The methods' layouts: which items each method shows. */
enum method_layout {
    layout_feed_only, /* NONE and MORVEN */
    layout_valtor,    /* VALTOR */
    layout_ugpost,    /* UGPOST */
    method_layout_count
};

/* An item's visibility in a layout: shown (1), hidden (0), or left as the
 * previous layout had it. */
constexpr signed char shown_unchanged = -1;

/* When an item's handler is called. */
enum item_event {
    event_none,         /* no handler (a group) */
    event_activate,     /* entries, option menus, real items */
    event_value_changed /* toggles, radio boxes */
};

/* What an item's handler does beyond keeping the dialog open. */
enum item_action {
    action_nothing,
    action_method_layout,  /* shows the chosen method's items */
    action_machine_preset, /* fills the chosen model's preset */
    action_symmetry,       /* RADIO_SYM follows TOGGLE_SYM */
    action_spindle,        /* OPTION_SPINDLE follows TOGGLE_SPINDLE */
    action_arc_limits      /* the arc reals follow OPTION_CIRCLE */
};

/* A real item checked on accept.  Values are in the item's own unit:
 * mm/min for feeds, mm/s^2 for accelerations, mm for the arc items. */
struct real_check {
    const char *id;
    double lower; /* accepted range, both ends included */
    double upper;
    double replacement; /* shown instead of a refused value */
};

/* A limit's handler is called on activation and does nothing more. */
struct limit_item {
    real_check check;
    double creation_default; /* shown on a first run (remembered items only) */
    int remembered_slot;     /* index into stored_settings::limits, or not_remembered */
    signed char shown[method_layout_count]; /* 1, 0 or shown_unchanged per layout */
};

/* SPEED_LIMIT, FEED_MAX, ACCEL, ACCEL_CENTER, then MAXFX .. FEED_Z_DOWN:
 * the reading order, which is also the order of valtor_param followed by
 * ugpost_param. */
constexpr int limit_item_count = valtor_param_count + ugpost_param_count;
extern const limit_item limit_items[limit_item_count];

/* The remembered ones, 14 of the 15. */
constexpr int remembered_limit_count = limit_item_count - 1;

/* The two arc reals (MIN_ARC_RADIUS, MIN_ARC_LENGTH), checked like the
 * limits but kept in members of their own; their handlers, as the
 * limits', are called on activation. */
struct arc_real_item {
    real_check check;
    double option_values_record::*option_value;
    double stored_settings::*stored_value;
};
constexpr int arc_real_count = 2;
extern const arc_real_item arc_real_items[arc_real_count];

/* The items of machine_tool_spindle, in its order: three toggles
 * (TOGGLE_TOOL, TOGGLE_TOOL_CHANGE, TOGGLE_SPINDLE; handlers called when
 * their value changes, TOGGLE_SPINDLE's with action_spindle), then the
 * option menu OPTION_SPINDLE (handler called on activation). */
extern const char *const spindle_item_ids[spindle_param_count];
constexpr int spindle_toggle_count = 3;
constexpr int spindle_switch = 2; /* TOGGLE_SPINDLE, which OPTION_SPINDLE follows */
constexpr int spindle_choice = 3; /* OPTION_SPINDLE */

/* Where an item's whole-number value is kept: its member of the option
 * values, 32 bits (option_whole) or 8 bits widened with its sign
 * (option_byte, MACHINE), and its member of a stored set; all three null
 * for an item whose value is kept nowhere.  The copy takes the number as
 * it is: OPTION_END's is the end-of-program code in both records,
 * TOGGLE_SYM's the mode that RADIO_SYM's entry is part of. */
struct kept_value {
    int32_t option_values_record::*option_whole;
    int8_t option_values_record::*option_byte;
    int32_t stored_settings::*stored;
};

/* Every other item that has a handler, a place in a layout or a kept
 * value. */
struct dialog_item {
    const char *id;
    item_event event;
    item_action action;
    signed char shown[method_layout_count]; /* 1, 0 or shown_unchanged per layout */
    kept_value kept;
};
constexpr int other_item_count = 11;
constexpr int group_item_count = 2; /* VALTOR and UGPOST, without handlers */
extern const dialog_item other_items[other_item_count];

/* The option_values field of limit_items[index]: valtor_param, then
 * ugpost_param. */
double *limit_field(option_values_record &values, int index);

/* The option values as a stored set keeps them, copied by the tables: the
 * remembered limits by their slot, the spindle switches and choice made
 * whole numbers (truncated), the arc reals and every kept value. */
stored_settings stored_settings_of(const option_values_record &values);

#endif
