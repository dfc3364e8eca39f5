// log_message: numbering, channels and the finished-text rule.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "run_log.h"
#include "test_stream_text.h"
#include "sim_control.h"
#include "uf_core.h"
#include "valtor.h"

namespace {

// Copies the listing by its reported length, so the returned string stays as it was while later
// messages are logged.
std::string listing()
{
    size_t length = 0;
    const char *text = sim_listing_text(&length);
    return std::string(text, length);
}

class RunLog : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The module state is one global shared by the tests; replacing it whole keeps one test's
        // error count from reaching the next, where numbering must start at 1.
        valtor = valtor_module{};
        sim_reset();
        UF_UI_open_listing_window();
    }
    void TearDown() override
    {
        if (valtor.log_file)
            std::fclose(valtor.log_file);
        // The global outlives the fixture, so no pointer to a closed stream may stay in it.
        valtor.log_file = nullptr;
    }
};

TEST_F(RunLog, ErrorsAreNumberedFromOneInBothChannels)
{
    valtor.log_file = std::tmpfile();
    ASSERT_NE(valtor.log_file, nullptr);

    // The numbers shown are a running count, not the codes passed: -60 gives 1, the note with code
    // 0 takes no number, and -11 gives 2.
    log_message(-60, "first %d\n", 20);
    log_message(0, "a note\n");
    log_message(-11, "second\n");

    EXPECT_EQ(valtor.error_count, 2);
    EXPECT_EQ(listing(), " Error 1 : first 20\n Error 2 : second\n");
    EXPECT_EQ(text_of_stream(valtor.log_file), "Error 1: first 20\na note\nError 2: second\n");
}

TEST_F(RunLog, WithoutALogNotesVanishAndErrorsStillCount)
{
    EXPECT_EQ(log_message(0, "note %s", "lost"), 0);
    EXPECT_EQ(listing(), "");
    EXPECT_EQ(valtor.error_count, 0);

    EXPECT_EQ(log_message(-1, "failed"), 0);
    EXPECT_EQ(valtor.error_count, 1);
    EXPECT_EQ(listing(), " Error 1 : failed");
}

TEST_F(RunLog, AFinishedTextIsWrittenAsComposed)
{
    valtor.log_file = std::tmpfile();
    ASSERT_NE(valtor.log_file, nullptr);
    const char *block = "N001G01X5F100%d%s\n";
    log_message(-11, "%s", block);
    EXPECT_EQ(listing(), std::string(" Error 1 : ") + block);
    EXPECT_EQ(text_of_stream(valtor.log_file), std::string("Error 1: ") + block);
}

TEST_F(RunLog, AnOverlongMessageIsCutNotOverrun)
{
    std::string path(5000, 'p');
    log_message(-2, "%s", path.c_str());
    std::string shown = listing();
    ASSERT_GT(shown.size(), std::string(" Error 1 : ").size());
    EXPECT_LT(shown.size(), path.size());
    // The prefix " Error 1 : " has 11 characters. The ASSERT_GT above has to come first: on a
    // shorter text the unsigned subtraction would wrap.
    EXPECT_EQ(shown.substr(11), std::string(shown.size() - 11, 'p'));
}

} // namespace
