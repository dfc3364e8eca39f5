/* The MOM store as plug-ins and post scripts see it. */
#include <cmath>
#include <cstring>
#include <vector>

#include "test_host_fixture.h"

using MomStoreTest = HostTest;

TEST_F(MomStoreTest, MissingTextIsNoTextButEmptyTextIsAValue)
{
    // Starts as a non-null junk pointer, so the null seen below proves that the call stored it.
    char *value = reinterpret_cast<char *>(1);
    EXPECT_EQ(0, UF_MOM_ask_string(mom, "never_set", &value));
    EXPECT_EQ(nullptr, value);

    ASSERT_EQ(0, UF_MOM_set_string(mom, "empty", ""));
    ASSERT_EQ(0, UF_MOM_ask_string(mom, "empty", &value));
    ASSERT_NE(nullptr, value);
    EXPECT_STREQ("", value);
    // The text handed out belongs to the caller, who releases it with UF_free, as text_of does in
    // the fixture.
    UF_free(value);
}

TEST_F(MomStoreTest, TextsRoundTripByteForByte)
{
    // Braces, brackets, dollars and backslashes have a meaning in Tcl, so these texts show that a
    // value is stored as data and not evaluated. The last one cannot be quoted by simply putting
    // braces round it.
    const char *const texts[] = {"plain",
                                 "with space",
                                 "{braces} [brackets] $dollar \\back",
                                 "line1\nline2",
                                 "\xCF\xF0\xE8\xE2\xE5\xF2 cp1251",
                                 "}{"};
    for (const char *text : texts) {
        ASSERT_EQ(0, UF_MOM_set_string(mom, "t", text)) << text;
        EXPECT_EQ(text, text_of("t"));
    }
}

TEST_F(MomStoreTest, VariablesAreTheMomPrefixedNamesOfThePost)
{
    ASSERT_EQ(0, sim_mom_set_text("valtor_seqno", "1"));
    EXPECT_EQ("1", text_of("valtor_seqno"));
    EXPECT_EQ("<none>", text_of("mom_valtor_seqno")); /* the host adds the prefix */
}

struct number_case {
    double value;
    const char *text; /* as a Tcl 8.6 script prints it */
};

// Tcl 8.6 prints the fewest digits that read back as the same double, and marks whole numbers with
// ".0". The cases sit on both sides of the change to exponent form: 1e16 is written out and 1e17
// is not, 0.0001 is written out and 1e-5 is not. Negative zero keeps its sign.
TEST_F(MomStoreTest, DoublesReadBackAsTclPrintsThem)
{
    const number_case cases[] = {
        {30.0, "30.0"},
        {0.1, "0.1"},
        {-2.5, "-2.5"},
        {1e20, "1e+20"},
        {1.5e-7, "1.5e-7"},
        {1e16, "10000000000000000.0"},
        {1e17, "1e+17"},
        {1e-5, "1e-5"},
        {0.0001, "0.0001"},
        {-0.0, "-0.0"},
        {100.0 / 3, "33.333333333333336"},
        {1234.5678, "1234.5678"},
        {HUGE_VAL, "Inf"},
        {-HUGE_VAL, "-Inf"},
    };
    for (const number_case &c : cases) {
        ASSERT_EQ(0, UF_MOM_set_double(mom, "d", c.value));
        EXPECT_EQ(c.text, text_of("d")) << c.value;
    }
}

TEST_F(MomStoreTest, IntegersReadBackAsWholeNumbers)
{
    // The smallest int is written as a subtraction because 2147483648 alone does not fit an int.
    const int values[] = {0, -1, 42, 2147483647, -2147483647 - 1};
    for (int value : values) {
        ASSERT_EQ(0, UF_MOM_set_int(mom, "i", value));
        EXPECT_EQ(std::to_string(value), text_of("i"));
    }
}

TEST_F(MomStoreTest, ArrayElementsReadBackInIndexOrder)
{
    const double written[5] = {100, 1200, 50, 5, 50.25};
    ASSERT_EQ(0, UF_MOM_set_double_array(mom, "valtor_param", 5, written));
    double read[5] = {};
    ASSERT_EQ(0, UF_MOM_ask_double_array(mom, "valtor_param", 5, read));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(written[i], read[i]) << i;
    /* Fewer elements than the array holds is fine. */
    double first[2] = {};
    // A count below the stored size reads from index 0, so a count of 2 gives 100 and 1200.
    EXPECT_EQ(0, UF_MOM_ask_double_array(mom, "valtor_param", 2, first));
    EXPECT_EQ(1200, first[1]);
}

// A read is all or nothing. For "short" with count 4, elements 0 to 2 exist and only element 3 is
// missing, yet even the first three values must keep their -9; a reader that stored elements as it
// went would fail here.
TEST_F(MomStoreTest, ArrayReadFailsOnAnyUnusableElementAndLeavesValuesAlone)
{
    const double three[3] = {1, 2, 3};
    ASSERT_EQ(0, sim_mom_set_array("short", 3, three));
    ASSERT_EQ(0, sim_mom_set_text("scalar", "7"));

    struct array_case {
        const char *name;
        int count;
    };
    const array_case cases[] = {{"short", 4}, {"never_set", 1}, {"scalar", 1}};
    for (const array_case &c : cases) {
        double values[4] = {-9, -9, -9, -9};
        EXPECT_NE(0, UF_MOM_ask_double_array(mom, c.name, c.count, values)) << c.name;
        for (double value : values)
            EXPECT_EQ(-9, value) << c.name;
    }
}

// A name holds either a text or an array, and a write of the other kind does not replace it.
// Asking differs from writing: text_of itself expects status 0, so an array asked as text gives
// success with a null value, while both writes return an error.
TEST_F(MomStoreTest, AskingArraysAndTextsOfTheOtherKindFails)
{
    const double one[1] = {1};
    ASSERT_EQ(0, sim_mom_set_array("arr", 1, one));
    EXPECT_EQ("<none>", text_of("arr")); /* an array has no text */
    EXPECT_NE(0, UF_MOM_set_string(mom, "arr", "x"));
    ASSERT_EQ(0, sim_mom_set_text("txt", "x"));
    EXPECT_NE(0, UF_MOM_set_double_array(mom, "txt", 1, one));
}

TEST_F(MomStoreTest, SessionComesOnlyFromTheHostsParameter)
{
    char other[] = "some-other-text";
    char empty[] = "";
    char *const params[] = {nullptr, other, empty};
    for (char *param : params) {
        UF_MOM_id_t session = nullptr;
        void *interp = nullptr;
        EXPECT_NE(0, UF_MOM_ask_mom(param, &session)) << (param ? param : "NULL");
        EXPECT_NE(0, UF_MOM_ask_interp_from_param(param, &interp));
    }
    void *interp = nullptr;
    EXPECT_EQ(0, UF_MOM_ask_interp_from_param(sim_mom_param(), &interp));
    EXPECT_NE(nullptr, interp);
    /* A handle that is not the host's is refused, not followed. */
    char *value = nullptr;
    // The cast makes a non-null handle that points at readable memory but is not the session, so a
    // check for null alone would not be enough to refuse it.
    EXPECT_EQ(SIM_ERR_BAD_PARAM,
              UF_MOM_ask_string(reinterpret_cast<UF_MOM_id_t>(other), "x", &value));
    EXPECT_EQ(SIM_ERR_BAD_PARAM, UF_MOM_set_int(nullptr, "x", 1));
}

TEST_F(MomStoreTest, NegativeCountsAreRefused)
{
    double values[1] = {0};
    EXPECT_EQ(SIM_ERR_BAD_COUNT, UF_MOM_set_double_array(mom, "a", -1, values));
    EXPECT_EQ(SIM_ERR_BAD_COUNT, UF_MOM_ask_double_array(mom, "a", -1, values));
}

// The handle fetched in SetUp is used again after the reset: text_of still expects status 0, so a
// reset empties the store but leaves the session handle valid.
TEST_F(MomStoreTest, ResetForgetsEveryVariable)
{
    ASSERT_EQ(0, sim_mom_set_text("t", "x"));
    sim_reset();
    EXPECT_EQ("<none>", text_of("t"));
}

TEST_F(MomStoreTest, ScriptListsVariablesSortedWithTextsQuotedExactly)
{
    // Eleven elements are the fewest that tell number order from text order: sorted as text, index
    // 10 would come between 1 and 2.
    const double array[11] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10.5};
    ASSERT_EQ(0, sim_mom_set_array("arr", 11, array));
    ASSERT_EQ(0, sim_mom_set_text("b_plain", "abc"));
    ASSERT_EQ(0, sim_mom_set_text("c_braced", "a {b} [c] $d"));
    ASSERT_EQ(0, sim_mom_set_text("d_unbalanced", "x}y"));
    ASSERT_EQ(0, sim_mom_set_text("e_backslash", "C:\\tmp\\n33.log"));
    ASSERT_EQ(0, sim_mom_set_text("f_empty", ""));
    ASSERT_EQ(0, sim_mom_set_text("g_lines", "one\ntwo"));
    std::string path = scratch_path("mom_script.tcl");
    ASSERT_EQ(0, sim_mom_write_script(path.c_str()));
    // Values are put in braces where these keep them exact, including the balanced inner pair, the
    // empty text and the line feed. The lone brace and the backslashes are escaped one by one
    // instead, so that running the script gives back the same texts.
    EXPECT_EQ("set mom_arr(0) 0.0\nset mom_arr(1) 1.0\nset mom_arr(2) 2.0\nset mom_arr(3) 3.0\n"
              "set mom_arr(4) 4.0\nset mom_arr(5) 5.0\nset mom_arr(6) 6.0\nset mom_arr(7) 7.0\n"
              "set mom_arr(8) 8.0\nset mom_arr(9) 9.0\nset mom_arr(10) 10.5\n"
              "set mom_b_plain {abc}\n"
              "set mom_c_braced {a {b} [c] $d}\n"
              "set mom_d_unbalanced x\\}y\n"
              "set mom_e_backslash C:\\\\tmp\\\\n33.log\n"
              "set mom_f_empty {}\n"
              "set mom_g_lines {one\ntwo}\n",
              file_text(path));
}

TEST_F(MomStoreTest, ScriptToAnUnwritablePathFails)
{
    // The folder does not exist, so the file cannot be created, and the failure must come back as
    // a status.
    EXPECT_EQ(SIM_ERR_FILE, sim_mom_write_script("/nonexistent-dir/x/mom.tcl"));
}
