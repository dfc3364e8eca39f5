/* The conversion settings in one table: what the interactive parameter
 * menu offers (label, initial value, range), what h33host's convert
 * options are called and what they take, and where a post passes each
 * value.  The menu, h33host's options and usage text and the report's
 * advice all read it.  Header only, standard library only: valtor and
 * h33host both compile it. */
#ifndef H33_SETTING_TABLE_H
#define H33_SETTING_TABLE_H

/* Where a post passes a setting. */
enum setting_carrier {
    CARRIED_IN_PARAM, /* mom_valtor_param(param_index) */
    CARRIED_IN_SEQNO, /* the text mom_valtor_seqno, a whole number */
    CARRIED_NOWHERE   /* offered by the menu only; no conversion rule reads it */
};

/* One conversion setting.  A value v is accepted when low < v (low <= v
 * when low_included) and v <= high; the menu replaces a value outside
 * that range by menu_initial. */
struct conversion_setting {
    const char *option;     /* h33host convert option; nullptr: none */
    const char *menu_label; /* the parameter menu's label, as the menu shows it */
    setting_carrier carrier;
    int param_index;     /* index in mom_valtor_param (CARRIED_IN_PARAM), else -1 */
    double menu_initial; /* the menu's initial value and replacement value */
    double post_default; /* h33host convert's value without the option */
    double low;
    bool low_included;
    double high;
};

/* The parameter menu's items in its order.  Units: the feeds in mm/min,
 * the accelerations in mm/s^2, the distance in mm. */
constexpr int conversion_setting_count = 7;
constexpr conversion_setting conversion_settings_table[conversion_setting_count] = {
    {"--reverse", "REVERSE(mm/')", CARRIED_IN_PARAM, 0, 100.0, 100.0, 1.0, false, 1200.0},
    {"--max-feed", "FEED_MAX(mm/')", CARRIED_IN_PARAM, 1, 1200.0, 1200.0, 20.0, true, 2400.0},
    {"--acc", "ACC(mm/(s^2)", CARRIED_IN_PARAM, 2, 50.0, 50.0, 1.0, true, 2400.0},
    {"--centripetal", "ARC ACC=", CARRIED_IN_PARAM, 3, 5.0, 5.0, 1.0, false, 1200.0},
    {"--arc-dist", "ARC DIST(mm)=", CARRIED_IN_PARAM, 4, 100.0, 50.0, 0.16, true, 9998.0},
    {"--seqno", "SEQNO(0,..,5)", CARRIED_IN_SEQNO, -1, 0.0, 0.0, 0.0, true, 5.0},
    {nullptr, "ARC SLWND(0,1)", CARRIED_NOWHERE, -1, 1.0, 1.0, 0.0, true, 1.0},
};

/* The length of mom_valtor_param as valtor reads it. */
constexpr int converter_param_count = 5;

/* Rows of the table by what they set. */
enum setting_row {
    SETTING_REVERSE = 0,
    SETTING_MAX_FEED = 1,
    SETTING_ACCELERATION = 2,
    SETTING_CENTRIPETAL = 3,
    SETTING_ARC_DISTANCE = 4,
    SETTING_SEQNO = 5,
    SETTING_ARC_SLOWDOWN = 6
};

/* How the report's advice searches the three settings that can remove
 * counted errors alone: on a grid of `steps_per_unit` points a unit
 * (shown with `decimals` places), in the direction a value removes
 * errors. */
enum advice_direction {
    ADVISED_DOWNWARD = -1,  /* a lower value brakes more easily */
    ADVISED_EITHER_WAY = 0, /* either way (the reverse feed): both searched */
    ADVISED_UPWARD = 1,     /* a higher value brakes more easily */
};
struct advised_setting_grid {
    setting_row row;
    double steps_per_unit; /* 100: the 0.01 grid */
    int decimals;          /* places of one grid step */
    advice_direction direction;
};
constexpr advised_setting_grid acceleration_advice_grid = {SETTING_ACCELERATION, 100.0, 2,
                                                           ADVISED_UPWARD};
constexpr advised_setting_grid arc_distance_advice_grid = {SETTING_ARC_DISTANCE, 1000.0, 3,
                                                           ADVISED_DOWNWARD};
constexpr advised_setting_grid reverse_advice_grid = {SETTING_REVERSE, 1.0, 0, ADVISED_EITHER_WAY};

/* True when `value` lies in the setting's accepted range (a NaN never does). */
constexpr bool setting_accepts(const conversion_setting &setting, double value)
{
    return (setting.low_included ? setting.low <= value : setting.low < value) &&
           value <= setting.high;
}

#endif
