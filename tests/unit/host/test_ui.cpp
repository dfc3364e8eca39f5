/* Boxes, listing, file box and parameter menu as a plug-in meets them. */
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "test_host_fixture.h"
#include "ui/ui_answers.h"

namespace {

/* The dialogs may not find a user to ask: standard input is empty. */
class UiTest : public HostTest {
protected:
    void SetUp() override
    {
        // With the null device as standard input, a dialog that has no prepared answer and turns
        // to the user meets the end of the input at once instead of waiting for a key. The
        // redirection holds for the whole process, so it also outlasts the test that made it.
        HostTest::SetUp();
#ifdef _WIN32
        ASSERT_NE(nullptr, std::freopen("NUL", "r", stdin));
#else
        ASSERT_NE(nullptr, std::freopen("/dev/null", "r", stdin));
#endif
    }
};

char menu_labels[7][UF_UI_MENU_LABEL_SIZE] = {"REVERSE",  "MAX FEED",  "ACC",  "CENTRIPETAL",
                                              "ARC DIST", "FEED CODE", "SEQNO"};

} // namespace

TEST_F(UiTest, FileboxAcceptsThePreparedPath)
{
    ASSERT_EQ(0, sim_set_filebox_answer("/data/part.ptp"));
    // The old text lets the comparison show that the answer replaced it.
    char path[UF_UI_FILEBOX_PATH_SIZE] = "old";
    int response = 0;
    ASSERT_EQ(0, UF_UI_create_filebox("prompt", "title", "*.ptp", nullptr, path, &response));
    EXPECT_EQ(UF_UI_OK, response);
    EXPECT_STREQ("/data/part.ptp", path);
}

TEST_F(UiTest, FileboxIsCancelledWhenToldOrWithNoOneToAsk)
{
    for (bool told : {true, false}) {
        // Forgets the answer of the round before, so that the second round is cancelled because
        // nobody answers and not because it was told to.
        sim_reset_ui();
        if (told)
            sim_set_filebox_cancel();
        char path[UF_UI_FILEBOX_PATH_SIZE] = "old";
        int response = 0;
        ASSERT_EQ(0, UF_UI_create_filebox("prompt", "title", "*", nullptr, path, &response));
        EXPECT_EQ(UF_UI_CANCEL, response) << told;
        EXPECT_STREQ("", path) << told;
    }
}

TEST_F(UiTest, FileboxRefusesAPathThatDoesNotFitInsteadOfCuttingIt)
{
    struct path_case {
        size_t length;
        bool fits;
    };
    const path_case cases[] = {{UF_UI_FILEBOX_PATH_SIZE - 1, true},
                               {UF_UI_FILEBOX_PATH_SIZE, false}};
    for (const path_case &c : cases) {
        // The slash and length - 1 letters make exactly c.length characters. The longest path that
        // fits is one less than the buffer, whose last byte holds the terminating zero.
        std::string answer = "/" + std::string(c.length - 1, 'p');
        ASSERT_EQ(0, sim_set_filebox_answer(answer.c_str()));
        char path[UF_UI_FILEBOX_PATH_SIZE];
        int response = 0;
        int status = UF_UI_create_filebox("p", "t", "*", nullptr, path, &response);
        if (c.fits) {
            EXPECT_EQ(0, status);
            EXPECT_EQ(UF_UI_OK, response);
            EXPECT_EQ(answer, path);
        } else {
            // The refusal shows in all three results: the status, the response and the emptied
            // path. A caller that looks at only one of them still does not take a shortened path
            // for the user's choice.
            EXPECT_EQ(SIM_ERR_PATH_TOO_LONG, status);
            EXPECT_EQ(UF_UI_CANCEL, response);
            EXPECT_STREQ("", path);
        }
    }
}

TEST_F(UiTest, MenuTakesThePreparedValues)
{
    const double answer[7] = {90, 1000, 40, 4, 30, 0, 1};
    sim_set_menu_answer(7, answer);
    // Each starting value differs from its prepared answer, so a field that was passed over shows.
    double values[7] = {100, 1200, 50, 5, 50, 1, 0};
    int work[16] = {};
    // uc1609 gives 4 when the values are accepted and 2 when the menu is cancelled.
    EXPECT_EQ(4, uc1609("Parameters", menu_labels, 7, values, work));
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(answer[i], values[i]) << i;
}

TEST_F(UiTest, MenuKeepsValuesBeyondAShortAnswer)
{
    // Two answers for three fields: the first two are replaced, and the third keeps the 3 it was
    // called with.
    const double answer[2] = {7, 8};
    sim_set_menu_answer(2, answer);
    double values[3] = {1, 2, 3};
    int work[16] = {};
    EXPECT_EQ(4, uc1609("Parameters", menu_labels, 3, values, work));
    EXPECT_EQ(7, values[0]);
    EXPECT_EQ(8, values[1]);
    EXPECT_EQ(3, values[2]);
}

TEST_F(UiTest, MenuIsCancelledWhenToldWithNoOneToAskOrWhenInvalid)
{
    struct menu_case {
        bool told;
        int count;
    };
    // The last two rows have counts that a menu cannot take, none and 15. They must end like a
    // cancelled menu, and the arrays below have 15 places so that even the larger count stays
    // inside them.
    const menu_case cases[] = {{true, 7}, {false, 7}, {false, 0}, {false, 15}};
    for (const menu_case &c : cases) {
        sim_reset_ui();
        if (c.told)
            sim_set_menu_cancel();
        char labels[15][UF_UI_MENU_LABEL_SIZE] = {};
        double values[15] = {1, 2, 3, 4, 5, 6, 7};
        int work[16] = {};
        EXPECT_EQ(2, uc1609("Parameters", labels, c.count, values, work)) << c.told << c.count;
        // A cancelled menu leaves the caller's values alone; the first and the last of the seven
        // are looked at.
        EXPECT_EQ(1, values[0]);
        EXPECT_EQ(7, values[6]);
    }
}

TEST_F(UiTest, ResetForgetsTheAnswers)
{
    ASSERT_EQ(0, sim_set_filebox_answer("/x"));
    ASSERT_EQ(0, sim_set_dialog_actions("/actions.txt"));
    EXPECT_STREQ("/actions.txt", sim_dialog_actions_path());
    // The full reset forgets the prepared path as well as the actions file, so the file box
    // afterwards has no answer, finds standard input empty and is cancelled.
    sim_reset();
    EXPECT_EQ(nullptr, sim_dialog_actions_path());
    char path[UF_UI_FILEBOX_PATH_SIZE];
    int response = 0;
    ASSERT_EQ(0, UF_UI_create_filebox("p", "t", "*", nullptr, path, &response));
    EXPECT_EQ(UF_UI_CANCEL, response);
}

TEST_F(UiTest, TranscriptKeepsMessagesWholeAndNamesTheirKind)
{
    std::string path = scratch_path("transcript.txt");
    ASSERT_EQ(0, sim_set_transcript_file(path.c_str()));
    // Raw output keeps the Cyrillic bytes of the dialog text as they were passed, in code page
    // 1251; without it the transcript would hold them in UTF-8.
    sim_set_raw(1);
    const char *texts[] = {"\xC2\xED\xE8\xEC\xE0\xED\xE8\xE5 ! \n line two"};
    int response = 0;
    EXPECT_EQ(0, uc1601("first\nsecond", 1));
    EXPECT_EQ(0, uc1601("noted", 0));
    EXPECT_EQ(
        0, UF_UI_message_dialog("Valtor", UF_UI_MESSAGE_WARNING, texts, 1, 1, nullptr, &response));
    EXPECT_EQ(0, UF_UI_display_nonmodal_msg("VALTOR", "note\n", 1));
    EXPECT_EQ(0, UF_UI_set_status("status text"));
    EXPECT_EQ(0, UF_print_syslog("log line", 0));
    // The transcript is detached before it is read back, so that the file is complete whether or
    // not the host writes each line through at once.
    sim_set_transcript_file(nullptr);
    // Each entry gets a line feed of its own after the text. The nonmodal note already ends with
    // one, so it is followed by an empty line.
    EXPECT_EQ("[uc1601 1] first\nsecond\n"
              "[uc1601 0] noted\n"
              "[message_dialog Valtor type=0] \xC2\xED\xE8\xEC\xE0\xED\xE8\xE5 ! \n line two\n"
              "[nonmodal VALTOR] note\n\n"
              "[status] status text\n"
              "[syslog] log line\n",
              file_text(path));
}

TEST_F(UiTest, TranscriptIsConvertedUnlessRaw)
{
    std::string path = scratch_path("transcript_utf8.txt");
    ASSERT_EQ(0, sim_set_transcript_file(path.c_str()));
    uc1601("\xD2\xE5\xF1\xF2", 0); /* "Тест" */
    sim_set_transcript_file(nullptr);
    // The four letters, one byte each in code page 1251, become two bytes each in UTF-8.
    EXPECT_EQ("[uc1601 0] \xD0\xA2\xD0\xB5\xD1\x81\xD1\x82\n", file_text(path));
}

TEST_F(UiTest, ListingKeepsRawBytesAndPrintsThemConverted)
{
    std::string path = scratch_path("listing.txt");
    ASSERT_EQ(0, sim_set_listing_file(path.c_str()));
    ASSERT_EQ(0, UF_UI_open_listing_window());
    testing::internal::CaptureStdout();
    // One line is written in two pieces, which must join without anything between them. The kept
    // listing and its file hold the bytes as passed, and only the copy on standard output is
    // converted.
    ASSERT_EQ(0, UF_UI_write_listing_window("\xD1\xF3\xEC\xEC\xE0 ")); /* "Сумма " */
    ASSERT_EQ(0, UF_UI_write_listing_window("= 1\n"));
    std::string printed = testing::internal::GetCapturedStdout();
    sim_set_listing_file(nullptr);
    const std::string raw = "\xD1\xF3\xEC\xEC\xE0 = 1\n";
    size_t length = 0;
    const char *listing = sim_listing_text(&length);
    EXPECT_EQ(raw, std::string(listing, length));
    EXPECT_EQ(raw, file_text(path));
    EXPECT_EQ("\xD0\xA1\xD1\x83\xD0\xBC\xD0\xBC\xD0\xB0 = 1\n", printed);
}

TEST_F(UiTest, CappedListingKeepsItsTailAndStillCopiesEverything)
{
    std::string path = scratch_path("listing_capped.txt");
    ASSERT_EQ(0, sim_set_listing_file(path.c_str()));
    sim_keep_listing_tail(16);
    std::string written;
    std::vector<std::string> kept_after;
    // Failures are collected and judged after the loop, because standard output is captured during
    // it and the test framework's own reports would get into the text that is compared.
    std::vector<int> failed_writes;
    testing::internal::CaptureStdout();
    for (int i = 0; i < 200; ++i) {
        std::string piece = "line " + std::to_string(i) + "\n";
        int status = UF_UI_write_listing_window(piece.c_str());
        written += piece;
        if (status != 0)
            failed_writes.push_back(i);
        size_t length = 0;
        const char *kept = sim_listing_text(&length);
        // Copied at once, because the next write may change or move the text behind the pointer.
        kept_after.emplace_back(kept, length);
    }
    std::string printed = testing::internal::GetCapturedStdout();
    sim_set_listing_file(nullptr);
    EXPECT_TRUE(failed_writes.empty());
    EXPECT_EQ(written, printed);
    EXPECT_EQ(written, file_text(path));
    size_t end = 0;
    for (int i = 0; i < 200; ++i) {
        // The length of everything written up to and including piece i. The first three pieces
        // have 7 bytes each, so after the third the end is 21, and between 16 and 21 bytes must be
        // kept.
        end += ("line " + std::to_string(i) + "\n").size();
        const std::string &kept = kept_after[static_cast<size_t>(i)];
        /* At least the cap, at most twice it, always the latest bytes. */
        EXPECT_GE(kept.size(), std::min<size_t>(16, end)) << i;
        EXPECT_LE(kept.size(), 32u) << i;
        // What is kept must be the end of what was written so far: with 16 of 21 bytes kept, it is
        // compared with the 16 bytes from offset 5 on.
        EXPECT_EQ(written.substr(end - kept.size(), kept.size()), kept) << i;
    }
}

TEST_F(UiTest, DialogDirectoryIsAHostText)
{
    char *directory = nullptr;
    ASSERT_EQ(0, UF_UI_ask_dialog_directory(12, &directory));
    ASSERT_NE(nullptr, directory);
    EXPECT_GT(std::strlen(directory), 0u);
    UF_free(directory);
}
