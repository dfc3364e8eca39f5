/* The machine presets: per model, the 25 values fill_dialog puts in. */
#include "machine_presets.h"

/* A preset chooses no method (fill_dialog leaves OPTION_DRIVE and MACHINE
 * alone); its model is the MACHINE entry it belongs to. */
constexpr int32_t no_method = -1;

/* Columns: the method (none) and the model; SPEED_LIMIT, FEED_MAX, ACCEL,
 * MAXFX, MAXFY, MAXFZ, MAXFPX, MAXFPY, MAXFPZ, MAXAX, MAXAY, MAXAZ,
 * FEED_Z_UP, FEED_Z_DOWN; then
 * trans_output_mode, {TOGGLE_TOOL, TOGGLE_TOOL_CHANGE, TOGGLE_SPINDLE,
 * OPTION_SPINDLE entry}, OPTION_CIRCLE entry, MIN_ARC_RADIUS,
 * MIN_ARC_LENGTH, the end-of-program code (1, 2 or 30),
 * OPTION_END_SYMBOL entry, RADIO_FORMAT_H33 entry. */
// clang-format off
const stored_settings machine_presets[machine_preset_count] = {
    /* FP7 */
    {no_method, 0, {100, 1500, 25, 1500, 1500, 1500, 200, 200, 200, 25, 25, 25, 350, 350},
     0, {0, 0, 1, 1}, 0, 0.1, 0.03, 2, 1, 0},
    /* FP7MN */
    {no_method, 1, {100, 800, 50, 500, 500, 500, 40, 40, 40, 5, 5, 5, 150, 150},
     0, {0, 0, 1, 1}, 0, 0.1, 0.03, 1, 1, 0},
    /* FP9: linear arc output */
    {no_method, 2, {50, 900, 5, 900, 900, 900, 200, 200, 200, 25, 25, 25, 350, 350},
     0, {0, 0, 1, 1}, 1, 0.1, 0.03, 30, 1, 0},
    /* FP17 */
    {no_method, 3, {100, 1000, 50, 1000, 1000, 1000, 300, 300, 300, 100, 100, 100, 350, 350},
     0, {0, 0, 1, 1}, 0, 0.1, 0.03, 2, 1, 0},
    /* FP17MN */
    {no_method, 4, {100, 800, 50, 900, 700, 900, 40, 40, 40, 5, 5, 5, 150, 150},
     0, {0, 0, 1, 1}, 0, 0.1, 0.03, 1, 1, 0},
    /* FP17CMN */
    {no_method, 5, {100, 1200, 50, 1200, 1200, 1200, 300, 300, 300, 100, 100, 100, 350, 350},
     0, {0, 0, 1, 1}, 0, 0.1, 0.03, 2, 1, 0},
    /* 6M13CN: no spindle switch */
    {no_method, 6, {50, 1000, 5, 1000, 1000, 640, 250, 250, 80, 40, 40, 30, 250, 250},
     0, {0, 0, 0, 1}, 0, 0.1, 0.03, 2, 1, 0},
    /* 6M13GN1 */
    {no_method, 7, {50, 400, 50, 400, 400, 400, 200, 200, 200, 50, 50, 50, 150, 150},
     0, {0, 0, 0, 1}, 0, 0.1, 0.16, 2, 1, 0},
    /* MA655A2 */
    {no_method, 8, {100, 900, 50, 1500, 1500, 1500, 300, 300, 300, 100, 100, 100, 350, 350},
     0, {1, 0, 1, 1}, 0, 0.1, 0.03, 1, 1, 0},
    /* KFP250A */
    {no_method, 9, {50, 250, 40, 250, 250, 250, 250, 250, 250, 40, 40, 40, 100, 100},
     0, {1, 1, 1, 1}, 0, 0.1, 0.03, 2, 1, 0},
    /* any other model, "H33" among them */
    {no_method, 10, {100, 1200, 50, 1200, 1200, 1200, 300, 300, 300, 100, 100, 100, 350, 350},
     0, {1, 1, 1, 1}, 0, 0.1, 0.03, 30, 1, 0},
};
// clang-format on

int apply_machine_preset(int dialog_id)
{
    int entry = 0;
    if (ask_integer(dialog_id, "MACHINE", UF_STYLER_VALUE, &entry) != 0)
        return 0;
    int preset = (entry >= 0 && entry <= 9) ? entry : machine_preset_count - 1;
    fill_dialog(dialog_id, &machine_presets[preset]);
    return 0;
}
