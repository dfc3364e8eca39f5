/* The simulated host's styler engine: templates, actions, handler calls,
 * responses and the item-value operations. */
#include "test_options_support.h"

#include <optional>

#include "uf_core.h"

using namespace options_test;

namespace {

// Each item is here for one rule: H sits in the hidden C and S is insensitive, so the user's `set`
// on either is refused, while P exists to trigger the probe handler. O starts at entry 1 of 0 to
// 2, so a refused selection can be told from a reset to 0. B gives no value and starts at 0.
const char TEST_TEMPLATE[] = "# test dialog\n"
                             "R real value=1.5\n"
                             "T toggle value=0\n"
                             "O option entry=A entry=B entry=\"C c\" value=1\n"
                             "B radio entry=X entry=Y\n"
                             "C container visible=0\n"
                             "H real in=C value=7\n"
                             "S real sensitive=0\n"
                             "P real\n";

// Holds its own copy of the item id, so a test can still read it after the handler has returned
// and the dialog has closed.
struct event_record {
    std::string item;
    int reason;
};

// Carries data both ways: tests preset the `_result` fields to steer what the handlers answer, and
// the handlers fill in the rest. The defaults let OK and Cancel close the dialog and let item
// handlers keep it open. `nested_status` starts at 0, the success status, so a test expecting a
// refusal also fails if the nested call was never made.
struct engine_log {
    std::vector<event_record> events;
    int ok_result = 1;
    int cancel_result = 1;
    int item_result = 0; /* what the handlers of R, T, O and B answer */
    int nested_status = 0;
    std::map<std::string, item_state> at_probe;
    int dialog_id = 0;
};

// One static instance links the tests to the handlers, which are plain functions and are given a
// null client pointer by these tests. It outlives a single test, so whoever needs a clean log must
// assign a new one.
engine_log &log_of_run()
{
    static engine_log log;
    return log;
}

int record_cb(int dialog_id, void *, const UF_STYLER_event_t *event)
{
    engine_log &log = log_of_run();
    log.dialog_id = dialog_id;
    // Recorded before the answer is chosen, so an event whose handler closes the dialog still
    // shows in the list.
    log.events.push_back({event->item_id, event->reason});
    if (event->reason == UF_STYLER_OK_REASON)
        return log.ok_result;
    if (event->reason == UF_STYLER_CANCEL_REASON)
        return log.cancel_result;
    if (event->reason == UF_STYLER_CONSTRUCTOR)
        return UF_UI_CB_EXIT_DIALOG; /* must not close the dialog */
    return log.item_result;
}

/* Handler of B: tries to open a second dialog while this one runs. */
const UF_STYLER_callback_t *nested_table();

// The event is logged through `record_cb`, but its answer is dropped: this handler continues
// whatever `item_result` says, so the outer dialog goes on after the nested attempt and its later
// events can be checked.
int nesting_cb(int dialog_id, void *, const UF_STYLER_event_t *event)
{
    record_cb(dialog_id, nullptr, event);
    int response = -1;
    // The table passed holds just the end row, so the inner dialog has no handlers and could add
    // nothing to the log even if it opened. The status is what tells the refusal.
    log_of_run().nested_status = UF_STYLER_create_dialog(H33_SOURCE_DIR "/examples/kesvan.dlg",
                                                         nested_table(), 1, nullptr, &response);
    return UF_UI_CB_CONTINUE_DIALOG;
}

/* Handler of P: records R, T, O, B, H and S as they stand. */
int engine_probe_cb(int dialog_id, void *, const UF_STYLER_event_t *event)
{
    record_cb(dialog_id, nullptr, event);
    for (const char *id : {"R", "T", "O", "B", "H", "S"}) {
        // The -999 fillers mark a failed ask. Its status is not looked at, so an ask that wrote
        // nothing leaves -999 in the snapshot, where a zero could pass for a real value.
        UF_STYLER_item_value_t value = {id, UF_STYLER_VALUE, -1, -999, -999.0};
        UF_STYLER_ask_value(dialog_id, &value);
        log_of_run().at_probe[id] = {value.real_value, value.integer_value, 0, 0};
    }
    return UF_UI_CB_CONTINUE_DIALOG;
}

// A handler is found by item and reason together, so each row must name the reason its item
// raises: T and B report VALUE_CHANGED (1 in the event strings), the other items ACTIVATE (0). The
// dialog's own rows show up as 8 for the constructor, 4 for OK and 7 for Cancel. C has no row.
const UF_STYLER_callback_t ENGINE_TABLE[] = {
    {"UF_STYLER_DIALOG_INDEX", UF_STYLER_CONSTRUCTOR, record_cb},
    {"UF_STYLER_DIALOG_INDEX", UF_STYLER_OK_REASON, record_cb},
    {"UF_STYLER_DIALOG_INDEX", UF_STYLER_CANCEL_REASON, record_cb},
    {"R", UF_STYLER_ACTIVATE_REASON, record_cb},
    {"T", UF_STYLER_VALUE_CHANGED, record_cb},
    {"O", UF_STYLER_ACTIVATE_REASON, record_cb},
    {"B", UF_STYLER_VALUE_CHANGED, nesting_cb},
    {"H", UF_STYLER_ACTIVATE_REASON, record_cb},
    {"S", UF_STYLER_ACTIVATE_REASON, record_cb},
    {"P", UF_STYLER_ACTIVATE_REASON, engine_probe_cb},
    {"UF_STYLER_NULL_OBJECT", UF_STYLER_END_OF_TABLE, nullptr},
};
// Counts the end row too, giving 11 here. `nested_table` relies on that row being last, so new
// rows must go above it.
const int ENGINE_TABLE_SIZE = sizeof ENGINE_TABLE / sizeof ENGINE_TABLE[0];

// Defined down here because the references form a ring: `nesting_cb` needs this table, and the
// table needs `nesting_cb`. The declaration further up breaks the ring.
const UF_STYLER_callback_t *nested_table()
{
    return &ENGINE_TABLE[ENGINE_TABLE_SIZE - 1];
}

class StylerEngineTest : public OptionsTest {
protected:
    // The log is static and would otherwise carry events and preset answers from one test into the
    // next. Tests that loop over cases also call this by hand to start each case afresh, so
    // presets must be made after it.
    void SetUp() override
    {
        OptionsTest::SetUp();
        log_of_run() = engine_log();
    }

    // Writing the same name again replaces the file, which lets loops reuse one path for many
    // templates. It must run after the base set-up, which it depends on for `dir`.
    std::string template_file(const std::string &content, const char *name = "t.dlg")
    {
        write_file(dir / name, content);
        return (dir / name).string();
    }

    // Runs TEST_TEMPLATE against ENGINE_TABLE with the given action lines and returns the
    // response. Without `status_out` a non-zero status fails the test here; with it the caller
    // judges the status.
    int run(const std::string &actions, int *status_out = nullptr)
    {
        use_actions(actions);
        // -1 is none of the responses the tests expect (1 back, 2 OK, 3 cancel, 4 closed by an
        // item), so a response left unwritten is noticed.
        int response = -1;
        int status = UF_STYLER_create_dialog(template_file(TEST_TEMPLATE).c_str(), ENGINE_TABLE,
                                             ENGINE_TABLE_SIZE, nullptr, &response);
        if (status_out != nullptr)
            *status_out = status;
        else
            EXPECT_EQ(status, 0);
        return response;
    }

    // Joins the log as `item:reason` words in call order, for example "R:0 T:1 ". Each word is
    // followed by a blank, the last one too, so expected strings must end in a blank.
    std::string events() const
    {
        std::string text;
        for (const event_record &e : log_of_run().events)
            text += e.item + ":" + std::to_string(e.reason) + " ";
        return text;
    }
};

TEST_F(StylerEngineTest, BadTemplatesFailAndNameTheLine)
{
    struct {
        const char *content;
        const char *problem; /* expected in the fail text */
    } cases[] = {
        {"A real\n\nB widget\n", "line 3: unknown kind \"widget\""},
        {"A\n", "line 1: item \"A\" has no kind"},
        {"A real\n# c\nA toggle\n", "line 3: item \"A\" defined twice"},
        {"A real value=abc\n", "line 1: bad value \"abc\" for \"value\""},
        {"A real value=1 value=2\n", "line 1: key \"value\" given twice"},
        {"A option\n", "line 1: item \"A\" has no entries"},
        {"A radio entry=x value=1\n", "line 1: item \"A\" selects entry 1 of 1"},
        {"A real label=\"open\n", "line 1: unterminated quoted text"},
        {"A toggle entry=x\n", "line 1: key \"entry\" does not apply to a toggle"},
        {"A container value=1\n", "line 1: key \"value\" does not apply to a container"},
        {"A real visible=2\n", "line 1: bad value \"2\" for \"visible\""},
        {"A real nokey\n", "line 1: expected KEY=VALUE, found \"nokey\""},
        {"A real in=B\nB container\n", "line 1: \"B\" is not a container defined above"},
        {"UF_STYLER_DIALOG_INDEX real\n", "line 1: \"UF_STYLER_DIALOG_INDEX\" is reserved"},
        {"", "defines no items"},
        {"# only a comment\n\n", "defines no items"},
    };
    for (const auto &c : cases) {
        // Cleared per case so that a stray event is blamed on the template that caused it. With
        // "ok" waiting as an action, a dialog that opened by mistake would log at least its
        // constructor.
        log_of_run() = engine_log();
        std::string path = template_file(c.content);
        use_actions("ok\n");
        int response = -1;
        int status = UF_STYLER_create_dialog(path.c_str(), ENGINE_TABLE, ENGINE_TABLE_SIZE, nullptr,
                                             &response);
        EXPECT_NE(status, 0) << c.content;
        char message[UF_FAIL_MESSAGE_SIZE] = "";
        UF_get_fail_message(status, message);
        EXPECT_NE(std::string(message).find(c.problem), std::string::npos)
            << "fail text: " << message;
        // The fail text carries the problem, while the transcript must also name the template's
        // path in front of it.
        EXPECT_NE(transcript().find(path + ": "), std::string::npos);
        EXPECT_TRUE(log_of_run().events.empty()) << "a handler ran for " << c.content;
    }
}

TEST_F(StylerEngineTest, MissingTemplateOrDirectoryFails)
{
    // The second path does exist but is a directory, so a test for existence alone would not be
    // enough to give the expected message.
    for (const fs::path &path : {dir / "absent.dlg", dir}) {
        int response = -1;
        int status = UF_STYLER_create_dialog(path.c_str(), ENGINE_TABLE, ENGINE_TABLE_SIZE, nullptr,
                                             &response);
        EXPECT_NE(status, 0) << path;
        EXPECT_NE(transcript().find(path.string() + ": cannot read the template"),
                  std::string::npos);
    }
    EXPECT_TRUE(log_of_run().events.empty());
}

// Each action is checked twice: the event string shows the handler ran in file order with the
// right reason, and the snapshot taken by `set P 0` shows the new value was already stored. `set P
// 0` must therefore follow the changes. The blank line and the note produce no event.
TEST_F(StylerEngineTest, ActionsCallTheirHandlersWithTheirReasons)
{
    log_of_run().ok_result = 0;
    int response = run("set R 2.5\ntoggle T 1\nselect O 2\nselect B 1\n\n# note\nset P 0\nok\n");
    EXPECT_EQ(events(), "UF_STYLER_DIALOG_INDEX:8 R:0 T:1 O:0 B:1 P:0 UF_STYLER_DIALOG_INDEX:4 "
                        "UF_STYLER_DIALOG_INDEX:7 ");
    EXPECT_EQ(response, 3); /* OK kept it open; the file's end cancelled it */
    const auto &seen = log_of_run().at_probe;
    EXPECT_DOUBLE_EQ(seen.at("R").real_value, 2.5);
    EXPECT_EQ(seen.at("T").integer_value, 1);
    EXPECT_EQ(seen.at("O").integer_value, 2);
    EXPECT_EQ(seen.at("B").integer_value, 1);
}

TEST_F(StylerEngineTest, ClosingResponses)
{
    // Back closes with response 1 and calls no handler. Lines after a closing action are not
    // performed, so `set R 5` leaves no event. With `cancel_result` 0 the cancel line is turned
    // down, then the end of the file calls the Cancel handler again and closes with 3 although the
    // answer is still 0; hence the two 7 events.
    struct {
        const char *actions;
        int ok_result;
        int cancel_result;
        int response;
        const char *events;
    } cases[] = {
        {"ok\nset R 5\n", 1, 1, 2, "UF_STYLER_DIALOG_INDEX:8 UF_STYLER_DIALOG_INDEX:4 "},
        {"cancel\n", 1, 1, 3, "UF_STYLER_DIALOG_INDEX:8 UF_STYLER_DIALOG_INDEX:7 "},
        {"back\nok\n", 1, 1, 1, "UF_STYLER_DIALOG_INDEX:8 "},
        {"", 1, 1, 3, "UF_STYLER_DIALOG_INDEX:8 UF_STYLER_DIALOG_INDEX:7 "},
        {"cancel\n", 1, 0, 3,
         "UF_STYLER_DIALOG_INDEX:8 UF_STYLER_DIALOG_INDEX:7 UF_STYLER_DIALOG_INDEX:7 "},
        {"ok\nok\n", 0, 1, 3,
         "UF_STYLER_DIALOG_INDEX:8 UF_STYLER_DIALOG_INDEX:4 UF_STYLER_DIALOG_INDEX:4 "
         "UF_STYLER_DIALOG_INDEX:7 "},
    };
    for (const auto &c : cases) {
        // The reset has to come first, since a new log puts both answers back to 1.
        log_of_run() = engine_log();
        log_of_run().ok_result = c.ok_result;
        log_of_run().cancel_result = c.cancel_result;
        EXPECT_EQ(run(c.actions), c.response) << c.actions;
        EXPECT_EQ(events(), c.events) << c.actions;
    }
}

// The event strings stop at the item's own event: the `ok` that follows is not performed, and
// neither the OK nor the Cancel handler runs when an item closes the dialog.
TEST_F(StylerEngineTest, ItemHandlerThatClosesGivesResponseFour)
{
    struct {
        const char *actions;
        const char *events;
    } cases[] = {
        {"set R 1\nok\n", "UF_STYLER_DIALOG_INDEX:8 R:0 "},
        {"toggle T 1\nok\n", "UF_STYLER_DIALOG_INDEX:8 T:1 "},
        {"select O 0\nok\n", "UF_STYLER_DIALOG_INDEX:8 O:0 "},
    };
    for (const auto &c : cases) {
        log_of_run() = engine_log();
        log_of_run().item_result = UF_UI_CB_EXIT_DIALOG;
        EXPECT_EQ(run(c.actions), 4) << c.actions;
        EXPECT_EQ(events(), c.events) << c.actions;
    }
}

TEST_F(StylerEngineTest, DialogInsideARunningDialogIsRefused)
{
    // `run` itself requires status 0 for the outer dialog, so this also shows that the refused
    // inner call does no harm to the running one: B's event is followed by the normal cancel at
    // the end of the actions.
    run("select B 1\n");
    EXPECT_NE(log_of_run().nested_status, 0);
    EXPECT_EQ(events(), "UF_STYLER_DIALOG_INDEX:8 B:1 UF_STYLER_DIALOG_INDEX:7 ");
}

TEST_F(StylerEngineTest, BadActionLinesAreReportedAndIgnored)
{
    // Each line starts with a known action but cannot be applied: unknown item, wrong kind, number
    // with trailing text, missing or extra word, index outside the entries, NaN, or an item that
    // is hidden by its container (H) or insensitive (S). Such lines are skipped and reading goes
    // on, unlike an unknown action word, which ends the reading. `ok now` must not close the
    // dialog.
    const char *bad[] = {
        "set NOPE 1", "set T 1",    "set R 1x",    "set R",      "toggle T 2",
        "toggle R 1", "select O 3", "select O -1", "select R 0", "select B one",
        "set H 9",    "set S 9",    "ok now",      "set R 1 2",  "set R nan",
    };
    std::string actions;
    for (const char *line : bad)
        actions += std::string(line) + "\n";
    // Last, so that its event proves reading got past every bad line and its snapshot shows the
    // values after all of them.
    actions += "set P 0\n";
    log_of_run().cancel_result = 1;
    EXPECT_EQ(run(actions), 3);
    std::string text = transcript();
    for (const char *line : bad)
        EXPECT_NE(text.find("ignored \"" + std::string(line) + "\""), std::string::npos) << line;
    EXPECT_EQ(events(), "UF_STYLER_DIALOG_INDEX:8 P:0 UF_STYLER_DIALOG_INDEX:7 ");
    const auto &seen = log_of_run().at_probe;
    // These are still the template's values. H at 7 shows that `set H 9` was refused and not
    // merely left without an event.
    EXPECT_DOUBLE_EQ(seen.at("R").real_value, 1.5);
    EXPECT_EQ(seen.at("T").integer_value, 0);
    EXPECT_EQ(seen.at("O").integer_value, 1);
    EXPECT_DOUBLE_EQ(seen.at("H").real_value, 7);
}

TEST_F(StylerEngineTest, ShowListsEveryItemsValueSensitivityAndVisibility)
{
    run("select O 2\nshow\n");
    std::string text = transcript();
    // H is listed with visible=1 although its container C is hidden: the listing gives an item's
    // own flag, not whether the user can reach it. Entries are listed in quotes with their index,
    // and label, min and max are left out when the template sets none.
    const char *lines[] = {
        "[dialog] R real value=1.5 sensitive=1 visible=1\n",
        "[dialog] T toggle value=0 sensitive=1 visible=1\n",
        "[dialog] O option value=2 (C c) sensitive=1 visible=1 entries: 0=\"A\" 1=\"B\" 2=\"C "
        "c\"\n",
        "[dialog] B radio value=0 (X) sensitive=1 visible=1 entries: 0=\"X\" 1=\"Y\"\n",
        "[dialog] C container sensitive=1 visible=0\n",
        "[dialog] H real in=C value=7 sensitive=1 visible=1\n",
        "[dialog] S real value=0 sensitive=0 visible=1\n",
    };
    for (const char *line : lines)
        EXPECT_NE(text.find(line), std::string::npos) << line;
}

TEST_F(StylerEngineTest, ShowGivesLabelsInUtf8RangesAndEveryEntry)
{
    /* The template is Windows-1251 (this file's texts are compiled to it);
     * the printed transcript is UTF-8. */
    sim_set_raw(0);
    // After C++ unescaping the file holds `\"hi\"` inside a quoted label, and `show` prints the
    // quotes escaped again. ENGINE_TABLE names items such as R and T that this template lacks, and
    // the dialog still runs with status 0.
    const std::string dialog =
        template_file("L real label=\"Подача, мм/мин\" value=2 min=1 max=2400.1\n"
                      "Q option label=\"Say \\\"hi\\\"\" entry=\"(нет)\" entry=$ value=1\n",
                      "labels.dlg");
    use_actions("show\n");
    int response = -1;
    ASSERT_EQ(UF_STYLER_create_dialog(dialog.c_str(), ENGINE_TABLE, ENGINE_TABLE_SIZE, nullptr,
                                      &response),
              0);
    std::string text = transcript();
    const char *lines[] = {
        u8"[dialog] L real value=2 sensitive=1 visible=1 min=1 max=2400.1 label=\"Подача, "
        u8"мм/мин\"\n",
        u8"[dialog] Q option value=1 ($) sensitive=1 visible=1 label=\"Say \\\"hi\\\"\" "
        u8"entries: 0=\"(нет)\" 1=\"$\"\n",
    };
    for (const char *line : lines)
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
}

/* Handler of O: the entry selected, as the plug-in asks it. */
int selected_entry = -1;
// Writes the result just when the ask succeeds, so `selected_entry` stays at -1 both when the
// selection was refused and the handler never ran, and when the value could not be read.
int record_selected_cb(int dialog_id, void *, const UF_STYLER_event_t *)
{
    UF_STYLER_item_value_t value = {"O", UF_STYLER_VALUE, -1, -1, 0.0};
    if (UF_STYLER_ask_value(dialog_id, &value) == 0)
        selected_entry = value.integer_value;
    return UF_UI_CB_CONTINUE_DIALOG;
}

TEST_F(StylerEngineTest, SelectTakesAnEntryByNumberOrByItsText)
{
    // The last entry's text is "7" and its index is 4. That sets up the clash the cases test:
    // `select O 7` is taken as an index and refused, while `select O 4` reaches the entry.
    const std::string select_template =
        "O option entry=FP7 entry=FP9 entry=\"M03 по часовой\" entry=\"(нет)\" entry=7\n";
    // No rows for the constructor, OK or Cancel: a dialog without those handlers still opens, and
    // the end of the actions closes it.
    const UF_STYLER_callback_t table[] = {
        {"O", UF_STYLER_ACTIVATE_REASON, record_selected_cb},
        {"UF_STYLER_NULL_OBJECT", UF_STYLER_END_OF_TABLE, nullptr}};
    struct {
        std::string action;
        int selected; /* -1: refused */
    } cases[] = {
        {"select O FP9", 1},
        {"select O 2", 2},
        {"select O M03 по часовой", 2},  /* the template's own bytes; blanks between words */
        {"select O M03  по часовой", 2}, /* words are joined by one blank */
        {u8"select O (нет)", 3},         /* as a UTF-8 terminal types it */
        {"select O (нет)", 3},
        {"select O 7", -1}, /* a number is an index: there is no entry 7 */
        {"select O 4", 4},
        {"select O fp9", -1}, /* texts are compared exactly */
        {"select O FP", -1},
    };
    for (const auto &c : cases) {
        // Accepted cases follow refused ones, so the search below for "ignored" needs a transcript
        // without the earlier refusals.
        SetUp();
        selected_entry = -1;
        const std::string dialog = template_file(select_template, "select.dlg");
        use_actions(c.action + "\n");
        int response = -1;
        ASSERT_EQ(UF_STYLER_create_dialog(dialog.c_str(), table, 2, nullptr, &response), 0);
        EXPECT_EQ(selected_entry, c.selected) << c.action;
        bool refused = transcript().find("[dialog] ignored") != std::string::npos;
        EXPECT_EQ(refused, c.selected < 0) << c.action;
    }
}

TEST_F(StylerEngineTest, HelpListsEveryAction)
{
    run("help\n");
    std::string text = transcript();
    // The blank after `ok`, `cancel`, `back`, `show` and `help` makes the whole word match at the
    // start of its line, not a longer word beginning the same way.
    for (const char *action : {"set ID VALUE", "toggle ID 0|1", "select ID ENTRY", "ok ", "cancel ",
                               "back ", "show ", "help "})
        EXPECT_NE(text.find(std::string("[dialog] ") + action), std::string::npos) << action;
    EXPECT_EQ(text.find("ignored"), std::string::npos);
}

/* Checks of the item-value operations, made from inside the constructor. */
struct value_checks {
    int unknown_item;
    int out_of_range_entry;
    int entry_after_refusal;
    int container_value;
    int wrong_dialog;
    int bad_attribute;
    int sensitivity_after_set;
    int toggle_after_set;
    int entry_after_set;
    double real_after_set;
    int free_status;
};

// Filled by `checking_constructor` and read by the test after the dialog has closed. A plain
// static again, as the handler is not given a pointer to it.
value_checks &checks()
{
    static value_checks c;
    return c;
}

// Runs as the constructor because the item operations need an open dialog and its id. It only
// gathers results; the test judges them afterwards.
int checking_constructor(int dialog_id, void *, const UF_STYLER_event_t *)
{
    value_checks &c = checks();
    UF_STYLER_item_value_t v = {"NOPE", UF_STYLER_VALUE, 0, 0, 0.0};
    c.unknown_item = UF_STYLER_ask_value(dialog_id, &v);

    // O has entries 0 to 2, so 3 is the first index out of range. To set an entry the index goes
    // in the third field; asking returns it in `integer_value`. The ask that follows shows whether
    // the refused set left the template's entry 1 in place.
    v = {"O", UF_STYLER_VALUE, 3, 0, 0.0};
    c.out_of_range_entry = UF_STYLER_set_value(dialog_id, &v);
    v = {"O", UF_STYLER_VALUE, -1, 0, 0.0};
    UF_STYLER_ask_value(dialog_id, &v);
    c.entry_after_refusal = v.integer_value;

    v = {"C", UF_STYLER_VALUE, -1, 0, 0.0};
    c.container_value = UF_STYLER_ask_value(dialog_id, &v);
    v = {"R", UF_STYLER_VALUE, -1, 0, 0.0};
    c.wrong_dialog = UF_STYLER_ask_value(dialog_id + 1, &v);
    v = {"R", 5, -1, 0, 0.0};
    c.bad_attribute = UF_STYLER_ask_value(dialog_id, &v);

    // Sensitivity is reduced to on or off: 3 is set and 1 is read back. The toggle further down
    // keeps its integer, so 3 comes back as 3.
    v = {"S", UF_STYLER_SENSITIVITY, -1, 3, 0.0};
    UF_STYLER_set_value(dialog_id, &v);
    // Overwrites the value just sent, so that the number read back must come from the engine and
    // not be left over in the struct. The toggle and real checks do the same with 0.
    v.integer_value = -5;
    UF_STYLER_ask_value(dialog_id, &v);
    c.sensitivity_after_set = v.integer_value;

    v = {"T", UF_STYLER_VALUE, -1, 3, 0.0};
    UF_STYLER_set_value(dialog_id, &v);
    v.integer_value = 0;
    UF_STYLER_ask_value(dialog_id, &v);
    c.toggle_after_set = v.integer_value;

    v = {"B", UF_STYLER_VALUE, 1, 0, 0.0};
    UF_STYLER_set_value(dialog_id, &v);
    // Both the index and the integer are put to -1 before asking, so the expected 1 cannot be an
    // echo of the set call.
    v = {"B", UF_STYLER_VALUE, -1, -1, 0.0};
    UF_STYLER_ask_value(dialog_id, &v);
    c.entry_after_set = v.integer_value;

    v = {"R", UF_STYLER_VALUE, -1, 0, 42.25};
    UF_STYLER_set_value(dialog_id, &v);
    v.real_value = 0;
    UF_STYLER_ask_value(dialog_id, &v);
    c.real_after_set = v.real_value;
    c.free_status = UF_STYLER_free_value(&v);
    return UF_UI_CB_CONTINUE_DIALOG;
}

TEST_F(StylerEngineTest, ItemValueOperations)
{
    const UF_STYLER_callback_t table[] = {
        {"UF_STYLER_DIALOG_INDEX", UF_STYLER_CONSTRUCTOR, checking_constructor},
        {"UF_STYLER_NULL_OBJECT", UF_STYLER_END_OF_TABLE, nullptr},
    };
    // Zeroed fields mean success for the status checks, so if the constructor never ran, the tests
    // for a non-zero status would fail.
    checks() = value_checks();
    use_actions("show\n");
    int response = -1;
    ASSERT_EQ(
        UF_STYLER_create_dialog(template_file(TEST_TEMPLATE).c_str(), table, 2, nullptr, &response),
        0);
    const value_checks &c = checks();
    EXPECT_NE(c.unknown_item, 0);
    EXPECT_NE(c.out_of_range_entry, 0);
    EXPECT_EQ(c.entry_after_refusal, 1);
    EXPECT_NE(c.container_value, 0);
    EXPECT_NE(c.wrong_dialog, 0);
    EXPECT_NE(c.bad_attribute, 0);
    EXPECT_EQ(c.sensitivity_after_set, 1);
    EXPECT_EQ(c.toggle_after_set, 3);
    EXPECT_EQ(c.entry_after_set, 1);
    EXPECT_DOUBLE_EQ(c.real_after_set, 42.25);
    EXPECT_EQ(c.free_status, 0);
    /* Values set by a handler are what the user then sees. */
    EXPECT_NE(transcript().find("[dialog] B radio value=1 (Y)"), std::string::npos);
    EXPECT_NE(transcript().find("[dialog] S real value=0 sensitive=1"), std::string::npos);
    EXPECT_EQ(response, 3);

    /* Once closed, the dialog answers no more. */
    UF_STYLER_item_value_t v = {"R", UF_STYLER_VALUE, -1, 0, 0.0};
    EXPECT_NE(UF_STYLER_ask_value(1, &v), 0);
}

// With no action file the engine turns to standard input; when that is no terminal the dialog is
// cancelled and does not wait. It counts as a normal run: status 0, with the constructor and
// Cancel handlers both called.
TEST_F(StylerEngineTest, NoActionsOffATerminalCancels)
{
    if (isatty(0))
        GTEST_SKIP() << "standard input is a terminal: the dialog would prompt";
    sim_reset_ui();
    int response = -1;
    ASSERT_EQ(UF_STYLER_create_dialog(template_file(TEST_TEMPLATE).c_str(), ENGINE_TABLE,
                                      ENGINE_TABLE_SIZE, nullptr, &response),
              0);
    EXPECT_EQ(response, 3);
    EXPECT_EQ(events(), "UF_STYLER_DIALOG_INDEX:8 UF_STYLER_DIALOG_INDEX:7 ");
}

// An action file that cannot be read is not a failed call, as an unreadable template is: the
// status is 0, the response is cancel, and the reason appears in the transcript.
TEST_F(StylerEngineTest, UnreadableActionFileCancels)
{
    sim_set_dialog_actions((dir / "no-such.act").c_str());
    int response = -1;
    ASSERT_EQ(UF_STYLER_create_dialog(template_file(TEST_TEMPLATE).c_str(), ENGINE_TABLE,
                                      ENGINE_TABLE_SIZE, nullptr, &response),
              0);
    EXPECT_EQ(response, 3);
    EXPECT_NE(transcript().find("cannot read the action file"), std::string::npos);
}

// The carriage return has to be dropped before the line is parsed; otherwise "3\r" would be no
// clean number and "ok\r" an unknown action, and the response would be 3 instead of 2.
TEST_F(StylerEngineTest, CrLfActionFilesWork)
{
    log_of_run().ok_result = 1;
    EXPECT_EQ(run("set R 3\r\nok\r\n"), 2);
    EXPECT_EQ(events(), "UF_STYLER_DIALOG_INDEX:8 R:0 UF_STYLER_DIALOG_INDEX:4 ");
}

/* `text` (ASCII) as UTF-16 with a byte-order mark or without one, in
 * either byte order, as PowerShell 5.1's `>` and Notepad write it. */
std::string utf16(const std::string &text, bool little_endian, bool mark)
{
    // Neither mark contains a zero byte, so building the string from a C literal keeps it whole.
    // The zero halves below are appended as single characters for the same reason: 'o' becomes 6F
    // 00 in little-endian order and 00 6F in big-endian.
    std::string bytes = mark ? (little_endian ? "\xFF\xFE" : "\xFE\xFF") : "";
    for (char c : text) {
        bytes += little_endian ? c : '\0';
        bytes += little_endian ? '\0' : c;
    }
    return bytes;
}

/* Lines a file cannot perform end its reading, before anything of theirs
 * is done, and the dialog is cancelled; a check before the run finds the
 * same line. */
TEST_F(StylerEngineTest, ActionLinesThatCannotBePerformedEndTheReading)
{
    // The limit counts the line without its line end: '#' plus 65535 characters makes exactly
    // 65536 and passes, one more is refused even though it is just a comment.
    const std::string fits = "#" + std::string(65535, 'x');     /* 65536 bytes: a comment */
    const std::string too_long = "#" + std::string(65536, 'x'); /* 65537 bytes */
    const std::string utf16_problem =
        " is UTF-16 text (an action file is UTF-8 or Windows-1251 text)";
    struct {
        const char *label;
        std::string actions;
        int response;
        const char *events;
        std::optional<std::string> problem; /* none: every line is performed */
    } cases[] = {
        {"a line of 65536 bytes", "set R 2\n" + fits + "\nok\n", 2,
         "UF_STYLER_DIALOG_INDEX:8 R:0 UF_STYLER_DIALOG_INDEX:4 ", std::nullopt},
        {"a line of 65537 bytes", "set R 2\n" + too_long + "\nok\n", 3,
         "UF_STYLER_DIALOG_INDEX:8 R:0 UF_STYLER_DIALOG_INDEX:7 ",
         "line 2 is longer than 65536 bytes"},
        {"65537 bytes without a line end", "set R 2\r\n" + std::string(65537, 'x'), 3,
         "UF_STYLER_DIALOG_INDEX:8 R:0 UF_STYLER_DIALOG_INDEX:7 ",
         "line 2 is longer than 65536 bytes"},
        {"a UTF-8 byte-order mark", "\xEF\xBB\xBFset R 2\r\nok\r\n", 2,
         "UF_STYLER_DIALOG_INDEX:8 R:0 UF_STYLER_DIALOG_INDEX:4 ", std::nullopt},
        {"a UTF-8 byte-order mark before a comment", "\xEF\xBB\xBF# first\nset R 2\nok\n", 2,
         "UF_STYLER_DIALOG_INDEX:8 R:0 UF_STYLER_DIALOG_INDEX:4 ", std::nullopt},
        {"the mark's bytes on line 2", "set R 2\n\xEF\xBB\xBFok\n", 3,
         "UF_STYLER_DIALOG_INDEX:8 R:0 UF_STYLER_DIALOG_INDEX:7 ",
         "line 2: unknown action \"\xEF\xBB\xBFok\" (help lists the actions)"},
        {"an unknown action", "set R 2\n\n# then\npress R\nok\n", 3,
         "UF_STYLER_DIALOG_INDEX:8 R:0 UF_STYLER_DIALOG_INDEX:7 ",
         "line 4: unknown action \"press\" (help lists the actions)"},
        {"an action in capitals", "OK\n", 3, "UF_STYLER_DIALOG_INDEX:8 UF_STYLER_DIALOG_INDEX:7 ",
         "line 1: unknown action \"OK\" (help lists the actions)"},
        {"a long unknown word", std::string(50, 'z') + " 1\n", 3,
         "UF_STYLER_DIALOG_INDEX:8 UF_STYLER_DIALOG_INDEX:7 ",
         "line 1: unknown action \"" + std::string(40, 'z') + "...\" (help lists the actions)"},
        {"UTF-16 LE with its mark", utf16("set R 2\r\nok\r\n", true, true), 3,
         "UF_STYLER_DIALOG_INDEX:8 UF_STYLER_DIALOG_INDEX:7 ", "line 1" + utf16_problem},
        {"UTF-16 BE with its mark", utf16("set R 2\nok\n", false, true), 3,
         "UF_STYLER_DIALOG_INDEX:8 UF_STYLER_DIALOG_INDEX:7 ", "line 1" + utf16_problem},
        {"UTF-16 LE without a mark", utf16("ok\r\n", true, false), 3,
         "UF_STYLER_DIALOG_INDEX:8 UF_STYLER_DIALOG_INDEX:7 ", "line 1" + utf16_problem},
        {"a NUL byte on line 3", std::string("set R 2\n# x\nok\0\n", 16), 3,
         "UF_STYLER_DIALOG_INDEX:8 R:0 UF_STYLER_DIALOG_INDEX:7 ", "line 3" + utf16_problem},
    };
    for (const auto &c : cases) {
        SetUp();
        log_of_run().ok_result = 1;
        // The file must be in place before the check reads it. `run` then writes the same text
        // again, so the check and the dialog see the same lines.
        use_actions(c.actions);
        const std::string path = (dir / "actions.act").string();
        // The check runs no dialog and answers 1 for a file with a problem, 0 for one that can be
        // performed to its end.
        EXPECT_EQ(sim_check_dialog_actions(path.c_str()), c.problem ? 1 : 0) << c.label;
        EXPECT_EQ(run(c.actions), c.response) << c.label;
        EXPECT_EQ(events(), c.events) << c.label;
        const char *problem = sim_dialog_actions_problem();
        if (!c.problem) {
            EXPECT_EQ(problem, nullptr) << c.label;
            continue;
        }
        // An ASSERT, because building a string from a null pointer on the next line would be
        // undefined.
        ASSERT_NE(problem, nullptr) << c.label;
        EXPECT_EQ(std::string(problem), path + ": " + *c.problem) << c.label;
        EXPECT_NE(transcript().find(path + ": " + *c.problem + "; the dialog is cancelled"),
                  std::string::npos)
            << c.label;
        /* New actions forget the problem. */
        sim_set_dialog_actions(path.c_str());
        EXPECT_EQ(sim_dialog_actions_problem(), nullptr) << c.label;
    }
}

TEST_F(StylerEngineTest, EndlessActionDeviceStopsAtTheCap)
{
    /* /dev/zero has no line end: read whole it would grow without end. */
    sim_set_dialog_actions("/dev/zero");
    // A result of 0 here does not mean the lines are good, just that the check does not judge a
    // device. The dialog finds the problem itself when it reads.
    EXPECT_EQ(sim_check_dialog_actions("/dev/zero"),
              0); /* not a regular file: left to the dialog */
    int response = -1;
    ASSERT_EQ(UF_STYLER_create_dialog(template_file(TEST_TEMPLATE).c_str(), ENGINE_TABLE,
                                      ENGINE_TABLE_SIZE, nullptr, &response),
              0);
    EXPECT_EQ(response, 3);
    ASSERT_NE(sim_dialog_actions_problem(), nullptr);
    // The device delivers NUL bytes, which elsewhere are reported as UTF-16 text. Here the length
    // is expected instead, so an overlong line must be given up on before its content is judged.
    EXPECT_EQ(std::string(sim_dialog_actions_problem()),
              "/dev/zero: line 1 is longer than 65536 bytes");
}

} // namespace
