/* The report's advice on the settings, by bisection over trial
 * conversions. */
#include "settings_advice.h"

#include <cmath>
#include <string>

#include "conversion_driver.h"
#include "setting_table.h"
#include "valtor.h"

namespace {

/* One setting the advice searches: its row of the settings table, its
 * field, its grid and the way its value removes errors. */
struct advised_setting {
    setting_row row;
    float conversion_settings::*field;
    double grid_steps_per_unit; /* 100: the 0.01 grid */
    int upward;                 /* 1: a higher value brakes more easily; 0: a lower one */
};

/* The search in progress: the source and the conversions made. */
struct advice_search {
    const char *source_path;
    int32_t conversions;
};

/* The value of grid point k: k / steps, the double nearest to it, which
 * is also what reading its decimal text gives. */
double grid_value(long k, double steps)
{
    return (double)k / steps;
}

/* The errors a trial conversion counts with the setting at grid point k;
 * -1 when the source could not be read.  With whole_count 0 only whether
 * it counts any is known (trial_conversion_errors). */
int errors_at(advice_search *search, const advised_setting &setting, long k, int whole_count)
{
    float saved = valtor.settings.*setting.field;
    valtor.settings.*setting.field = (float)grid_value(k, setting.grid_steps_per_unit);
    int errors = trial_conversion_errors(search->source_path, whole_count);
    valtor.settings.*setting.field = saved;
    search->conversions++;
    return errors;
}

/* The grid points the setting's accepted range holds: first <= k <= last. */
void accepted_grid(const advised_setting &setting, long *first, long *last)
{
    const conversion_setting &row = conversion_settings_table[setting.row];
    double steps = setting.grid_steps_per_unit;
    *first = (long)std::ceil(row.low * steps);
    if (!setting_accepts(row, grid_value(*first, steps)))
        ++*first;
    *last = (long)std::floor(row.high * steps);
    if (!setting_accepts(row, grid_value(*last, steps)))
        --*last;
}

/* The advice for one setting: the grid is walked in the direction that
 * removes errors, from the set value (which counted some) to the end of
 * the accepted range (which must count none), and bisected between. */
report_advice_value advise(advice_search *search, const advised_setting &setting)
{
    report_advice_value advice;
    double steps = setting.grid_steps_per_unit;
    double set = (double)(valtor.settings.*setting.field);
    long first = 0, last = 0;
    accepted_grid(setting, &first, &last);
    /* Grid points as steps away from the set value: near is the last
     * point known to count errors (the set value itself at the start,
     * stood for by the point just behind it), far the end of the range. */
    int direction = setting.upward ? 1 : -1;
    long far = setting.upward ? last : first;
    long near = setting.upward ? (long)std::floor(set * steps) : (long)std::ceil(set * steps);
    if (setting.upward ? grid_value(near, steps) > set : grid_value(near, steps) < set)
        near -= direction;
    if ((far - near) * direction <= 0) {
        advice.why_none = "no_value_in_range";
        return advice;
    }
    int errors = errors_at(search, setting, far, 0);
    if (errors < 0) {
        advice.why_none = "source_unread";
        return advice;
    }
    if (errors > 0) {
        advice.why_none = "no_value_in_range";
        return advice;
    }
    /* Bisection: near counts errors (or is the set value), far none. */
    while ((far - near) * direction > 1) {
        long middle = near + (far - near) / 2;
        int counted = errors_at(search, setting, middle, 0);
        if (counted < 0) {
            advice.why_none = "source_unread";
            return advice;
        }
        if (counted == 0)
            far = middle;
        else
            near = middle;
    }
    /* The check: none at the value, some one step short of it (counted
     * again where the step short is the set value's own neighbour). */
    int short_errors = errors_at(search, setting, far - direction, 1);
    if (short_errors <= 0) {
        advice.why_none = short_errors < 0 ? "source_unread" : "not_monotone";
        return advice;
    }
    advice.found = 1;
    advice.value = grid_value(far, steps);
    advice.errors_one_step_short = short_errors;
    advice.at_least = setting.upward;
    return advice;
}

/* A setting that may remove the errors either way (the reverse feed: a
 * higher one lets corners pass without braking blocks, a lower one brakes
 * more of them): both ways searched, the value nearer the set one kept. */
report_advice_value advise_either_way(advice_search *search, advised_setting setting)
{
    double set = (double)(valtor.settings.*setting.field);
    setting.upward = 1;
    report_advice_value up = advise(search, setting);
    setting.upward = 0;
    report_advice_value down = advise(search, setting);
    if (up.found && down.found)
        return set - down.value < up.value - set ? down : up;
    if (up.found || down.found)
        return up.found ? up : down;
    /* Neither: an unread source is the reason that tells most. */
    return std::string(down.why_none) == "source_unread" ? down : up;
}

/* The advice for the setting `field` searched as the settings table's
 * `grid` says. */
report_advice_value advise_on_grid(advice_search *search, const advised_setting_grid &grid,
                                   float conversion_settings::*field)
{
    advised_setting setting = {grid.row, field, grid.steps_per_unit,
                               grid.direction == ADVISED_UPWARD};
    return grid.direction == ADVISED_EITHER_WAY ? advise_either_way(search, setting)
                                                : advise(search, setting);
}

} // namespace

void work_out_settings_advice(const char *source_path, report_advice *advice)
{
    /* What the real run leaves for its results. */
    const conversion_settings settings = valtor.settings;
    const int32_t error_count = valtor.error_count;
    const converter_state &s = valtor.state;
    const float sums[3] = {s.sum_x, s.sum_y, s.sum_z};
    const float times[2] = {s.program_time, s.program_time2};

    advice_search search = {source_path, 0};
    advice->acceleration =
        advise_on_grid(&search, acceleration_advice_grid, &conversion_settings::acceleration);
    advice->arc_brake_distance = advise_on_grid(&search, arc_distance_advice_grid,
                                                &conversion_settings::arc_brake_distance);
    advice->reverse_feed =
        advise_on_grid(&search, reverse_advice_grid, &conversion_settings::reverse_feed_limit);
    advice->conversions = search.conversions;
    advice->worked_out = 1;

    /* Only the settings the search changes are put back: the report's
     * thread may still be reading the others. */
    valtor.settings.acceleration = settings.acceleration;
    valtor.settings.arc_brake_distance = settings.arc_brake_distance;
    valtor.settings.reverse_feed_limit = settings.reverse_feed_limit;
    valtor.error_count = error_count;
    valtor.state.sum_x = sums[0];
    valtor.state.sum_y = sums[1];
    valtor.state.sum_z = sums[2];
    valtor.state.program_time = times[0];
    valtor.state.program_time2 = times[1];
}
