/* The option dialog's callbacks, run in the simulated host's styler on the
 * real template: filling, layout, switches, range checks and saving. */
#include "test_options_support.h"

#include "sim_status.h"

using namespace options_test;

namespace {

// Each test hands run_option_dialog a script of user actions. "set PROBE n" takes snapshot n of
// the items, which item(n, id) reads afterwards. The response is 2 when OK was accepted, and 3
// when the dialog was cancelled or the script ran out with it still open.
class DialogCallbacksTest : public OptionsTest {
protected:
    /* A complete stored set: the defaults, with PARAM replaced. */
    void store_with_param(const std::string &param)
    {
        // ID holds the method and the machine, VALTOR the values of SPEED_LIMIT, FEED_MAX and
        // ACCEL, UG_POST the nine MAX limits and CAVITY the two Z feeds. A load needs all five
        // values, so a test that wants one of them different stores this set first and then
        // overwrites that one.
        store("ID", "0 5");
        store("VALTOR", "100.00 1200.00 50.00");
        store("UG_POST", "1200.00 1200.00 1200.00 300.00 300.00 300.00 100.00 100.00 100.00");
        store("CAVITY", "350.00 350.00");
        // PARAM has eleven numbers: the output mode, four for tool and spindle, the arc mode, the
        // smallest arc radius and length, the end-of-program code, the end symbol and the format.
        store("PARAM", param);
    }

    int range_messages() const
    {
        // Counts the message boxes by the mark that uc1601 leaves in the transcript for type 1.
        // Any box of that type counts, whatever its text, so a count of 0 also shows that no other
        // such box came up.
        int count = 0;
        std::string text = transcript();
        for (size_t at = text.find("[uc1601 1]"); at != std::string::npos;
             at = text.find("[uc1601 1]", at + 1))
            count++;
        return count;
    }
};

TEST_F(DialogCallbacksTest, FirstRunShowsTheDefaults)
{
    // The script takes its snapshot and ends without OK, so the response is 3 and nothing is
    // saved.
    EXPECT_EQ(run_option_dialog("set PROBE 0\n"), 3);
    struct {
        const char *id;
        double real;
    } reals[] = {{"SPEED_LIMIT", 100},    {"FEED_MAX", 1200},   {"ACCEL", 50},
                 {"MAXFX", 1200},         {"MAXFY", 1200},      {"MAXFZ", 1200},
                 {"MAXFPX", 300},         {"MAXFPY", 300},      {"MAXFPZ", 300},
                 {"MAXAX", 100},          {"MAXAY", 100},       {"MAXAZ", 100},
                 {"FEED_Z_UP", 350},      {"FEED_Z_DOWN", 350}, {"MIN_ARC_RADIUS", 0.1},
                 {"MIN_ARC_LENGTH", 0.03}};
    for (const auto &r : reals)
        EXPECT_DOUBLE_EQ(item(0, r.id).real_value, r.real) << r.id;
    struct {
        const char *id;
        int value;
    } integers[] = {{"OPTION_DRIVE", 0},   {"MACHINE", 5},           {"TOGGLE_SYM", 0},
                    {"RADIO_SYM", 0},      {"TOGGLE_TOOL", 0},       {"TOGGLE_TOOL_CHANGE", 0},
                    {"TOGGLE_SPINDLE", 1}, {"OPTION_SPINDLE", 1},    {"OPTION_CIRCLE", 0},
                    {"OPTION_END", 3},     {"OPTION_END_SYMBOL", 1}, {"RADIO_FORMAT_H33", 0}};
    for (const auto &i : integers)
        EXPECT_EQ(item(0, i.id).integer_value, i.value) << i.id;
    // The dependent items follow their toggles from the first filling on: symmetry is off, so its
    // radio box is insensitive, and the spindle toggle is on, so its choice can be used.
    EXPECT_EQ(item(0, "RADIO_SYM").sensitive, 0);
    EXPECT_EQ(item(0, "OPTION_SPINDLE").sensitive, 1);
    EXPECT_EQ(item(0, "MIN_ARC_RADIUS").sensitive, 1);
    EXPECT_EQ(item(0, "MIN_ARC_LENGTH").sensitive, 1);
    /* The failed load removed the (absent) key: still nothing stored. */
    EXPECT_FALSE(fs::exists(settings_dir()));
}

TEST_F(DialogCallbacksTest, MethodChoiceShowsItsItems)
{
    // Methods 0 and 2 show only the converter's group with FEED_MAX; method 1 adds the other
    // limits. Method 3 swaps the groups without touching the items inside, so the result depends
    // on the way there: chosen directly it leaves SPEED_LIMIT hidden as method 0 had it, chosen
    // after method 1 it leaves it visible.
    struct {
        const char *actions;
        int visible
            [7]; /* VALTOR, SPEED_LIMIT, FEED_MAX, ACCEL, ACCEL_CENTER, SLOWDN_CIRCLE, UGPOST */
    } cases[] = {
        {"", {1, 0, 1, 0, 0, 0, 0}},
        {"select OPTION_DRIVE 2\n", {1, 0, 1, 0, 0, 0, 0}},
        {"select OPTION_DRIVE 1\n", {1, 1, 1, 1, 1, 1, 0}},
        /* UGPOST hides the converter's group and leaves its items alone. */
        {"select OPTION_DRIVE 3\n", {0, 0, 1, 0, 0, 0, 1}},
        {"select OPTION_DRIVE 1\nselect OPTION_DRIVE 3\n", {0, 1, 1, 1, 1, 1, 1}},
        {"select OPTION_DRIVE 3\nselect OPTION_DRIVE 1\n", {1, 1, 1, 1, 1, 1, 0}},
        {"select OPTION_DRIVE 1\nselect OPTION_DRIVE 0\n", {1, 0, 1, 0, 0, 0, 0}},
    };
    const char *ids[7] = {"VALTOR",       "SPEED_LIMIT",   "FEED_MAX", "ACCEL",
                          "ACCEL_CENTER", "SLOWDN_CIRCLE", "UGPOST"};
    for (const auto &c : cases) {
        // Dropped before each run, so that item(0, ...) cannot answer from the snapshot of the
        // case before.
        probe_snapshots().clear();
        run_option_dialog(std::string(c.actions) + "set PROBE 0\n");
        for (int i = 0; i < 7; i++)
            EXPECT_EQ(item(0, ids[i]).visible, c.visible[i]) << c.actions << ids[i];
    }
}

/* The handlers' table built from the item tables holds what the table
 * written out by hand held: every item with a handler once, called on the
 * event of its kind, with its own handler, and the end of the table last. */
TEST_F(DialogCallbacksTest, HandlersTableHasEveryItemOnceWithItsHandler)
{
    // The key is the item together with the event, because the dialog itself has three entries,
    // one each for construction, OK and cancel.
    const std::map<std::pair<std::string, int>, UF_STYLER_handler_t> expected = {
        {{"UF_STYLER_DIALOG_INDEX", UF_STYLER_CONSTRUCTOR}, create_cb},
        {{"UF_STYLER_DIALOG_INDEX", UF_STYLER_OK_REASON}, ok_cb},
        {{"UF_STYLER_DIALOG_INDEX", UF_STYLER_CANCEL_REASON}, close_cb},
        {{"OPTION_DRIVE", UF_STYLER_ACTIVATE_REASON}, option_drive_cb},
        {{"MACHINE", UF_STYLER_ACTIVATE_REASON}, machine_cb},
        {{"SPEED_LIMIT", UF_STYLER_ACTIVATE_REASON}, noop_cb},
        {{"FEED_MAX", UF_STYLER_ACTIVATE_REASON}, noop_cb},
        {{"ACCEL", UF_STYLER_ACTIVATE_REASON}, noop_cb},
        {{"ACCEL_CENTER", UF_STYLER_ACTIVATE_REASON}, noop_cb},
        {{"SLOWDN_CIRCLE", UF_STYLER_ACTIVATE_REASON}, noop_cb},
        {{"MAXFX", UF_STYLER_ACTIVATE_REASON}, noop_cb},
        {{"MAXFY", UF_STYLER_ACTIVATE_REASON}, noop_cb},
        {{"MAXFZ", UF_STYLER_ACTIVATE_REASON}, noop_cb},
        {{"MAXFPX", UF_STYLER_ACTIVATE_REASON}, noop_cb},
        {{"MAXFPY", UF_STYLER_ACTIVATE_REASON}, noop_cb},
        {{"MAXFPZ", UF_STYLER_ACTIVATE_REASON}, noop_cb},
        {{"MAXAX", UF_STYLER_ACTIVATE_REASON}, noop_cb},
        {{"MAXAY", UF_STYLER_ACTIVATE_REASON}, noop_cb},
        {{"MAXAZ", UF_STYLER_ACTIVATE_REASON}, noop_cb},
        {{"FEED_Z_UP", UF_STYLER_ACTIVATE_REASON}, noop_cb},
        {{"FEED_Z_DOWN", UF_STYLER_ACTIVATE_REASON}, noop_cb},
        {{"TOGGLE_SYM", UF_STYLER_VALUE_CHANGED}, toggle_sym_cb},
        {{"RADIO_SYM", UF_STYLER_VALUE_CHANGED}, noop_cb},
        {{"TOGGLE_TOOL", UF_STYLER_VALUE_CHANGED}, noop_cb},
        {{"TOGGLE_TOOL_CHANGE", UF_STYLER_VALUE_CHANGED}, noop_cb},
        {{"TOGGLE_SPINDLE", UF_STYLER_VALUE_CHANGED}, toggle_spindle_cb},
        {{"OPTION_SPINDLE", UF_STYLER_ACTIVATE_REASON}, noop_cb},
        {{"OPTION_CIRCLE", UF_STYLER_ACTIVATE_REASON}, option_circle_cb},
        {{"MIN_ARC_RADIUS", UF_STYLER_ACTIVATE_REASON}, noop_cb},
        {{"MIN_ARC_LENGTH", UF_STYLER_ACTIVATE_REASON}, noop_cb},
        {{"OPTION_END", UF_STYLER_ACTIVATE_REASON}, noop_cb},
        {{"OPTION_END_SYMBOL", UF_STYLER_ACTIVATE_REASON}, noop_cb},
        {{"RADIO_FORMAT_H33", UF_STYLER_VALUE_CHANGED}, noop_cb},
    };
    // One more than the handlers expected, for the entry that ends the table; the loop below stops
    // before that entry.
    ASSERT_EQ(callback_table_size, (int)expected.size() + 1);
    std::map<std::pair<std::string, int>, UF_STYLER_handler_t> built;
    for (int i = 0; i + 1 < callback_table_size; i++) {
        const UF_STYLER_callback_t &entry = callback_table[i];
        ASSERT_NE(entry.item_id, nullptr) << i;
        // An insertion fails if the item and event are already there, which is how a second entry
        // for the same pair is found. The map alone would hide it.
        EXPECT_TRUE(built.insert({{entry.item_id, entry.reason}, entry.handler}).second)
            << entry.item_id << " twice";
    }
    EXPECT_TRUE(built == expected);
    // The comparison of the whole maps says only that they differ; this loop names the items whose
    // handler is missing or wrong.
    for (const auto &row : expected)
        EXPECT_EQ(built[row.first], row.second) << row.first.first;
    const UF_STYLER_callback_t &end = callback_table[callback_table_size - 1];
    EXPECT_STREQ(end.item_id, "UF_STYLER_NULL_OBJECT");
    EXPECT_EQ(end.reason, UF_STYLER_END_OF_TABLE);
    EXPECT_EQ(end.handler, nullptr);
}

/* The option_values field that an item's value goes to. */
double option_field(const std::string &id)
{
    // The order is that of the fields: the first four names are valtor_param[0] to [3], the rest
    // ugpost_param[0] to [10]. FEED_Z_DOWN, at index 14, is therefore ugpost_param[10].
    static const char *const limits[15] = {"SPEED_LIMIT", "FEED_MAX",  "ACCEL",      "ACCEL_CENTER",
                                           "MAXFX",       "MAXFY",     "MAXFZ",      "MAXFPX",
                                           "MAXFPY",      "MAXFPZ",    "MAXAX",      "MAXAY",
                                           "MAXAZ",       "FEED_Z_UP", "FEED_Z_DOWN"};
    for (int i = 0; i < 15; i++) {
        if (id == limits[i])
            return i < 4 ? option_values.valtor_param[i] : option_values.ugpost_param[i - 4];
    }
    if (id == "MIN_ARC_RADIUS")
        return option_values.min_arc_radius;
    // Any other name ends here as well. That is enough for range_cases, where MIN_ARC_LENGTH is
    // the only name left, but a new real item needs its own branch above.
    return option_values.min_arc_length;
}

/* One typed value of a real item and what the accept check must make of
 * it. */
struct range_case {
    const char *id;
    int method; /* the method that shows the item */
    // Kept as text, because the same spelling goes into the script and is looked for in the
    // transcript's note.
    std::string typed;
    bool accepted;
    double result;     /* accepted value, or the replacement shown */
    std::string range; /* "LOWER to UPPER", as the transcript's note gives it */
};

/* Every real item with its range and replacement as the item table of the
 * dialog states them, and a value below the lower bound. */
std::vector<range_case> range_cases()
{
    // Both bounds belong to the range. SPEED_LIMIT takes 1 and 2400, while 2400.01 and 0.99 are
    // refused and replaced by 50. The replacement is a value of its own and need not be the
    // default that a first run shows, which for SPEED_LIMIT is 100.
    struct {
        const char *id;
        int method;
        const char *lower;
        const char *upper;
        const char *past_upper;
        const char *below_lower;
        double replacement;
    } items[] = {
        {"SPEED_LIMIT", 1, "1", "2400", "2400.01", "0.99", 50},
        {"FEED_MAX", 1, "1", "2400", "2401", "0.5", 1200},
        {"ACCEL", 1, "1", "1200", "1200.5", "0", 100},
        {"ACCEL_CENTER", 1, "1", "1200", "1201", "0", 5},
        {"MAXFX", 3, "1", "2400.1", "2400.2", "0.9", 1200},
        {"MAXFY", 3, "1", "2400.1", "2400.2", "0.9", 1200},
        {"MAXFZ", 3, "1", "2400.1", "2400.2", "0", 1200},
        {"MAXFPX", 3, "1", "1000.1", "1000.2", "0", 240},
        {"MAXFPY", 3, "1", "1000.1", "1000.2", "0", 240},
        {"MAXFPZ", 3, "1", "1000.1", "1000.2", "0.99", 240},
        {"MAXAX", 3, "1", "5000", "5000.5", "0", 100},
        {"MAXAY", 3, "1", "5000", "5000.01", "0.5", 100},
        {"MAXAZ", 3, "1", "5000", "5001", "-1", 100},
        {"FEED_Z_UP", 3, "1", "2400", "2400.5", "0", 100},
        {"FEED_Z_DOWN", 3, "1", "1200", "1201", "0", 30},
        {"MIN_ARC_RADIUS", 0, "0.01", "9999.98", "9999.99", "0.0099", 0.25},
        {"MIN_ARC_LENGTH", 0, "0.01", "999.98", "999.99", "0.005", 0.16},
    };
    std::vector<range_case> cases;
    for (const auto &i : items) {
        // Each row gives four cases: the two bounds, accepted with their own value, and the two
        // values just outside, refused with the replacement. The bounds are written as text so
        // that the range reads as it does in the note.
        std::string range = std::string(i.lower) + " to " + i.upper;
        cases.push_back({i.id, i.method, i.lower, true, std::strtod(i.lower, nullptr), range});
        cases.push_back({i.id, i.method, i.upper, true, std::strtod(i.upper, nullptr), range});
        cases.push_back({i.id, i.method, i.past_upper, false, i.replacement, range});
        cases.push_back({i.id, i.method, i.below_lower, false, i.replacement, range});
    }
    /* A few more values inside, near the ends of the odd upper bounds. */
    cases.push_back({"MAXFPZ", 3, "1000", true, 1000, "1 to 1000.1"});
    cases.push_back({"MAXFX", 3, "2400", true, 2400, "1 to 2400.1"});
    return cases;
}

TEST_F(DialogCallbacksTest, EveryRangeBoundary)
{
    for (const range_case &c : range_cases()) {
        // Set up anew for each case. An accepted case saves its settings, and the refused case
        // after it expects no settings at all and exactly one message in the transcript.
        SetUp();
        // The method is chosen first so that the item is on show when its value is typed. An
        // accepted OK closes the dialog, and the probe after it is never reached; a refused OK
        // leaves it open, so the probe records the replacement, and the script then runs out with
        // response 3.
        std::string actions = "select OPTION_DRIVE " + std::to_string(c.method) + "\nset " + c.id +
                              " " + c.typed + "\nok\nset PROBE 0\n";
        int response = run_option_dialog(actions);
        std::string label = std::string(c.id) + " = " + c.typed;
        if (c.accepted) {
            EXPECT_EQ(response, 2) << label;
            EXPECT_DOUBLE_EQ(option_field(c.id), c.result) << label;
            EXPECT_EQ(range_messages(), 0) << label;
            EXPECT_TRUE(fs::exists(settings_dir() / "PARAM")) << label;
        } else {
            EXPECT_EQ(response, 3) << label;
            EXPECT_DOUBLE_EQ(item(0, c.id).real_value, c.result) << label;
            std::string message = std::string("[uc1601 1] Ошибка ввода начального параметра - ") +
                                  c.id + " \n - исправлено...";
            EXPECT_NE(transcript().find(message), std::string::npos) << label;
            EXPECT_EQ(range_messages(), 1) << label;
            EXPECT_FALSE(fs::exists(settings_dir())) << label << ": saved although refused";
            /* The host's transcript notes the value put in and the range. */
            char replacement[32];
            // The same %g form as in the note, so that 0.25 reads "0.25" and 1200 reads "1200"
            // without decimals.
            snprintf(replacement, sizeof replacement, "%g", c.result);
            std::string note = "[dialog] " + std::string(c.id) + ": " + c.typed + " replaced by " +
                               replacement + " (range " + c.range + ")\n";
            EXPECT_NE(transcript().find(note), std::string::npos) << label << ": no note " << note;
        }
        // The host's note belongs to a replacement only, so an accepted value must leave none.
        if (c.accepted) {
            EXPECT_EQ(transcript().find("replaced by"), std::string::npos) << label;
        }
    }
}

TEST_F(DialogCallbacksTest, TemplateStatesTheRangesThePlugInChecks)
{
    /* The ranges kesvan.dlg gives for the host's notes are those kesvan
     * checks; a range changed on one side only fails here. */
    run_option_dialog("show\n");
    std::string text = transcript();
    // Both tables of real items go into one list, so an item added to either is compared without a
    // change here.
    std::vector<real_check> checks;
    for (const limit_item &item : limit_items)
        checks.push_back(item.check);
    for (const arc_real_item &item : arc_real_items)
        checks.push_back(item.check);
    for (const real_check &check : checks) {
        // The word after the name keeps ACCEL from being found in the line of ACCEL_CENTER.
        size_t line = text.find(std::string("[dialog] ") + check.id + " real ");
        ASSERT_NE(line, std::string::npos) << check.id;
        // Cut to the one line, so that a range stated for another item cannot satisfy the search.
        std::string shown = text.substr(line, text.find('\n', line) - line);
        char range[64];
        // The blanks at both ends make the numbers match whole: a maximum of 240 is not found in
        // 2400.
        snprintf(range, sizeof range, " min=%g max=%g ", check.lower, check.upper);
        EXPECT_NE(shown.find(range), std::string::npos) << shown;
    }
}

TEST_F(DialogCallbacksTest, StoredNanIsRefusedLikeAnyValueOutOfRange)
{
    // Comparisons of less and greater with a NaN are false, so a check that only asked whether a
    // value is below the lower or above the upper bound would let it pass. The rows put one into
    // each of the four stored values that hold real numbers, once with a minus sign.
    struct {
        const char *value;
        const char *text;
        const char *refused;
        double replacement;
    } cases[] = {
        {"VALTOR", "nan 1200.00 50.00", "SPEED_LIMIT", 50},
        {"CAVITY", "350.00 nan", "FEED_Z_DOWN", 30},
        {"UG_POST", "1200.00 -nan 1200.00 300.00 300.00 300.00 100.00 100.00 100.00", "MAXFY",
         1200},
        {"PARAM", "0 0 0 1 1 0 nan 0.03 30 1 0", "MIN_ARC_RADIUS", 0.25},
    };
    for (const auto &c : cases) {
        SetUp();
        // A complete set is stored first and one value is then overwritten, so that the load
        // succeeds and the NaN reaches the dialog. With an incomplete set the defaults would be
        // shown and nothing would be refused.
        store_with_param("0 0 0 1 1 0 0.10 0.03 30 1 0");
        store("ID", "1 5");
        store(c.value, c.text);
        // Response 3 shows that OK did not close the dialog. The replacement is in the item by
        // then, but a further OK would be needed to save it.
        EXPECT_EQ(run_option_dialog("ok\nset PROBE 0\n"), 3) << c.text;
        EXPECT_DOUBLE_EQ(item(0, c.refused).real_value, c.replacement) << c.text;
        EXPECT_NE(transcript().find(std::string("параметра - ") + c.refused + " \n"),
                  std::string::npos)
            << c.text;
        EXPECT_EQ(stored(c.value), c.text) << c.text << ": saved although refused";
    }
}

TEST_F(DialogCallbacksTest, TwoItemsOutOfRangeAreReportedOneOkPressAtATime)
{
    // The first OK replaces SPEED_LIMIT 3000 by 50 and stops there, so probe 0 still shows 2000 in
    // FEED_Z_DOWN. The second OK replaces that by 30, which probe 1 shows, and the third finds
    // nothing wrong and closes. FEED_Z_DOWN is checked although method 1, chosen last, hides its
    // group.
    int response =
        run_option_dialog("select OPTION_DRIVE 3\nset FEED_Z_DOWN 2000\nselect OPTION_DRIVE 1\n"
                          "set SPEED_LIMIT 3000\nok\nset PROBE 0\nok\nset PROBE 1\nok\n");
    EXPECT_EQ(response, 2);
    std::string text = transcript();
    size_t first = text.find("параметра - SPEED_LIMIT");
    size_t second = text.find("параметра - FEED_Z_DOWN");
    ASSERT_NE(first, std::string::npos);
    ASSERT_NE(second, std::string::npos);
    // The transcript holds the script's actions too, so the probes serve as marks between the
    // presses of OK: the first message must come before probe 0, the second between the two
    // probes.
    EXPECT_LT(first, text.find("set PROBE 0"));
    EXPECT_GT(second, text.find("set PROBE 0"));
    EXPECT_LT(second, text.find("set PROBE 1"));
    EXPECT_EQ(range_messages(), 2);
    EXPECT_DOUBLE_EQ(item(0, "SPEED_LIMIT").real_value, 50);
    EXPECT_DOUBLE_EQ(item(0, "FEED_Z_DOWN").real_value, 2000);
    EXPECT_DOUBLE_EQ(item(1, "FEED_Z_DOWN").real_value, 30);
    EXPECT_DOUBLE_EQ(option_values.valtor_param[0], 50);
    EXPECT_DOUBLE_EQ(option_values.ugpost_param[10], 30);
    EXPECT_EQ(stored("CAVITY"), "350.00 30.00");
}

TEST_F(DialogCallbacksTest, AcceptedDefaultsAreReadAndStoredExactly)
{
    // A value the dialog never gives, so that the 0 expected below must have been read from the
    // toggle when OK was pressed.
    option_values.machine_tool_spindle[0] = 9;
    EXPECT_EQ(run_option_dialog("ok\n"), 2);
    const option_values_record &v = option_values;
    EXPECT_EQ(v.method_index, 0);
    EXPECT_EQ(v.machine_index, 5);
    EXPECT_DOUBLE_EQ(v.valtor_param[3], 5); /* the template's ACCEL_CENTER */
    EXPECT_EQ(v.trans_output_mode, 0);
    EXPECT_DOUBLE_EQ(v.machine_tool_spindle[0], 0);
    EXPECT_DOUBLE_EQ(v.machine_tool_spindle[2], 1);
    EXPECT_DOUBLE_EQ(v.machine_tool_spindle[3], 1);
    // The code and not the entry is kept: entry 3 of OPTION_END stands for 30, and PARAM stores 30
    // as its ninth number.
    EXPECT_EQ(v.end_of_program_code, 30);
    EXPECT_EQ(v.rewind_stop_index, 1);
    EXPECT_EQ(stored("ID"), "0 5");
    EXPECT_EQ(stored("VALTOR"), "100.00 1200.00 50.00");
    EXPECT_EQ(stored("UG_POST"),
              "1200.00 1200.00 1200.00 300.00 300.00 300.00 100.00 100.00 100.00");
    EXPECT_EQ(stored("CAVITY"), "350.00 350.00");
    // Real numbers are stored with two decimals and choices as whole numbers. Typed values with
    // more decimals would not come back exactly from this form.
    EXPECT_EQ(stored("PARAM"), "0 0 0 1 1 0 0.10 0.03 30 1 0");
}

TEST(StoredSettingsOf, EveryOptionValueReachesItsStoredNumber)
{
    /* Every member distinct, so that a number copied from the wrong member
     * or left out (zero) is seen; ACCEL_CENTER (valtor_param[3]) is never
     * stored. */
    option_values_record v = {};
    v.method_index = 3;
    v.machine_index = -1; /* an entry of 255, its low 8 bits */
    for (int i = 0; i < valtor_param_count; i++)
        v.valtor_param[i] = 101 + i;
    for (int i = 0; i < ugpost_param_count; i++)
        v.ugpost_param[i] = 201 + i;
    v.trans_output_mode = 2;
    // The fractions show that the copy cuts towards zero and does not round: 1.9 gives 1, -0.5
    // gives 0 and 2.25 gives 2.
    const double spindle[spindle_param_count] = {1.9, -0.5, 7, 2.25};
    for (int i = 0; i < spindle_param_count; i++)
        v.machine_tool_spindle[i] = spindle[i];
    v.arc_mode_index = 2;
    v.min_arc_radius = 0.37;
    v.min_arc_length = 0.41;
    v.end_of_program_code = 30;
    v.rewind_stop_index = 4;
    v.valtor_seqno = 1;

    // The limits are valtor_param[0] to [2] followed by the eleven of ugpost_param, so 103 is
    // followed by 201 and the 104 of ACCEL_CENTER is missing on purpose.
    stored_settings expected = {
        3,
        -1,
        {101, 102, 103, 201, 202, 203, 204, 205, 206, 207, 208, 209, 210, 211},
        2,
        {1, 0, 7, 2},
        2,
        0.37,
        0.41,
        30,
        4,
        1};
    stored_settings copied = stored_settings_of(v);
    // Each entry points at a number inside the settings it was made from, at a whole one or at a
    // real one and null for the other kind. Both structures must therefore outlive the comparison.
    stored_number want[stored_number_count], got[stored_number_count];
    stored_numbers_of(&expected, want);
    stored_numbers_of(&copied, got);
    for (int i = 0; i < stored_number_count; i++) {
        // Which pointer is set in the expected entry decides how the pair is compared. The reals
        // are compared exactly, since they are copied and not calculated.
        if (want[i].whole != nullptr)
            EXPECT_EQ(*got[i].whole, *want[i].whole) << "stored number " << i;
        else
            EXPECT_EQ(*got[i].real, *want[i].real) << "stored number " << i;
    }
}

TEST_F(DialogCallbacksTest, SymmetryToggleAndRadioCodeTheOutputMode)
{
    // The mode is 0 with the toggle off and the radio entry plus one with it on: entry 2 gives 3,
    // and the untouched entry 0 gives 1. In the first row the entry chosen earlier no longer
    // counts once the toggle is off.
    struct {
        const char *actions;
        int mode;
    } cases[] = {
        {"toggle TOGGLE_SYM 1\nselect RADIO_SYM 2\ntoggle TOGGLE_SYM 0\nok\n", 0},
        {"toggle TOGGLE_SYM 1\nselect RADIO_SYM 2\nok\n", 3},
        {"toggle TOGGLE_SYM 1\nok\n", 1},
    };
    for (const auto &c : cases) {
        SetUp();
        EXPECT_EQ(run_option_dialog(c.actions), 2);
        EXPECT_EQ(option_values.trans_output_mode, c.mode) << c.actions;
        // The mode is the first number of PARAM; the blank after it is compared too, so that a
        // longer number beginning with the same digit fails.
        EXPECT_EQ(stored("PARAM").substr(0, 2), std::to_string(c.mode) + " ") << c.actions;
    }
}

TEST_F(DialogCallbacksTest, RadioFollowsTheSymmetryToggle)
{
    // Both directions in one run, with a probe after each change, since the radio box begins
    // insensitive.
    run_option_dialog("toggle TOGGLE_SYM 1\nset PROBE 0\ntoggle TOGGLE_SYM 0\nset PROBE 1\n");
    EXPECT_EQ(item(0, "RADIO_SYM").sensitive, 1);
    EXPECT_EQ(item(1, "RADIO_SYM").sensitive, 0);
}

TEST_F(DialogCallbacksTest, StoredModeThreeIsPutIntoTheToggleAndSelectsEntryTwo)
{
    store_with_param("3 0 0 1 1 0 0.10 0.03 30 1 0");
    run_option_dialog("set PROBE 0\n");
    // The toggle receives the stored mode itself, 3 and not 1, while the radio box gets the mode
    // less one.
    EXPECT_EQ(item(0, "TOGGLE_SYM").integer_value, 3);
    EXPECT_EQ(item(0, "RADIO_SYM").integer_value, 2);
    EXPECT_EQ(item(0, "RADIO_SYM").sensitive, 1);
}

TEST_F(DialogCallbacksTest, SpindleChoiceFollowsTheSpindleToggle)
{
    // The toggle begins on, so it is switched off first; the second probe shows that the choice
    // becomes usable again.
    run_option_dialog(
        "toggle TOGGLE_SPINDLE 0\nset PROBE 0\ntoggle TOGGLE_SPINDLE 1\nset PROBE 1\n");
    EXPECT_EQ(item(0, "OPTION_SPINDLE").sensitive, 0);
    EXPECT_EQ(item(1, "OPTION_SPINDLE").sensitive, 1);
}

TEST_F(DialogCallbacksTest, EndOfProgramEntriesAndCodes)
{
    // The entries are not the codes throughout: the first three agree, but entry 3 stands for code
    // 30. The second run below checks the way back, from the stored code to the entry.
    struct {
        int entry;
        int code;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 30}};
    for (const auto &c : cases) {
        SetUp();
        // Another entry is picked first, so that the wanted one is reached by a real change even
        // when the dialog already shows it, as it does entry 3 by default. Entry 0 is reached from
        // 1, the others from 0.
        std::string pick = "select OPTION_END " + std::to_string(c.entry == 0 ? 1 : 0) +
                           "\nselect OPTION_END " + std::to_string(c.entry) + "\nok\n";
        ASSERT_EQ(run_option_dialog(pick), 2);
        EXPECT_EQ(option_values.end_of_program_code, c.code);
        std::istringstream param(stored("PARAM"));
        std::string number;
        // Reads nine numbers into the same string, which is left holding the ninth.
        for (int i = 0; i < 9; i++)
            param >> number;
        EXPECT_EQ(number, std::to_string(c.code)) << "ninth number of PARAM";
        probe_snapshots().clear();
        // No set-up comes between the two runs, so this one is filled from what the first one
        // saved.
        run_option_dialog("set PROBE 0\n");
        EXPECT_EQ(item(0, "OPTION_END").integer_value, c.entry);
    }
}

TEST_F(DialogCallbacksTest, ArcItemsSensitivity)
{
    // Filling and choosing follow different rules for entry 2: read from the store it leaves the
    // arc items usable, picked by the user it switches them off. Entries 0 and 1 give the same
    // result either way.
    struct {
        int stored_entry;
        const char *actions;
        int entry;
        int sensitive;
    } cases[] = {
        {2, "", 2, 1}, /* filling makes only LINEAR insensitive */
        {1, "", 1, 0},
        {0, "", 0, 1},
        {2, "select OPTION_CIRCLE 2\n", 2, 0}, /* the user's choice: only QUADRANT keeps them */
        {0, "select OPTION_CIRCLE 1\n", 1, 0},
        {1, "select OPTION_CIRCLE 0\n", 0, 1},
    };
    for (const auto &c : cases) {
        SetUp();
        // The arc mode is the sixth number of PARAM.
        store_with_param("0 0 0 1 1 " + std::to_string(c.stored_entry) + " 0.10 0.03 30 1 0");
        run_option_dialog(std::string(c.actions) + "set PROBE 0\n");
        EXPECT_EQ(item(0, "OPTION_CIRCLE").integer_value, c.entry);
        EXPECT_EQ(item(0, "MIN_ARC_RADIUS").sensitive, c.sensitive) << c.stored_entry << c.actions;
        EXPECT_EQ(item(0, "MIN_ARC_LENGTH").sensitive, c.sensitive) << c.stored_entry << c.actions;
    }
}

TEST_F(DialogCallbacksTest, StoredChoiceFillsTheDialog)
{
    // The limits all differ, so one that lands in its neighbour's item is seen.
    store("ID", "3 8");
    store("VALTOR", "10.00 20.00 30.00");
    store("UG_POST", "1.00 2.00 3.00 4.00 5.00 6.00 7.00 8.00 9.00");
    store("CAVITY", "11.00 12.00");
    store("PARAM", "0 1 1 0 0 2 0.50 0.60 2 2 1");
    run_option_dialog("set PROBE 0\n");
    const char *reals[] = {"SPEED_LIMIT", "FEED_MAX", "ACCEL",  "MAXFX", "MAXFY", "MAXFZ",
                           "MAXFPX",      "MAXFPY",   "MAXFPZ", "MAXAX", "MAXAY", "MAXAZ"};
    double expected[] = {10, 20, 30, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    for (int i = 0; i < 12; i++)
        EXPECT_DOUBLE_EQ(item(0, reals[i]).real_value, expected[i]) << reals[i];
    EXPECT_DOUBLE_EQ(item(0, "FEED_Z_UP").real_value, 11);
    EXPECT_DOUBLE_EQ(item(0, "FEED_Z_DOWN").real_value, 12);
    EXPECT_EQ(item(0, "OPTION_DRIVE").integer_value, 3);
    EXPECT_EQ(item(0, "MACHINE").integer_value, 8);
    EXPECT_EQ(item(0, "TOGGLE_TOOL").integer_value, 1);
    EXPECT_EQ(item(0, "TOGGLE_TOOL_CHANGE").integer_value, 1);
    EXPECT_EQ(item(0, "TOGGLE_SPINDLE").integer_value, 0);
    EXPECT_EQ(item(0, "OPTION_SPINDLE").integer_value, 0);
    // The stored spindle toggle is off, so filling must switch its choice off without any action
    // by the user.
    EXPECT_EQ(item(0, "OPTION_SPINDLE").sensitive, 0);
    EXPECT_EQ(item(0, "OPTION_CIRCLE").integer_value, 2);
    EXPECT_DOUBLE_EQ(item(0, "MIN_ARC_RADIUS").real_value, 0.5);
    EXPECT_DOUBLE_EQ(item(0, "MIN_ARC_LENGTH").real_value, 0.6);
    EXPECT_EQ(item(0, "OPTION_END").integer_value, 2);
    EXPECT_EQ(item(0, "OPTION_END_SYMBOL").integer_value, 2);
    EXPECT_EQ(item(0, "RADIO_FORMAT_H33").integer_value, 1);
    // The layout follows the stored method 3 as well, not just the values.
    EXPECT_EQ(item(0, "VALTOR").visible, 0);
    EXPECT_EQ(item(0, "UGPOST").visible, 1);
    EXPECT_DOUBLE_EQ(item(0, "ACCEL_CENTER").real_value, 5); /* never from the store */
}

TEST_F(DialogCallbacksTest, UnreadableStoreShowsDefaultsAndIsRemoved)
{
    store_with_param("0 0 0 1 1 0 0.10 0.03 30 1 0");
    store("VALTOR", "abc");
    // ID can be read and names method 2 and machine 1, yet 0 and 5 are expected below: one
    // unreadable value discards the whole set, and no stored number is mixed with the defaults.
    store("ID", "2 1");
    run_option_dialog("set PROBE 0\n");
    EXPECT_EQ(item(0, "OPTION_DRIVE").integer_value, 0);
    EXPECT_EQ(item(0, "MACHINE").integer_value, 5);
    EXPECT_DOUBLE_EQ(item(0, "SPEED_LIMIT").real_value, 100);
    EXPECT_FALSE(fs::exists(settings_dir()));
}

TEST_F(DialogCallbacksTest, OnlyATextThatCanNeverBeReadRemovesTheKey)
{
    struct {
        const char *label;
        // An incomplete set shows the defaults but stays, while a text that cannot become a valid
        // value removes the key. The last row begins with a number and is refused for its length
        // of 301 characters.
        std::vector<std::pair<const char *, std::string>> values; /* what is stored */
        bool removed;
    } cases[] = {
        /* A save in progress has written the first values only: another
         * run's store, to be left alone. */
        {"first two values only", {{"ID", "1 2"}, {"VALTOR", "50.00 900.00 5.00"}}, false},
        {"key without values", {}, false},
        {"no number", {{"VALTOR", "abc"}}, true},
        {"empty text", {{"CAVITY", ""}}, true},
        {"longer than a read takes", {{"UG_POST", "1" + std::string(300, ' ')}}, true},
    };
    for (const auto &c : cases) {
        SetUp();
        // Made by hand so that the case without values still has a key to leave alone.
        fs::create_directories(settings_dir());
        // The rows that expect a removal start from a complete set with one value spoiled, so that
        // the text is the cause and not a missing value.
        if (c.removed)
            store_with_param("0 0 0 1 1 0 0.10 0.03 30 1 0");
        for (const auto &value : c.values)
            store(value.first, value.second);
        run_option_dialog("set PROBE 0\n");
        EXPECT_EQ(item(0, "MACHINE").integer_value, 5) << c.label << ": defaults not shown";
        EXPECT_EQ(fs::exists(settings_dir()), !c.removed) << c.label;
        if (c.removed)
            continue;
        // What was left alone must also be unchanged, value by value.
        for (const auto &value : c.values)
            EXPECT_EQ(stored(value.first), value.second) << c.label;
    }
}

TEST_F(DialogCallbacksTest, CancelReadsAndSavesNothing)
{
    // A mark that neither the defaults nor the script contain. SPEED_LIMIT is set to 200, which is
    // within its range, so only the cancel can keep it from replacing the mark.
    option_values.valtor_param[0] = 777;
    EXPECT_EQ(run_option_dialog("select OPTION_DRIVE 1\nset SPEED_LIMIT 200\ncancel\n"), 3);
    EXPECT_DOUBLE_EQ(option_values.valtor_param[0], 777);
    EXPECT_FALSE(fs::exists(settings_dir()));
}

TEST_F(DialogCallbacksTest, FailedInitializeLeavesEverythingAsItIs)
{
    sim_fail_initialize(SIM_ERR_INIT_REFUSED);
    // The probe after cancel is the test for the closing: had OK or cancel ended the dialog, the
    // script would not have got that far and there would be no snapshot 1.
    int response = run_option_dialog("set PROBE 0\nok\ncancel\nset PROBE 1\n");
    // Lifted before the checks, so that the refusal does not outlast the run it was meant for.
    sim_fail_initialize(0);
    EXPECT_EQ(response, 3);
    /* No filling, no layout: the template's own state. */
    EXPECT_EQ(item(0, "SPEED_LIMIT").visible, 1);
    // With the default method 0 laid out, SPEED_LIMIT would be hidden; that it is visible shows
    // that no layout took place.
    EXPECT_EQ(item(0, "UGPOST").visible, 0);
    /* Neither OK nor cancel closed the dialog. */
    EXPECT_EQ(probe_snapshots().count(1), 1u);
    EXPECT_FALSE(fs::exists(settings_dir()));
}

} // namespace
