/* The plug-in's entry and its exchange with the post's MOM variables. */
#include "test_options_support.h"

#include <cstring>

#include "sim_status.h"
#include "uf_core.h"

// Runs the plug-in through ufusr() with scripted dialog actions and checks what it leaves in the
// post's MOM variables, the log and the stored settings. A test sets variables in the simulated
// session, call() runs the dialog once, and text(), array() and logged() read the outcome. The
// session and `option_values` are global, so a loop over cases calls SetUp() again before each,
// and variables must be set after that and before call(). The cases cover accepted, cancelled and
// refused dialogs, and starts that fail before a dialog is shown.
extern "C" void ufusr(char *param, int *retcode, int param_len);
// C linkage carries no parameter types, so a declaration here that drifts from the definition
// would still link.
extern "C" int ufusr_ask_unload(void);

using namespace options_test;

namespace {

class RunDialogTest : public OptionsTest {
protected:
    // Also called inside the loops to begin a case afresh. The process's own variable is cleared
    // so that a value from the shell plays no part beside the simulated one.
    void SetUp() override
    {
        OptionsTest::SetUp();
        unsetenv("UGII_CAM_POST_DIR");
        sim_set_env("UGII_CAM_POST_DIR", (source_path("examples") + "/").c_str());
    }

    /* One post call of the plug-in with `actions` driving the dialog. */
    void call(const std::string &actions)
    {
        use_actions(actions);
        char *param = sim_mom_param();
        // Starts at a value other than 0, so the check after the call shows that the plug-in set
        // it.
        int retcode = -1;
        ufusr(param, &retcode, param ? (int)strlen(param) : 0);
        EXPECT_EQ(retcode, 0);
        /* Each call starts from a fresh load. */
        option_values = option_values_record();
    }

    /* A cancelled call from a fresh state with the MOM text `name` set to
     * `given` (left unset when NULL); returns "name=given" for messages. */
    std::string cancel_with_text(const char *name, const char *given)
    {
        // Comes before the variable is set, since what an earlier case left must not reach this
        // one. NULL and "" are different cases: no variable, and a variable with an empty text.
        SetUp();
        if (given != nullptr)
            sim_mom_set_text(name, given);
        call("cancel\n");
        return std::string(name) + "=" + (given ? given : "<none>");
    }

    // Asked for anew at each use, so no id is kept across a SetUp().
    static UF_MOM_id_t mom()
    {
        UF_MOM_id_t id = nullptr;
        EXPECT_EQ(UF_MOM_ask_mom(sim_mom_param(), &id), 0);
        return id;
    }

    /* The variable's text, or "<none>" when it does not exist. */
    static std::string text(const char *name)
    {
        // The status is not looked at: a variable that does not exist shows by the pointer staying
        // null. The text is copied before UF_free() releases it.
        char *value = nullptr;
        UF_MOM_ask_string(mom(), name, &value);
        if (value == nullptr)
            return "<none>";
        std::string copy = value;
        UF_free(value);
        return copy;
    }

    static double number(const char *name) { return std::strtod(text(name).c_str(), nullptr); }

    static std::vector<double> array(const char *name, int count)
    {
        // Filled with -1 so that an element the call did not write does not pass for a 0.
        std::vector<double> values(count, -1);
        EXPECT_EQ(UF_MOM_ask_double_array(mom(), name, count, values.data()), 0) << name;
        return values;
    }

    /* The three arrays as a post sets them, each with values of its own. */
    const std::vector<double> post_valtor{11, 22, 33, 44};
    const std::vector<double> post_ugpost{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    const std::vector<double> post_spindle{1, 0, 1, 0};
    // The counts are written out and must follow the lengths of the vectors above; a larger one
    // would read past their end.
    void set_post_arrays() const
    {
        sim_mom_set_array("valtor_param", 4, post_valtor.data());
        sim_mom_set_array("ugpost_param", 11, post_ugpost.data());
        sim_mom_set_array("case_machine_tool_spindle", 4, post_spindle.data());
    }

    bool logged(const std::string &line) const
    {
        // The line is matched up to its newline, so a longer number or a missing trailing space
        // fails. A message that begins or ends with a newline of its own needs it in `line` too.
        return transcript().find("[syslog] " + line + "\n") != std::string::npos;
    }
};

TEST_F(RunDialogTest, TextVariablesAreLookedUpExactlyAndWrittenBackNormalised)
{
    // The number in brackets is the index the text was found at. A text with no match takes the
    // variable's default: "valtor" gives NONE (0), "fp7" gives FP17CMN (5), "ARC" gives QUADRANT
    // (0). The index's own text goes back to the post, except that index 10, H33, goes out as
    // FP17CMN.
    struct {
        const char *name;
        const char *given; /* nullptr: the variable does not exist */
        const char *read_log;
        const char *written;
    } cases[] = {
        {"case_method", "VALTOR", "\n mom_case_method=VALTOR (1)", "VALTOR"},
        {"case_method", "UGPOST", "\n mom_case_method=UGPOST (3)", "UGPOST"},
        {"case_method", "valtor", "\n mom_case_method=NONE (0)", "NONE"},
        {"case_method", "", "\n mom_case_method=NONE (0)", "NONE"},
        {"case_method", nullptr, "\n mom_case_method=NONE (0)", "<none>"},
        {"case_machine", "H33", "\n mom_case_machine=H33 (10)", "FP17CMN"},
        {"case_machine", "KFP250A", "\n mom_case_machine=KFP250A (9)", "KFP250A"},
        {"case_machine", "FP7", "\n mom_case_machine=FP7 (0)", "FP7"},
        {"case_machine", "fp7", "\n mom_case_machine=FP17CMN (5)", "FP17CMN"},
        {"kin_arc_output_mode", "FULL_CIRCLE", "\n mom_kin_arc_output_mode=FULL_CIRCLE (2) ",
         "FULL_CIRCLE"},
        {"kin_arc_output_mode", "ARC", "\n mom_kin_arc_output_mode=QUADRANT (0) ", "QUADRANT"},
        {"sys_rewind_stop_code", "", "\n mom_sys_rewind_stop_code= (0)", ""},
        {"sys_rewind_stop_code", "#", "\n mom_sys_rewind_stop_code=$ (1)", "$"},
        {"sys_rewind_stop_code", "%", "\n mom_sys_rewind_stop_code=% (2)", "%"},
        {"sys_rewind_stop_code", nullptr, "\n mom_sys_rewind_stop_code=$ (1)", "<none>"},
    };
    for (const auto &c : cases) {
        std::string label = cancel_with_text(c.name, c.given);
        EXPECT_TRUE(logged(c.read_log)) << label << "\n" << transcript();
        EXPECT_EQ(text(c.name), c.written) << label;
        // The button is written even where the variable itself did not exist and was left so.
        EXPECT_EQ(text("case_button"), "UF_UI_CANCEL") << label;
    }
}

TEST_F(RunDialogTest, NumbersAreReadWithTheirDefaults)
{
    /* A number the post had not set is read as its default and, the
     * dialog cancelled, not created. */
    struct {
        // A text that is no number is not the same as no variable: "abc" reads as 0.00, while a
        // missing radius reads as 0.16. A whole number too large for 32 bits stops at 2147483647.
        const char *name;
        const char *given;
        const char *read_log;
        const char *written; /* the text after the call */
        // nullptr means that the line is not checked, not that it must be absent. For valtor_seqno
        // the space before the newline tells the written line from the read one.
        const char *write_log;
    } cases[] = {
        {"kin_min_arc_radius", nullptr, "\n mom_kin_min_arc_radius=0.16", "<none>", nullptr},
        {"kin_min_arc_radius", "abc", "\n mom_kin_min_arc_radius=0.00", "0.0", nullptr},
        {"kin_min_arc_radius", "0.5", "\n mom_kin_min_arc_radius=0.50", "0.5",
         "\n mom_kin_min_arc_radius=0.50"},
        {"kin_min_arc_length", nullptr, "\n mom_kin_min_arc_length=0.10", "<none>", nullptr},
        {"sys_end_of_program_code", "30", "\n mom_sys_end_of_program_code=30", "30.0",
         "\n mom_sys_end_of_program_code=30"},
        {"sys_end_of_program_code", nullptr, "\n mom_sys_end_of_program_code=30", "<none>",
         nullptr},
        {"sys_end_of_program_code", "2", "\n mom_sys_end_of_program_code=2", "2.0", nullptr},
        {"sys_end_of_program_code", "99999999999", "\n mom_sys_end_of_program_code=2147483647",
         "2147483647.0", nullptr},
        {"valtor_seqno", "1", "\n mom_valtor_seqno=1\n", "1", "\n mom_valtor_seqno=1 \n"},
        {"valtor_seqno", nullptr, "\n mom_valtor_seqno=0\n", "<none>", nullptr},
        {"trans_output_mode", "2", nullptr, "2", "\n mom_trans_output_mode=2"},
        {"trans_output_mode", nullptr, nullptr, "<none>", nullptr},
    };
    for (const auto &c : cases) {
        std::string label = cancel_with_text(c.name, c.given);
        if (c.read_log != nullptr) {
            EXPECT_TRUE(logged(c.read_log)) << label;
        }
        EXPECT_EQ(text(c.name), c.written) << label;
        if (c.write_log != nullptr) {
            EXPECT_TRUE(logged(c.write_log)) << label;
        }
    }
}

TEST_F(RunDialogTest, ResponsesDecideTheCaseButton)
{
    // Actions that run out without a closing one count as Cancel. Back is the one ending here that
    // leaves the button unset.
    struct {
        const char *actions;
        const char *button;
    } cases[] = {
        {"ok\n", "UF_UI_OK"},
        {"cancel\n", "UF_UI_CANCEL"},
        {"", "UF_UI_CANCEL"},
        {"back\n", "<none>"},
    };
    for (const auto &c : cases) {
        SetUp();
        call(c.actions);
        bool accepted = std::string(c.actions) == "ok\n";
        EXPECT_EQ(text("case_button"), c.button) << c.actions;
        /* The post set no method: only OK writes one. */
        EXPECT_EQ(text("case_method"), accepted ? "NONE" : "<none>") << c.actions;
        // This heading is logged for Back too, so it shows that the writing step was reached, not
        // that a variable was written.
        EXPECT_TRUE(logged(" DLL variables ->write \n")) << c.actions;
    }
}

TEST_F(RunDialogTest, CancelWritesBackWhatWasRead)
{
    // Values unlike the dialog's own, such as 11 where its speed limit starts at 100, so defaults
    // written by mistake would show.
    set_post_arrays();
    sim_mom_set_text("case_method", "MORVEN");
    call("cancel\n");
    EXPECT_EQ(array("valtor_param", 4), post_valtor);
    EXPECT_EQ(array("ugpost_param", 11), post_ugpost);
    EXPECT_EQ(array("case_machine_tool_spindle", 4), post_spindle);
    EXPECT_EQ(text("case_method"), "MORVEN");
    EXPECT_EQ(text("trans_output_mode"), "<none>");
    EXPECT_TRUE(logged(" DLL variables -> read \n"));
}

/* Every MOM variable as the host's script dump has it: "set NAME VALUE"
 * lines, sorted. */
std::string mom_dump(const fs::path &path)
{
    EXPECT_EQ(sim_mom_write_script(path.c_str()), 0);
    return read_file(path);
}

/* Cancel, Back and actions that run out give the post back exactly what
 * it had, and create nothing it had not set: with every variable set the
 * store is unchanged but for "case_button", with none set it holds
 * "case_button" alone (nothing at all after Back). */
TEST_F(RunDialogTest, NotAcceptedGivesBackThePostsVariablesAndCreatesNoOther)
{
    struct {
        const char *actions;
        // The dumps are compared as whole texts, so an extra, lost or altered variable fails the
        // case even if no check names it.
        const char *button; /* the line "case_button" adds; "" none */
    } closings[] = {
        {"cancel\n", "set mom_case_button {UF_UI_CANCEL}\n"},
        {"", "set mom_case_button {UF_UI_CANCEL}\n"},
        {"back\n", ""},
    };
    for (const auto &c : closings) {
        for (bool post_sets_all : {true, false}) {
            SetUp();
            std::string label = std::string(c.actions) + (post_sets_all ? " all set" : " none set");
            if (post_sets_all) {
                set_post_arrays();
                sim_mom_set_text("case_method", "UGPOST");
                sim_mom_set_text("case_machine", "FP9");
                sim_mom_set_text("kin_arc_output_mode", "LINEAR");
                sim_mom_set_text("kin_min_arc_radius", "0.5");
                sim_mom_set_text("kin_min_arc_length", "0.25");
                // Given as "2.0" because numbers go back in that form: a plain "2" would return as
                // "2.0" and the dumps would differ. The other texts here are likewise already in
                // the form they are written in.
                sim_mom_set_text("sys_end_of_program_code", "2.0");
                sim_mom_set_text("sys_rewind_stop_code", "%");
                sim_mom_set_text("valtor_seqno", "1");
                sim_mom_set_text("trans_output_mode", "2");
            }
            // Taken after the variables are set and before the call, so it holds just what the
            // post had.
            std::string before = mom_dump(dir / "before.tcl");
            call(c.actions);
            std::string after = mom_dump(dir / "after.tcl");
            std::string expected = before;
            /* "case_button" sorts before every other variable set here. */
            expected.insert(0, c.button);
            EXPECT_EQ(after, expected) << label;
        }
    }
}

/* A post array that does not read whole is reported naming the variable
 * and the element that failed, and is not written back. */
TEST_F(RunDialogTest, FailedArrayReadsNameTheVariableAndTheElement)
{
    // Two elements where four are read, so the first one missing is number 2, counted from 0.
    double two[2] = {5, 6};
    sim_mom_set_array("valtor_param", 2, two);
    double four[4] = {1, 0, 1, 0};
    sim_mom_set_array("case_machine_tool_spindle", 4, four);
    // Replaces one element of the array just set, so it must come after it. Elements 0 and 1 still
    // read, and the report has to name number 2 with the other message.
    sim_mom_set_text("case_machine_tool_spindle(2)", "x");
    call("cancel\n");
    char missing[UF_FAIL_MESSAGE_SIZE] = "", not_number[UF_FAIL_MESSAGE_SIZE] = "";
    UF_get_fail_message(SIM_ERR_NO_ELEMENT, missing);
    UF_get_fail_message(SIM_ERR_NOT_A_NUMBER, not_number);
    std::string lines = transcript();
    for (const std::string &line : {std::string(missing) + ": mom_valtor_param(2)",
                                    std::string(missing) + ": mom_ugpost_param(0)",
                                    std::string(not_number) + ": mom_case_machine_tool_spindle(2)"})
        EXPECT_NE(lines.find("[status] " + line + "\n"), std::string::npos) << line << "\n"
                                                                            << lines;
    // The message must not also appear bare, with no variable after it.
    EXPECT_EQ(lines.find(std::string("[status] ") + missing + "\n"), std::string::npos) << lines;
    /* Cancelled: the post's partial arrays stay as they were. */
    EXPECT_EQ(array("valtor_param", 2), std::vector<double>(two, two + 2));
    // Writing the array back would have replaced this text by a number.
    EXPECT_EQ(text("case_machine_tool_spindle(2)"), "x");
    EXPECT_EQ(text("ugpost_param(0)"), "<none>");
}

TEST_F(RunDialogTest, AcceptedDialogSetsTheSymmetryWhateverThePostGave)
{
    // The dialog's symmetry items are left alone, so OK writes their 0 over the post's 3; a
    // cancelled dialog would have kept the post's value.
    sim_mom_set_text("trans_output_mode", "3");
    call("ok\n");
    EXPECT_EQ(text("case_button"), "UF_UI_OK");
    EXPECT_EQ(text("trans_output_mode"), "0");
}

TEST_F(RunDialogTest, AcceptedDialogWritesItsValuesAndTheNextRunShowsThem)
{
    sim_mom_set_text("case_machine", "FP7");
    // Drive 1 is VALTOR and machine 10 is H33. Only the speed limit is typed, so of 200, 1200, 50,
    // 5 the last three are the dialog's own.
    call("select OPTION_DRIVE 1\nselect MACHINE 10\nset SPEED_LIMIT 200\n"
         "toggle TOGGLE_SYM 1\nselect RADIO_SYM 1\nselect RADIO_FORMAT_H33 1\nok\n");
    EXPECT_EQ(text("case_button"), "UF_UI_OK");
    EXPECT_EQ(text("case_method"), "VALTOR");
    EXPECT_EQ(text("case_machine"), "FP17CMN"); /* "H33" goes out as FP17CMN */
    EXPECT_EQ(array("valtor_param", 4), (std::vector<double>{200, 1200, 50, 5}));
    EXPECT_EQ(text("trans_output_mode"), "2");
    EXPECT_EQ(text("valtor_seqno"), "1");
    EXPECT_DOUBLE_EQ(number("sys_end_of_program_code"), 30);
    EXPECT_EQ(array("case_machine_tool_spindle", 4), (std::vector<double>{1, 1, 1, 1}));
    // The store keeps index 10 although the post was given FP17CMN, so the next dialog can show
    // H33 again.
    EXPECT_EQ(stored("ID"), "1 10");

    // The second run gets its store by hand and no edits before OK, so the values checked after it
    // can only come from these texts or from defaults.
    SetUp();
    store("ID", "1 10");
    store("VALTOR", "200.00 1200.00 50.00");
    store("UG_POST", "1200.00 1200.00 1200.00 300.00 300.00 300.00 100.00 100.00 100.00");
    store("CAVITY", "350.00 350.00");
    // In order: symmetry 2, four spindle numbers 1, arc mode 0, radius, length, end code 30,
    // rewind stop 1, seqno 1.
    store("PARAM", "2 1 1 1 1 0 0.10 0.03 30 1 1");
    call("ok\n");
    // Index 1 of "1 10" comes back as VALTOR. The fourth limit below, 5, is not in the stored
    // text, which holds three.
    EXPECT_EQ(text("case_method"), "VALTOR");
    EXPECT_EQ(array("valtor_param", 4), (std::vector<double>{200, 1200, 50, 5}));
    EXPECT_EQ(text("trans_output_mode"), "2");
    EXPECT_EQ(text("valtor_seqno"), "1");
}

TEST_F(RunDialogTest, FifteenDistinctLimitsReachTheStoreAndThePostInOrder)
{
    /* Every limit typed with a value of its own (within its range), so that
     * two limits exchanged anywhere between the dialog, the option values,
     * the store and the post cannot go unseen. */
    call("select OPTION_DRIVE 1\n"
         "set SPEED_LIMIT 101.25\nset FEED_MAX 1202.5\nset ACCEL 53\nset ACCEL_CENTER 7.5\n"
         "select OPTION_DRIVE 3\n"
         "set MAXFX 1105\nset MAXFY 1206\nset MAXFZ 1307\n"
         "set MAXFPX 208\nset MAXFPY 309\nset MAXFPZ 410\n"
         "set MAXAX 111\nset MAXAY 212\nset MAXAZ 313\n"
         "set FEED_Z_UP 314\nset FEED_Z_DOWN 215\nok\n");
    EXPECT_EQ(text("case_button"), "UF_UI_OK");
    EXPECT_EQ(text("case_method"), "UGPOST");
    // Compared exactly: the fractions used, .25 and .5, have exact binary forms and also fit the
    // store's two decimals.
    EXPECT_EQ(array("valtor_param", 4), (std::vector<double>{101.25, 1202.5, 53, 7.5}));
    // The order is MAXF, MAXFP and MAXA, each as X, Y, Z, then FEED_Z_UP and FEED_Z_DOWN. The
    // store splits the same eleven into nine under UG_POST and two under CAVITY.
    EXPECT_EQ(array("ugpost_param", 11),
              (std::vector<double>{1105, 1206, 1307, 208, 309, 410, 111, 212, 313, 314, 215}));
    /* ACCEL_CENTER is not stored. */
    EXPECT_EQ(stored("ID"), "3 5");
    EXPECT_EQ(stored("VALTOR"), "101.25 1202.50 53.00");
    EXPECT_EQ(stored("UG_POST"),
              "1105.00 1206.00 1307.00 208.00 309.00 410.00 111.00 212.00 313.00");
    EXPECT_EQ(stored("CAVITY"), "314.00 215.00");
}

TEST_F(RunDialogTest, CancelAfterARefusedOkWritesBackThePostsOwnValues)
{
    double valtor[4] = {11, 22, 33, 44};
    double ugpost[11] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    // Each case is refused at a later item than the one before, so more of the dialog has been
    // read by the time it is cancelled.
    struct {
        const char *refused; /* the item typed out of range, after changes before it */
        const char *actions;
    } cases[] = {
        /* Refused at the first limit: the method and machine were read. */
        {"SPEED_LIMIT", "select OPTION_DRIVE 1\nselect MACHINE 2\nset SPEED_LIMIT 5000\n"},
        /* Refused at the last limit: every limit before it was read. */
        {"FEED_Z_DOWN", "select OPTION_DRIVE 3\nset FEED_Z_DOWN 5000\n"},
        /* Refused at the arc length: the switches and the arc mode were read too. */
        {"MIN_ARC_LENGTH", "toggle TOGGLE_SYM 1\ntoggle TOGGLE_TOOL 1\nselect OPTION_CIRCLE 0\n"
                           "set MIN_ARC_LENGTH 5000\n"},
    };
    for (const auto &c : cases) {
        SetUp();
        sim_mom_set_array("valtor_param", 4, valtor);
        sim_mom_set_array("ugpost_param", 11, ugpost);
        sim_mom_set_text("case_method", "MORVEN");
        sim_mom_set_text("case_machine", "FP7");
        sim_mom_set_text("kin_arc_output_mode", "LINEAR");
        // The refused OK leaves the dialog open, and the Cancel after it is what ends the call.
        call(std::string(c.actions) + "ok\ncancel\n");
        // Shows that the OK was refused at the item meant; without it the case could pass on the
        // Cancel alone.
        EXPECT_NE(transcript().find(std::string("параметра - ") + c.refused), std::string::npos)
            << c.refused << ": not refused";
        EXPECT_EQ(text("case_button"), "UF_UI_CANCEL") << c.refused;
        EXPECT_EQ(text("case_method"), "MORVEN") << c.refused;
        EXPECT_EQ(text("case_machine"), "FP7") << c.refused;
        EXPECT_EQ(array("valtor_param", 4), std::vector<double>(valtor, valtor + 4)) << c.refused;
        EXPECT_EQ(array("ugpost_param", 11), std::vector<double>(ugpost, ugpost + 11)) << c.refused;
        EXPECT_EQ(text("trans_output_mode"), "<none>") << c.refused;
        EXPECT_EQ(text("kin_arc_output_mode"), "LINEAR") << c.refused;
        EXPECT_FALSE(fs::exists(settings_dir())) << c.refused << ": saved although refused";
    }
}

TEST_F(RunDialogTest, TemplateThatDoesNotLoadOnlySetsTheCaseButton)
{
    // Longer than the 255 bytes a path may have, even before a template name is added.
    std::string long_dir = "/" + std::string(300, 'd') + "/";
    struct {
        const char *label;
        std::string mode_load_dir_dlg; /* empty: not set */
        std::string post_dir;
        // The limit lies between 1 + 254 = 255 bytes, which are tried, and 1 + 255 = 256, which
        // are not.
        bool path_fits;
    } cases[] = {
        {"a directory", source_path("examples") + "/", source_path("examples") + "/", true},
        {"a path of 255 bytes", "/" + std::string(254, 'p'), source_path("examples") + "/", true},
        {"a path of 256 bytes", "/" + std::string(255, 'p'), source_path("examples") + "/", false},
        {"a post directory too long", "", long_dir, false},
        {"no template", "", dir.string() + "/", true},
    };
    for (const auto &c : cases) {
        SetUp();
        // An empty entry leaves the variable unset, so the path is made from the post directory
        // instead.
        if (!c.mode_load_dir_dlg.empty())
            sim_mom_set_text("mode_load_dir_dlg", c.mode_load_dir_dlg.c_str());
        sim_set_env("UGII_CAM_POST_DIR", c.post_dir.c_str());
        call("ok\n");
        EXPECT_EQ(text("case_button"), "UF_UI_ERROR_LOAD_DLG") << c.label;
        EXPECT_EQ(text("case_method"), "<none>") << c.label;
        EXPECT_TRUE(logged("Warning : mom_case_button=UF_UI_ERROR_LOAD_DLG")) << c.label;
        EXPECT_TRUE(logged("Ошибка загрузки шаблона диалога\n -Ошибка памяти- \n")) << c.label;
        // A failed load never gets to the writing step, unlike Back, which logs this heading.
        EXPECT_FALSE(logged(" DLL variables ->write \n")) << c.label;
        /* A path that does not fit is refused whole, never cut and tried. */
        EXPECT_EQ(transcript().find("mom_mode_load_dir_dlg=") != std::string::npos, c.path_fits)
            << c.label;
    }
}

TEST_F(RunDialogTest, TemplatePathFromThePostIsUsedUnchanged)
{
    fs::path copy = dir / "elsewhere" / "my.dlg";
    write_file(copy, read_file(source_path("examples/kesvan.dlg")));
    sim_mom_set_text("mode_load_dir_dlg", copy.c_str());
    // The post directory leads nowhere, so the dialog can load only if the given path is used
    // without it.
    sim_set_env("UGII_CAM_POST_DIR", "/nonexistent/");
    call("ok\n");
    EXPECT_EQ(text("case_button"), "UF_UI_OK");
    EXPECT_TRUE(logged("\n mom_mode_load_dir_dlg=" + copy.string() + " "));
}

TEST_F(RunDialogTest, EarlyStopsShowAMessageAndWriteNothing)
{
    struct {
        const char *label;
        int module;
        bool post_dir;
        const char *message;
    } cases[] = {
        {"not in CAM", 1, true,
         "[uc1601 1] Запуск DLL - производится из модуля CAM - MOM\nDLL terminated..."},
        {"no post directory", UF_APP_CAM, false,
         "[uc1601 1] Ошибка : переменная UGII_CAM_POST_DIR не определена\nDLL terminated..."},
    };
    for (const auto &c : cases) {
        SetUp();
        sim_set_module(c.module);
        if (!c.post_dir) {
            // Takes back the directory that SetUp() gave. The raw mode and the transcript file are
            // then set again, as the message is looked for in that file.
            sim_reset();
            sim_set_raw(1);
            sim_set_transcript_file((dir / "transcript").c_str());
        }
        call("ok\n");
        EXPECT_NE(transcript().find(c.message), std::string::npos) << c.label;
        // Here even the button stays unset, which sets these stops apart from a template that
        // fails to load.
        EXPECT_EQ(text("case_button"), "<none>") << c.label;
        EXPECT_EQ(text("case_method"), "<none>") << c.label;
    }
}

TEST_F(RunDialogTest, ParameterWithoutASessionStopsEarly)
{
    char bogus[] = "not a session";
    int retcode = -1;
    // Called directly because call() passes the real session. The return code is still 0, so the
    // message is the sign of the stop.
    ufusr(bogus, &retcode, (int)strlen(bogus));
    EXPECT_EQ(retcode, 0);
    EXPECT_NE(transcript().find(
                  "Don't get the TCL interpreter id from the ufusr param\nDLL terminated..."),
              std::string::npos);
    EXPECT_EQ(text("case_method"), "<none>");
}

TEST_F(RunDialogTest, FailedInitializeIsReportedAndNothingRuns)
{
    sim_fail_initialize(SIM_ERR_INIT_REFUSED);
    call("ok\n");
    // Taken back before the checks, so the refusal does not outlast the one call it is meant for.
    sim_fail_initialize(0);
    char message[UF_FAIL_MESSAGE_SIZE] = "";
    UF_get_fail_message(SIM_ERR_INIT_REFUSED, message);
    EXPECT_NE(transcript().find(std::string("[status] ") + message), std::string::npos);
    EXPECT_EQ(text("case_button"), "<none>");
}

TEST_F(RunDialogTest, PlugInAsksToBeUnloaded)
{
    // Nothing unloads the plug-in between calls in this program, which is why call() renews
    // `option_values` itself.
    EXPECT_EQ(ufusr_ask_unload(), 1);
}

} // namespace
