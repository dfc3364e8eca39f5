// The plug-ins' shared start of a post call (host/plugin_session.cpp):
// what report_status shows for each kind of status, and what
// ask_mom_session gives for a parameter that names the session and for
// one that does not.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "test_host_fixture.h"
#include "plugin_session.h"

namespace {

/* Status lines reach standard error only with the host's verbose output. */
class PluginSessionTest : public HostTest {
protected:
    // The base set-up comes first and the verbose switch after it, so that nothing the base does
    // to the host's settings can undo the switch. The expectations on captured standard error
    // below need it.
    void SetUp() override
    {
        HostTest::SetUp();
        sim_set_verbose(1);
    }
};

TEST_F(PluginSessionTest, ReportStatusShowsTheHostTextOnTheStatusLineAndStandardError)
{
    ASSERT_EQ(0, sim_set_fail_text(SIM_STYLER_FIRST + 2, "Template unreadable"));
    std::string long_text(200, 'y');
    ASSERT_EQ(0, sim_set_fail_text(SIM_STYLER_FIRST + 3, long_text.c_str()));
    // One byte of the buffer goes to the terminating zero, so a longer text shows its first
    // UF_FAIL_MESSAGE_SIZE - 1 characters. The 200 letters registered above must stay longer than
    // that for the case to test the cut.
    const std::string cut(UF_FAIL_MESSAGE_SIZE - 1, 'y');
    struct status_case {
        const char *name;
        int status;
        std::string shown; // the text on the status line and on its own line after it
    };
    const std::vector<status_case> cases = {
        {"a host status", SIM_ERR_BAD_PARAM,
         "The user-function parameter does not name a MOM session"},
        {"a registered styler status", SIM_STYLER_FIRST + 2, "Template unreadable"},
        {"a registered text longer than the buffer", SIM_STYLER_FIRST + 3, cut},
        {"a status the host does not know", 4711, "Unknown host status 4711"},
        {"a negative status", -3, "Unknown host status -3"},
    };
    for (const status_case &c : cases) {
        SCOPED_TRACE(c.name);
        testing::internal::CaptureStderr();
        report_status(c.status);
        EXPECT_EQ("[status] " + c.shown + "\n" + c.shown + "\n",
                  testing::internal::GetCapturedStderr());
    }
    // Status 0 means success and must print nothing, not even an empty status line.
    testing::internal::CaptureStderr();
    report_status(0);
    EXPECT_EQ("", testing::internal::GetCapturedStderr());
}

TEST_F(PluginSessionTest, ReportStatusOfNamesWhatTheStatusIsAbout)
{
    const std::string text = "MOM array element does not exist";
    const std::string long_subject(300, 's');
    struct subject_case {
        const char *name;
        const char *subject;
        std::string shown;
    };
    // The subject follows the host's text after a colon and a blank. A null subject drops the
    // separator too, and a long one is cut to subject_size - 1 characters while the host's text
    // before it stays whole.
    const std::vector<subject_case> cases = {
        {"an element", "mom_ugpost_param(10)", text + ": mom_ugpost_param(10)"},
        {"no subject", nullptr, text},
        {"a subject longer than its capacity", long_subject.c_str(),
         text + ": " + std::string(subject_size - 1, 's')},
    };
    for (const subject_case &c : cases) {
        SCOPED_TRACE(c.name);
        testing::internal::CaptureStderr();
        report_status_of(SIM_ERR_NO_ELEMENT, c.subject);
        EXPECT_EQ("[status] " + c.shown + "\n" + c.shown + "\n",
                  testing::internal::GetCapturedStderr());
    }
}

/* readable_elements counts the elements that read from the first on. */
TEST_F(PluginSessionTest, ReadableElementsCountsFromTheFirst)
{
    const double values[6] = {1, 2, 3, 4, 5, 6};
    ASSERT_EQ(0, sim_mom_set_array("three", 3, values));
    ASSERT_EQ(0, sim_mom_set_array("six", 6, values));
    // The number asked for is an upper limit: "three" asked for 5 gives 3 because its fourth
    // element does not read, and asked for 2 gives 2 although a third exists. An array that was
    // never set gives 0. The last row asks for more than max_probed_elements and must still stop
    // at the sixth element.
    struct count_case {
        const char *name;
        int asked, readable;
    } cases[] = {
        {"three", 5, 3},
        {"three", 3, 3},
        {"three", 2, 2},
        {"six", 5, 5},
        {"none", 4, 0},
        {"six", 0, 0},
        {"six", max_probed_elements + 5, 6},
    };
    for (const count_case &c : cases)
        EXPECT_EQ(c.readable, readable_elements(mom, c.name, c.asked)) << c.name << " " << c.asked;
}

TEST_F(PluginSessionTest, AskMomSessionGivesTheHandleOrRefusesWithItsMessage)
{
    UF_MOM_id_t session = nullptr;
    // Starts as a text so that the null expected after a success must have been written by the
    // call.
    const char *failure = "not set";
    testing::internal::CaptureStderr();
    EXPECT_EQ(0, ask_mom_session(sim_mom_param(), &session, &failure));
    EXPECT_EQ("", testing::internal::GetCapturedStderr());
    EXPECT_EQ(mom, session);
    EXPECT_EQ(nullptr, failure);

    char wrong[] = "no session here";
    testing::internal::CaptureStderr();
    EXPECT_EQ(SIM_ERR_BAD_PARAM, ask_mom_session(wrong, &session, &failure));
    // The capture is ended before the first assertion on the refusal, because an ASSERT that fails
    // leaves the test at once and would leave standard error captured.
    const std::string shown = testing::internal::GetCapturedStderr();
    ASSERT_NE(nullptr, failure);
    EXPECT_STREQ("Don't get the TCL interpreter id from the ufusr param\nDLL terminated...",
                 failure);
    // The refusal reports twice, the host's text on the status line and the plug-in's own message
    // through uc1601, so each is searched for by itself in the output.
    EXPECT_NE(std::string::npos,
              shown.find("[status] The user-function parameter does not name a MOM session\n"))
        << shown;
    EXPECT_NE(std::string::npos, shown.find("[uc1601 1] Don't get the TCL interpreter id"))
        << shown;
}

} // namespace
