/* Interactive conversion on the simulated host: file box, parameter menu,
 * the listing, and the time figures it shows. */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "conversion_driver.h"
#include "interactive.h"
#include "run_report.h"
#include "sim_control.h"
#include "test_scratch_folder.h"
#include "uf_core.h"
#include "valtor.h"

namespace {

const std::string equals_line(60, '=');

std::string read_all(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

const double initial_values[7] = {100, 1200, 50, 5, 100, 0, 1};

class Interactive : public ::testing::Test {
protected:
    std::string dir, source, output, transcript_path;

    void SetUp() override
    {
        dir = fresh_scratch_folder().string();
        source = dir + "/p1.ptp";
        output = source + "_n33.up";
        transcript_path = dir + "/transcript.txt";
        std::filesystem::copy_file(H33_TEST_DATA "/entry_basic.ptp", source);
        fresh_host();
    }

    void fresh_host()
    {
        sim_reset();
        sim_set_raw(1);
        ASSERT_EQ(sim_set_transcript_file(transcript_path.c_str()), 0);
        sim_set_module(1);
        valtor = valtor_module{};
    }

    /* Runs with the file box answered by `path` and the menu by `values`. */
    int run(const std::string &path, const double values[7])
    {
        fresh_host();
        sim_set_filebox_answer(path.c_str());
        sim_set_menu_answer(7, values);
        return run_interactive();
    }

    static std::string listing()
    {
        size_t length = 0;
        const char *text = sim_listing_text(&length);
        return text ? std::string(text, length) : std::string();
    }

    std::string transcript() const { return read_all(transcript_path); }
};

TEST_F(Interactive, CancelledFileBoxDoesNothing)
{
    sim_set_filebox_cancel();
    EXPECT_EQ(run_interactive(), interactive_done);
    EXPECT_EQ(listing(), "");
    EXPECT_EQ(transcript().find("uc1609"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(output));
}

TEST_F(Interactive, NoDialogDirectory)
{
    /* The host takes the dialog directory from the working directory; a
     * removed working directory leaves it without one. */
    std::filesystem::path here = std::filesystem::current_path();
    std::string gone = dir + "/gone";
    std::filesystem::create_directory(gone);
    std::filesystem::current_path(gone);
    std::filesystem::remove(gone);
    sim_set_filebox_answer(source.c_str());
    sim_set_menu_answer(7, initial_values);
    int result = run_interactive();
    std::filesystem::current_path(here);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(transcript().find("filebox"), std::string::npos);
    EXPECT_EQ(listing(), "");
}

TEST_F(Interactive, FailingFileBox)
{
    /* The host refuses a path longer than its buffer. */
    sim_set_filebox_answer((dir + "/" + std::string(300, 'p')).c_str());
    sim_set_menu_answer(7, initial_values);
    EXPECT_EQ(run_interactive(), interactive_no_file_box);
    EXPECT_EQ(listing(), "");
}

TEST_F(Interactive, CancelledMenuConvertsNothing)
{
    sim_set_filebox_answer(source.c_str());
    sim_set_menu_cancel();
    EXPECT_EQ(run_interactive(), interactive_menu_cancelled);
    EXPECT_EQ(listing(), "");
    EXPECT_FALSE(std::filesystem::exists(output));
    /* The menu offered the seven labels with their initial values. */
    EXPECT_NE(transcript().find("[uc1609 Введите параметры преобразования cancelled] "
                                "REVERSE(mm/') = 100\nFEED_MAX(mm/') = 1200\n"
                                "ACC(mm/(s^2) = 50\nARC ACC= = 5\nARC DIST(mm)= = 100\n"
                                "SEQNO(0,..,5) = 0\nARC SLWND(0,1) = 1\n"),
              std::string::npos)
        << transcript();
}

TEST_F(Interactive, MenuRanges)
{
    struct Case {
        int item; /* 0 to 5 */
        double typed;
        float stored; /* for item 5 (SEQNO): the numbering switch */
    };
    // clang-format off
    const std::vector<Case> cases = {
        {0, 1.0, 100.0f},     {0, 1200.0, 1200.0f}, {0, 1.5, 1.5f},      {0, 1200.5, 100.0f},
        {1, 20.0, 20.0f},     {1, 2400.0, 2400.0f}, {1, 19.9, 1200.0f},  {1, 2401.0, 1200.0f},
        {2, 1.0, 1.0f},       {2, 0.5, 50.0f},      {2, 2400.0, 2400.0f}, {2, 2500.0, 50.0f},
        {3, 1.0, 5.0f},       {3, 1.25, 1.25f},     {3, 1200.0, 1200.0f}, {3, 1201.0, 5.0f},
        {4, 0.16, 0.16f},     {4, 9998.0, 9998.0f}, {4, 0.15, 100.0f},   {4, 9999.0, 100.0f},
        {5, 0.0, 0.0f},       {5, 1.0, 1.0f},       {5, 2.7, 1.0f},      {5, 3.0, 0.0f},
        {5, 3.9, 0.0f},       {5, 4.0, 1.0f},       {5, 5.0, 1.0f},      {5, 6.0, 0.0f},
        {5, -1.0, 0.0f},      {5, 5.5, 0.0f},       {1, std::nan(""), 1200.0f},
    };
    // clang-format on
    for (const Case &c : cases) {
        double values[7];
        std::copy(initial_values, initial_values + 7, values);
        values[c.item] = c.typed;
        ASSERT_EQ(run(source, values), 0);
        const conversion_settings &s = valtor.settings;
        const float stored[6] = {s.reverse_feed_limit, s.max_feed,
                                 s.acceleration,       s.centripetal_acceleration,
                                 s.arc_brake_distance, (float)s.five_digit_numbering};
        EXPECT_EQ(stored[c.item], c.stored) << "item " << c.item + 1 << " = " << c.typed;
        EXPECT_EQ(s.feed_coding, 0);
    }
}

TEST_F(Interactive, ItemSevenChangesNothing)
{
    std::string reference;
    for (double slowdown : {1.0, 0.0, 0.5, 7.0, -3.0}) {
        double values[7];
        std::copy(initial_values, initial_values + 7, values);
        values[6] = slowdown;
        ASSERT_EQ(run(source, values), 0);
        std::string out = read_all(output);
        if (reference.empty())
            reference = out;
        EXPECT_EQ(out, reference) << slowdown;
    }
    EXPECT_FALSE(reference.empty());
}

TEST_F(Interactive, ListingOfAConversion)
{
    /* One move of 36 000 mm at 600 mm/min from and to a standstill at
     * 50 mm/s^2: 0.2 s up, 0.2 s down over 1 mm each, 35 998 mm at
     * 9.9999996 mm/s: 3600.2 s, shown as 3600 s, 60.0 min, 1 h and 0.0 min
     * (60.0033 min is 1.00006 h). */
    {
        std::ofstream program(source, std::ios::binary | std::ios::trunc);
        program << "ENTRY TEST PART\n%\nN1G01X3600000F600\nN2M30\n";
    }
    ASSERT_EQ(run(source, initial_values), 0);
    const converter_state &s = valtor.state;
    char *release = nullptr;
    ASSERT_EQ(UF_get_release(&release), 0);
    std::string release_text = release;
    UF_free(release);

    const char sums[] =
        "\n Контрольные суммы:\n SUMX =  36000.00 mm\n SUMY =      0.00 mm\n SUMZ =      0.00 mm\n";
    const char time_line[] =
        "\n Время выполнения программы -> \n       3600 (сек ) = 60.0 (мин) = 1 (ч) 0.0 (мин)\n";
    std::string converted = read_all(output);
    std::string expected = "\n Релиз Unigraphics - " + release_text + " \n#" + equals_line +
                           "\n Преобразование управляющей программы в формат Н33 ........." +
                           "\n\t Исходной файл = " + source + " \n\t Выходной файл = " + output +
                           " " +
                           "\n\t Максимально допустимая подача при полном реверсе (мм/мин)= 100 "
                           "\n\t Максимально допустимая подача холостого хода (мм/мин)= 1200 "
                           "\n\t Ускорение (мм/(сек*сек))= 50 "
                           "\n\t Центростремительное ускорение (мм/(сек*сек))= 5 "
                           "\n\t Дистанция для торможения на окружности (мм)= 100.00 "
                           "\n\t Нумерация кадров = 0 \n" +
                           std::string(sums) + time_line +
                           "\n Общее число ошибок допущенных при преобразовании:= 0 \n#" +
                           equals_line + "\n" + converted;
    EXPECT_EQ(listing(), expected);
    EXPECT_EQ(s.sum_x, 36000.0f);
    /* Plain feeds. */
    EXPECT_EQ(converted, "ENTRY TEST PART\n%\nN001G01X3600000F600\nN002F0000\nN003M30\n");

    /* Sums and time were also shown in acknowledged boxes. */
    std::string boxes = transcript();
    EXPECT_NE(boxes.find("[uc1601 1] " + std::string(sums)), std::string::npos) << boxes;
    EXPECT_NE(boxes.find("[uc1601 1] " + std::string(time_line)), std::string::npos);
}

/* The time listed is that of the program written, not of the source: the
 * source's F2400 is cut to the highest feed, 1200 mm/min (19.9999992 mm/s
 * with the estimate's constant).  One move of 36 000 mm from and to a
 * standstill at 50 mm/s^2: 0.4 s up and 0.4 s down over 4 mm each, 35 992 mm
 * at speed: 1799.6 + 0.8 = 1800.4 s, listed as 1800 s, 30.0 min, 0 h and
 * 30.0 min.  (Timed at the source's 2400 mm/min it would be 900.8 s.) */
TEST_F(Interactive, ListedTimeIsThatOfTheProgramWritten)
{
    {
        std::ofstream program(source, std::ios::binary | std::ios::trunc);
        program << "ENTRY TEST PART\n%\nN1G01X3600000F2400\nN2M30\n";
    }
    ASSERT_EQ(run(source, initial_values), 0);
    EXPECT_EQ(read_all(output), "ENTRY TEST PART\n%\nN001G01X3600000F1200\nN002F0000\nN003M30\n");
    EXPECT_NEAR(valtor.state.program_time, 1800.4, 0.001);
    const char time_line[] =
        "\n Время выполнения программы -> \n       1800 (сек ) = 30.0 (мин) = 0 (ч) 30.0 (мин)\n";
    EXPECT_NE(listing().find(time_line), std::string::npos) << listing();
}

TEST_F(Interactive, MissingSourceListsWhatExists)
{
    struct Case {
        const char *what;
        bool old_output;
        int result;
    };
    const std::vector<Case> cases = {
        {"no earlier output", false, interactive_not_listed},
        {"earlier output", true, interactive_done},
    };
    std::string missing = dir + "/gone.ptp";
    std::string missing_output = missing + "_n33.up";
    /* An earlier output with a line of 300 characters, which is listed in
     * pieces, and a last line without a line feed, which is not listed. */
    std::string long_line = "N001" + std::string(296, 'A') + "\n";
    for (const Case &c : cases) {
        std::filesystem::remove(missing_output);
        if (c.old_output)
            std::ofstream(missing_output, std::ios::binary) << long_line << "N002M30";
        EXPECT_EQ(run(missing, initial_values), c.result) << c.what;
        std::string list = listing();
        EXPECT_NE(transcript().find("[uc1601 1] Ptp_to_up\nОшибка открытия исходной программы"),
                  std::string::npos)
            << c.what;
        EXPECT_EQ(list.find("Контрольные суммы"), std::string::npos) << c.what;
        std::string tail =
            "\n Общее число ошибок допущенных при преобразовании:= 0 \n#" + equals_line + "\n";
        if (c.old_output)
            tail += long_line;
        else
            tail += "\n Невозможно отобразить файл= " + missing_output + " \n";
        ASSERT_GE(list.size(), tail.size()) << c.what;
        EXPECT_EQ(list.substr(list.size() - tail.size()), tail) << c.what;
    }
}

TEST_F(Interactive, OutputNotCreatable)
{
    std::filesystem::create_directory(output); /* a directory takes the output's name */
    EXPECT_EQ(run(source, initial_values), 0);
    EXPECT_NE(transcript().find("[uc1601 1] Ptp_to_up\nОшибка создания выходной программы"),
              std::string::npos)
        << transcript();
    EXPECT_EQ(listing().find("Контрольные суммы"), std::string::npos);
}

TEST_F(Interactive, LongPathsCutMessagesNotPaths)
{
    /* A source path of 250 characters: the header lines are cut to their
     * 255 characters, yet the output keeps the whole path plus "_n33.up". */
    std::string sub = dir + "/";
    sub += std::string(250 - sub.size() - 4, 'q');
    std::string long_source = sub + ".ptp";
    ASSERT_EQ(long_source.size(), 250u);
    std::filesystem::copy_file(source, long_source);
    ASSERT_EQ(run(long_source, initial_values), 0);
    EXPECT_TRUE(std::filesystem::exists(long_source + "_n33.up"));
    std::string list = listing();
    std::string cut = ("\n\t Выходной файл = " + long_source + "_n33.up ").substr(0, 255);
    EXPECT_NE(list.find(cut + "\n\t Максимально"), std::string::npos);
}

/* The time figures: minutes, whole hours and remaining minutes. */
TEST(TimeFigures, InteractiveAndPostRules)
{
    struct Case {
        float seconds;
        float minutes;
        int32_t hours;
        float interactive_rest, post_rest;
        const char *shown; /* the interactive line's figures */
    };
    /* Worked out separately in single and double precision:
     * interactive M = T/60, M/60 and its fraction in single, the fraction
     * times 60 in double; post m = T/60 in double, the remainder
     * (m/60 - h) * 60 in double. */
    const std::vector<Case> cases = {
        {125.0f, 2.0833332538604736f, 0, 2.0833332538604736f, 2.0833332538604736f,
         "       125 (сек ) = 2.1 (мин) = 0 (ч) 2.1 (мин)"},
        {7199.0f, 119.98332977294922f, 1, 59.98332595825195f, 59.98332977294922f,
         "      7199 (сек ) = 120.0 (мин) = 1 (ч) 60.0 (мин)"},
        {3725.0f, 62.08333206176758f, 1, 2.0833325386047363f, 2.083332061767578f,
         "      3725 (сек ) = 62.1 (мин) = 1 (ч) 2.1 (мин)"},
        {0.0f, 0.0f, 0, 0.0f, 0.0f, "         0 (сек ) = 0.0 (мин) = 0 (ч) 0.0 (мин)"},
    };
    for (const Case &c : cases) {
        float minutes, rest;
        int32_t hours;
        interactive_time_figures(c.seconds, &minutes, &hours, &rest);
        EXPECT_EQ(minutes, c.minutes) << c.seconds;
        EXPECT_EQ(hours, c.hours) << c.seconds;
        EXPECT_EQ(rest, c.interactive_rest) << c.seconds;
        char line[128];
        snprintf(line, sizeof line, "%10.0f (сек ) = %.1f (мин) = %d (ч) %.1f (мин)", c.seconds,
                 minutes, (int)hours, rest);
        EXPECT_STREQ(line, c.shown);

        post_time_figures(c.seconds, &minutes, &hours, &rest);
        EXPECT_EQ(minutes, c.minutes) << c.seconds;
        EXPECT_EQ(hours, c.hours) << c.seconds;
        EXPECT_EQ(rest, c.post_rest) << c.seconds;
    }
}

} // namespace
