/* Machine presets: choosing a model in the dialog fills its limits and
 * switches. */
#include "test_options_support.h"

using namespace options_test;

namespace {

/* The preset table as published, item by item; columns are the MACHINE
 * entries 0..9 and 10 ("H33", which takes the preset of any other entry). */
struct preset_row {
    // Must also appear in dialog_item_ids(), since item() looks it up with at(), which throws for
    // an id the probe did not record.
    const char *id;
    // Chooses the member of item_state to compare: real_value when true, integer_value when false.
    bool real;
    // Indexed directly by the MACHINE value. Switches and option indexes are held as doubles too
    // and cast back to int before comparing.
    double values[11];
};

// Read a row across by machine: FEED_MAX for machine 7 is 400, and OPTION_CIRCLE is 1 for machine
// 2 alone.
const preset_row PRESET_ROWS[] = {
    {"SPEED_LIMIT", true, {100, 100, 50, 100, 100, 100, 50, 50, 100, 50, 100}},
    {"FEED_MAX", true, {1500, 800, 900, 1000, 800, 1200, 1000, 400, 900, 250, 1200}},
    {"ACCEL", true, {25, 50, 5, 50, 50, 50, 5, 50, 50, 40, 50}},
    {"MAXFX", true, {1500, 500, 900, 1000, 900, 1200, 1000, 400, 1500, 250, 1200}},
    {"MAXFY", true, {1500, 500, 900, 1000, 700, 1200, 1000, 400, 1500, 250, 1200}},
    {"MAXFZ", true, {1500, 500, 900, 1000, 900, 1200, 640, 400, 1500, 250, 1200}},
    {"MAXFPX", true, {200, 40, 200, 300, 40, 300, 250, 200, 300, 250, 300}},
    {"MAXFPY", true, {200, 40, 200, 300, 40, 300, 250, 200, 300, 250, 300}},
    {"MAXFPZ", true, {200, 40, 200, 300, 40, 300, 80, 200, 300, 250, 300}},
    {"MAXAX", true, {25, 5, 25, 100, 5, 100, 40, 50, 100, 40, 100}},
    {"MAXAY", true, {25, 5, 25, 100, 5, 100, 40, 50, 100, 40, 100}},
    {"MAXAZ", true, {25, 5, 25, 100, 5, 100, 30, 50, 100, 40, 100}},
    {"FEED_Z_UP", true, {350, 150, 350, 350, 150, 350, 250, 150, 350, 100, 350}},
    {"FEED_Z_DOWN", true, {350, 150, 350, 350, 150, 350, 250, 150, 350, 100, 350}},
    {"TOGGLE_TOOL", false, {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1}},
    {"TOGGLE_TOOL_CHANGE", false, {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1}},
    {"TOGGLE_SPINDLE", false, {1, 1, 1, 1, 1, 1, 0, 0, 1, 1, 1}},
    {"OPTION_CIRCLE", false, {0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"MIN_ARC_LENGTH", true, {0.03, 0.03, 0.03, 0.03, 0.03, 0.03, 0.03, 0.16, 0.03, 0.03, 0.03}},
    {"OPTION_END", false, {2, 1, 3, 2, 1, 2, 2, 2, 1, 2, 3}},
    /* the same in every preset */
    {"TOGGLE_SYM", false, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"RADIO_SYM", false, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"OPTION_SPINDLE", false, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
    {"MIN_ARC_RADIUS", true, {0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1}},
    {"OPTION_END_SYMBOL", false, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
    {"RADIO_FORMAT_H33", false, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
};

class MachinePresetsTest : public OptionsTest {};

/* Every other item starts away from every preset, so that a value a
 * preset fails to write shows. */
const char SCRAMBLE[] =
    "select OPTION_DRIVE 1\n"
    "set SPEED_LIMIT 7\nset FEED_MAX 7\nset ACCEL 7\n"
    "toggle TOGGLE_SYM 1\nselect RADIO_SYM 2\ntoggle TOGGLE_TOOL 1\n"
    "select OPTION_SPINDLE 0\nset MIN_ARC_RADIUS 7\nset MIN_ARC_LENGTH 7\n"
    "select OPTION_CIRCLE 2\nselect OPTION_END 0\nselect OPTION_END_SYMBOL 2\n"
    "select RADIO_FORMAT_H33 1\nset ACCEL_CENTER 77\n"
    "select OPTION_DRIVE 3\nset MAXFX 7\nset MAXAZ 7\nset FEED_Z_DOWN 7\nselect OPTION_DRIVE 1\n";

// Each pass scrambles the items, selects one machine and takes snapshot 0 with the dialog still
// open, then compares that snapshot with one column of PRESET_ROWS.
TEST_F(MachinePresetsTest, EveryModelGetsItsPreset)
{
    for (int machine = 0; machine <= 10; machine++) {
        // The framework calls SetUp only once per test, so it is repeated here to give each
        // machine a fresh folder, host and option record. It also clears the snapshots, so a probe
        // that never ran makes item() throw instead of showing the previous machine's values.
        SetUp();
        // The order matters: scramble first, then let the preset overwrite it, then probe.
        std::string actions =
            std::string(SCRAMBLE) + "select MACHINE " + std::to_string(machine) + "\nset PROBE 0\n";
        run_option_dialog(actions);
        for (const preset_row &row : PRESET_ROWS) {
            const item_state &state = item(0, row.id);
            if (row.real) {
                EXPECT_DOUBLE_EQ(state.real_value, row.values[machine])
                    << row.id << " machine " << machine;
            } else {
                EXPECT_EQ(state.integer_value, (int)row.values[machine])
                    << row.id << " machine " << machine;
            }
        }
        // The toggle governs its option: machines 6 and 7 preset it to 0, so OPTION_SPINDLE must
        // be insensitive there and sensitive for the rest.
        const item_state &spindle = item(0, "TOGGLE_SPINDLE");
        EXPECT_EQ(item(0, "OPTION_SPINDLE").sensitive, spindle.integer_value) << machine;
        // The scramble turned TOGGLE_SYM on and every preset turns it off, so the sensitivity must
        // follow a change made by the preset, not just one made by the user.
        EXPECT_EQ(item(0, "RADIO_SYM").sensitive, 0) << machine;
        // Machine 2 is the one whose preset sets OPTION_CIRCLE to 1. Its arc limits are still
        // filled with 0.1 and 0.03, but cannot be edited.
        int arcs = machine == 2 ? 0 : 1;
        EXPECT_EQ(item(0, "MIN_ARC_RADIUS").sensitive, arcs) << machine;
        EXPECT_EQ(item(0, "MIN_ARC_LENGTH").sensitive, arcs) << machine;
        /* What a preset leaves alone. */
        EXPECT_EQ(item(0, "MACHINE").integer_value, machine);
        // Drive 1 and the 77 below come from the scramble; with that drive SPEED_LIMIT is shown
        // and UGPOST hidden.
        EXPECT_EQ(item(0, "OPTION_DRIVE").integer_value, 1);
        EXPECT_DOUBLE_EQ(item(0, "ACCEL_CENTER").real_value, 77);
        EXPECT_EQ(item(0, "SPEED_LIMIT").visible, 1);
        EXPECT_EQ(item(0, "UGPOST").visible, 0);
    }
}

TEST_F(MachinePresetsTest, LinearArcsOfFp9AreUndoneByFp7)
{
    // Both selections happen in one dialog run; the different PROBE numbers keep the first
    // snapshot from being overwritten by the second.
    run_option_dialog("select MACHINE 2\nset PROBE 0\nselect MACHINE 0\nset PROBE 1\n");
    EXPECT_EQ(item(0, "OPTION_CIRCLE").integer_value, 1);
    EXPECT_EQ(item(0, "MIN_ARC_RADIUS").sensitive, 0);
    EXPECT_EQ(item(0, "MIN_ARC_LENGTH").sensitive, 0);
    EXPECT_EQ(item(1, "OPTION_CIRCLE").integer_value, 0);
    EXPECT_EQ(item(1, "MIN_ARC_RADIUS").sensitive, 1);
    EXPECT_EQ(item(1, "MIN_ARC_LENGTH").sensitive, 1);
}

TEST_F(MachinePresetsTest, AcceptedPresetReachesTheOptionsOnlyOnOk)
{
    // The cancelled run must come first: option_values is not reset between the two runs, so after
    // an accepted one the 640 would already be there.
    run_option_dialog("select MACHINE 6\ncancel\n");
    EXPECT_DOUBLE_EQ(option_values.ugpost_param[2], 0);
    EXPECT_EQ(run_option_dialog("select MACHINE 6\nok\n"), 2);
    EXPECT_EQ(option_values.machine_index, 6);
    // 640 is MAXFZ for machine 6. Its MAXFX and MAXFY are both 1000, so a mixed-up axis would
    // show.
    EXPECT_DOUBLE_EQ(option_values.ugpost_param[2], 640);
    EXPECT_DOUBLE_EQ(option_values.machine_tool_spindle[2], 0);
    EXPECT_DOUBLE_EQ(option_values.machine_tool_spindle[3], 1);
    EXPECT_EQ(option_values.end_of_program_code, 2);
    EXPECT_EQ(stored("ID"), "0 6");
    EXPECT_EQ(stored("PARAM"), "0 0 0 0 1 0 0.10 0.03 2 1 0");
}

TEST_F(MachinePresetsTest, H33IsStoredAsTen)
{
    EXPECT_EQ(run_option_dialog("select MACHINE 10\nok\n"), 2);
    EXPECT_EQ(option_values.machine_index, 10);
    EXPECT_EQ(stored("ID"), "0 10");
    // The ninth field is the end of program code, not the OPTION_END index: index 3 is stored as
    // 30 here, while index 2 gives 2 for machine 6.
    EXPECT_EQ(stored("PARAM"), "0 1 1 1 1 0 0.10 0.03 30 1 0");
}

} // namespace
