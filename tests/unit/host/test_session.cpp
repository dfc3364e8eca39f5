/* Initialisation, failure texts, module, environment and release. */
#include <cstdlib>
#include <cstring>
#include <set>

#include "test_host_fixture.h"

using SessionTest = HostTest;

TEST_F(SessionTest, InitializeNestsAndTerminateWithoutInitializeFails)
{
    // Each successful initialise needs its own terminate: two of each balance, and the third
    // terminate finds nothing open.
    EXPECT_EQ(0, UF_initialize());
    EXPECT_EQ(0, UF_initialize());
    EXPECT_EQ(0, UF_terminate());
    EXPECT_EQ(0, UF_terminate());
    EXPECT_EQ(SIM_ERR_NOT_INITIALIZED, UF_terminate());
}

TEST_F(SessionTest, FailedInitializeGivesADescribedStatusUntilRestored)
{
    // The refusal set here lasts over any number of calls until it is set back to 0, which is why
    // the second initialise must fail like the first.
    sim_fail_initialize(SIM_ERR_INIT_REFUSED);
    EXPECT_EQ(SIM_ERR_INIT_REFUSED, UF_initialize());
    EXPECT_EQ(SIM_ERR_INIT_REFUSED, UF_initialize());
    EXPECT_EQ(SIM_ERR_NOT_INITIALIZED, UF_terminate()); /* the failed calls left nothing open */
    char message[UF_FAIL_MESSAGE_SIZE];
    ASSERT_EQ(0, UF_get_fail_message(SIM_ERR_INIT_REFUSED, message));
    EXPECT_EQ(nullptr, std::strstr(message, "Unknown"));
    sim_fail_initialize(0);
    EXPECT_EQ(0, UF_initialize());
    EXPECT_EQ(0, UF_terminate());
}

TEST_F(SessionTest, EveryHostStatusHasItsOwnText)
{
    // A set keeps equal texts once, so two statuses that shared a text would leave it smaller than
    // the number of statuses. The loop and the expected size both take the codes to be consecutive
    // from SIM_ERR_INIT_REFUSED to SIM_ERR_BAD_NAME; a status added beyond either end needs a new
    // end here.
    std::set<std::string> texts;
    for (int status = SIM_ERR_INIT_REFUSED; status <= SIM_ERR_BAD_NAME; ++status) {
        char message[UF_FAIL_MESSAGE_SIZE];
        ASSERT_EQ(0, UF_get_fail_message(status, message));
        EXPECT_EQ(nullptr, std::strstr(message, "Unknown")) << status;
        texts.insert(message);
    }
    EXPECT_EQ(static_cast<size_t>(SIM_ERR_BAD_NAME - SIM_ERR_INIT_REFUSED + 1), texts.size());
}

TEST_F(SessionTest, UnknownStatusGetsAGenericTextNamingIt)
{
    char message[UF_FAIL_MESSAGE_SIZE];
    ASSERT_EQ(0, UF_get_fail_message(12345, message));
    EXPECT_STREQ("Unknown host status 12345", message);
}

TEST_F(SessionTest, StylerStatusesTakeTheirRegisteredTextCutToTheBuffer)
{
    std::string long_text(300, 'x');
    ASSERT_EQ(0, sim_set_fail_text(SIM_STYLER_FIRST + 1, long_text.c_str()));
    char message[UF_FAIL_MESSAGE_SIZE];
    // Filled with a visible character so that the end of the text must come from the zero the call
    // writes and not from one that happened to lie in the buffer.
    std::memset(message, '#', sizeof message);
    ASSERT_EQ(0, UF_get_fail_message(SIM_STYLER_FIRST + 1, message));
    EXPECT_EQ(std::string(UF_FAIL_MESSAGE_SIZE - 1, 'x'), message);
    // Texts can be registered for the styler's range only. One past its end is refused, and so is
    // a status of the host's own, whose text therefore cannot be replaced.
    EXPECT_EQ(SIM_ERR_BAD_COUNT, sim_set_fail_text(SIM_STYLER_LAST + 1, "x"));
    EXPECT_EQ(SIM_ERR_BAD_COUNT, sim_set_fail_text(SIM_ERR_FILE, "replaced"));
}

TEST_F(SessionTest, ModuleDefaultsToMachiningAndFollowsTheSetting)
{
    int module = 0;
    ASSERT_EQ(0, UF_ask_application_module(&module));
    EXPECT_EQ(UF_APP_CAM, module);
    sim_set_module(1);
    ASSERT_EQ(0, UF_ask_application_module(&module));
    EXPECT_EQ(1, module);
}

TEST_F(SessionTest, TranslateVariableLooksAtTheHostBeforeTheProcess)
{
#ifdef _WIN32
    _putenv("H33_TEST_BOTH=process");
    _putenv("H33_TEST_PROCESS=process");
#else
    setenv("H33_TEST_BOTH", "process", 1);
    setenv("H33_TEST_PROCESS", "process", 1);
#endif
    ASSERT_EQ(0, sim_set_env("H33_TEST_BOTH", "host"));
    ASSERT_EQ(0, sim_set_env("H33_TEST_HOST", "host only"));
    struct lookup {
        const char *name;
        const char *expected; /* NULL: undefined */
    };
    // The first name is defined in both places with different values, so the answer shows which
    // was asked first; the next two show that either place alone is enough.
    const lookup cases[] = {{"H33_TEST_BOTH", "host"},
                            {"H33_TEST_PROCESS", "process"},
                            {"H33_TEST_HOST", "host only"},
                            {"H33_TEST_NOWHERE", nullptr}};
    for (const lookup &c : cases) {
        // Starts as a pointer that is not null, so that an undefined name passes only if the call
        // writes the null itself. The status is 0 in that case too, and the null is the one sign
        // that the name is undefined.
        char *value = reinterpret_cast<char *>(1);
        ASSERT_EQ(0, UF_translate_variable(c.name, &value)) << c.name;
        if (c.expected)
            EXPECT_STREQ(c.expected, value) << c.name;
        else
            EXPECT_EQ(nullptr, value) << c.name;
    }
}

TEST_F(SessionTest, ReleaseIsAHostTextReleasedWithFree)
{
    char *release = nullptr;
    ASSERT_EQ(0, UF_get_release(&release));
    ASSERT_NE(nullptr, release);
    EXPECT_STREQ("H33 simulated host 1.0", release);
    // The text belongs to the caller once returned, who gives it back with UF_free; a null pointer
    // is accepted there as well.
    UF_free(release);
    UF_free(nullptr);
}
