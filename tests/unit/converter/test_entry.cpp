/* The post run through ufusr: MOM variables in, listing, boxes, run log and
 * MOM results out, on the simulated host. */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "conversion_driver.h"
#include "sim_control.h"
#include "test_scratch_folder.h"
#include "uf_core.h"
#include "valtor.h"

extern "C" void ufusr(char *param, int *retcode, int param_len);
extern "C" int ufusr_ask_unload(void);

namespace {

const std::string star_line =
    "#********************************************************************";

std::string read_all(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_text(const std::string &path, const char *text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

/* Replaces every local time text ("Www Mmm dd hh:mm:ss yyyy\n") by
 * "<time>\n" after checking its form. */
std::string without_times(const std::string &text)
{
    static const std::regex stamp(
        "(Sun|Mon|Tue|Wed|Thu|Fri|Sat) (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) "
        "[ 123][0-9] [0-2][0-9]:[0-5][0-9]:[0-6][0-9] [0-9]{4}\n");
    return std::regex_replace(text, stamp, "<time>\n");
}

/* A program whose time is worked out by hand: one move of 36 000 mm at
 * 600 mm/min (9.9999996 mm/s with the estimate's 0.016666666) from and to a
 * standstill, 50 mm/s^2: 0.2 s to speed up, 0.2 s to slow down over 1 mm
 * each, 35 998 mm at speed: 3599.8 + 0.4 = 3600.2 s; the header lines (at
 * feed 0: the first line sets no feed), the stop block and M30 add nothing.
 * 3600.2 s is 60.003 min, 1 h and 0.003 min; with 0.33 s for each of the
 * five lines timed (all but the first of the six), 3601.85 s. */
const char one_hour_program[] = "ENTRY TEST PART\n(TOOL D10 R0)\n%\nN1G01X3600000F600\nN2M30\n";
const char one_hour_line[] =
    "\n Время выполнения программы -> \n       3600 (сек ) = 60.0 (мин) = 1 (ч) 0.0 (мин)\n";

class PostRun : public ::testing::Test {
protected:
    std::string dir, source, dest, transcript_path;

    void SetUp() override
    {
        dir = fresh_scratch_folder().string();
        source = dir + "/source.ptp";
        dest = dir + "/dest.up";
        transcript_path = dir + "/transcript.txt";
        std::filesystem::copy_file(H33_TEST_DATA "/entry_basic.ptp", source);

        fresh_host();
        valtor = valtor_module{};
        /* What a post sets before it calls the converter. */
        sim_mom_set_text("valtor_output_mes", "ON");
        set_param();
        sim_mom_set_text("valtor_feed_code", "ON");
        sim_mom_set_text("valtor_seqno", "0");
        set_file_names();
        sim_mom_set_text("part_name", "part1");
    }

    /* A host with an empty MOM store, the raw transcript in a file and the
     * test's directory as UGII_TEMP_DIR. */
    void fresh_host()
    {
        sim_reset();
        sim_set_raw(1);
        ASSERT_EQ(sim_set_transcript_file(transcript_path.c_str()), 0);
        sim_set_env("UGII_TEMP_DIR", dir.c_str());
    }

    static void set_param()
    {
        const double param[5] = {100, 1200, 50, 5, 50};
        sim_mom_set_array("valtor_param", 5, param);
    }

    void set_file_names() const
    {
        sim_mom_set_text("valtor_ptp_file_name", dest.c_str());
        sim_mom_set_text("valtor_file_name", source.c_str());
    }

    /* One call as the host makes it, unloading included. */
    void run()
    {
        valtor = valtor_module{};
        int retcode = -99;
        ufusr(sim_mom_param(), &retcode, 0);
        EXPECT_EQ(retcode, 0);
        EXPECT_EQ(ufusr_ask_unload(), 1);
        EXPECT_EQ(valtor.log_file, nullptr);
    }

    /* A post run without the host variable UGII_TEMP_DIR and with the
     * process environment's TEMP set to `temp` (unset when NULL); the
     * environment is restored afterwards. */
    void run_with_process_temp(const char *temp)
    {
        const char *saved_ugii = std::getenv("UGII_TEMP_DIR");
        const char *saved_temp = std::getenv("TEMP");
        std::string ugii = saved_ugii ? saved_ugii : "", old_temp = saved_temp ? saved_temp : "";
        unsetenv("UGII_TEMP_DIR");
        if (temp != nullptr)
            setenv("TEMP", temp, 1);
        else
            unsetenv("TEMP");
        run();
        if (saved_ugii)
            setenv("UGII_TEMP_DIR", ugii.c_str(), 1);
        if (saved_temp)
            setenv("TEMP", old_temp.c_str(), 1);
        else
            unsetenv("TEMP");
    }

    static std::string listing()
    {
        size_t length = 0;
        const char *text = sim_listing_text(&length);
        return text ? std::string(text, length) : std::string();
    }

    std::string transcript() const { return read_all(transcript_path); }
    std::string log() const { return read_all(dir + "/n33.log"); }

    /* A MOM text, or "<none>" when the variable does not exist. */
    static std::string mom(const char *name)
    {
        UF_MOM_id_t id = nullptr;
        if (UF_MOM_ask_mom(sim_mom_param(), &id) != 0)
            return "<no mom>";
        char *text = nullptr;
        if (UF_MOM_ask_string(id, name, &text) != 0 || text == nullptr)
            return "<none>";
        std::string value = text;
        UF_free(text);
        return value;
    }

    static std::string whole(float value)
    {
        char text[64];
        snprintf(text, sizeof text, "%.0f", value);
        return text;
    }
};

TEST_F(PostRun, ConvertsReportsAndWritesResults)
{
    run();
    const converter_state &s = valtor.state;
    /* The source's X, Y and Z words add up to 15, 7.5 and -5 mm. */
    EXPECT_EQ(s.sum_x, 15.0f);
    EXPECT_EQ(s.sum_y, 7.5f);
    EXPECT_EQ(s.sum_z, -5.0f);
    EXPECT_GT(s.program_time, 0.0f);

    std::string list = listing();
    const std::vector<std::string> in_order = {
        "Преобразование управляющей программы в формат Н33 .........",
        "\n\t Максимально допустимая подача при полном реверсе (мм/мин)= 100 ",
        "\n\t Максимально допустимая подача холостого хода (мм/мин)= 1200 ",
        "\n\t Ускорение (мм/(сек*сек))= 50 ",
        "\n\t Центростремительное ускорение (мм/(сек*сек))= 5 ",
        "\n\t Дистанция для торможения на окружности (мм)= 50.00 ",
        "\n\t Нумерация кадров = 0 \n",
        "\n Контрольные суммы:\n SUMX =     15.00 mm\n SUMY =      7.50 mm\n SUMZ =     -5.00 mm\n",
        "\n Время выполнения программы -> \n ",
        "\n Общее число ошибок допущенных при преобразовании:= 0 \n",
    };
    EXPECT_EQ(list.rfind(in_order[0], 0), 0u) << list;
    size_t at = 0;
    for (const std::string &part : in_order) {
        size_t found = list.find(part, at);
        ASSERT_NE(found, std::string::npos) << part;
        at = found + part.size();
    }
    EXPECT_EQ(at, list.size());

    EXPECT_EQ(mom("valtor_error"), "0");
    EXPECT_EQ(mom("valtor_time"), whole(s.program_time));
    EXPECT_EQ(mom("valtor_time2"), whole(s.program_time2));
    EXPECT_EQ(mom("SUMX"), "15");
    EXPECT_EQ(mom("SUMY"), "8");
    EXPECT_EQ(mom("SUMZ"), "-5");

    /* Only the summary box: no errors, so no warning. */
    std::string boxes = transcript();
    EXPECT_NE(boxes.find("[message_dialog Valtor type=2] Контр.суммы:\n\n SUMX=   15.00 mm\n"
                         " SUMY=    7.50 mm\n SUMZ=   -5.00 mm\n\nВремя УП:\n\n "),
              std::string::npos)
        << boxes;
    EXPECT_EQ(boxes.find("type=0"), std::string::npos);
    EXPECT_NE(read_all(dest).find("N001G01"), std::string::npos);
}

TEST_F(PostRun, TimeFiguresOfThePostRun)
{
    write_text(source, one_hour_program);
    run();
    EXPECT_NE(listing().find(one_hour_line), std::string::npos) << listing();
    EXPECT_NE(log().find(one_hour_line), std::string::npos);
    EXPECT_EQ(mom("valtor_time"), "3600");
    EXPECT_EQ(mom("valtor_time2"), "3602");
}

TEST_F(PostRun, RunLogHoldsTheWholeRunInOrder)
{
    write_text(source, one_hour_program);
    run();
    const std::string sums = "\n SUMX=   36000.00 \n SUMY=       0.00 \n SUMZ=       0.00 ";
    const std::string time_line = one_hour_line;
    std::string expected =
        "\n " + star_line + "\n Старт преобразований..............." +
        "\n Дата: <time>\n ENV(TEMP)= " + dir + " \n PATH= " + dir + "/n33.log " +
        "\n\t Максимально допустимая подача при полном реверсе (мм/мин)= 100 "
        "\n\t Максимально допустимая подача холостого хода (мм/мин)= 1200 "
        "\n\t Ускорение (мм/(сек*сек))= 50 "
        "\n\t Центростремительное ускорение (мм/(сек*сек))= 5 "
        "\n\t Дистанция для торможения на окружности (мм)= 50.00 "
        "\n\t Нумерация кадров = 0 \n"
        "\n Part = part1 \n \n File name (source) = " +
        source + " \n File name (dest) = " + dest +
        " \n COMMENT=ENTRY TEST PART\n \n COMMENT=(TOOL D10 R0)\n " + sums + time_line +
        "\n Общее число ошибок допущенных при преобразовании:= 0 \n"
        " Конец преобразований.......: <time>\n " +
        star_line;
    std::string text = log();
    EXPECT_EQ(without_times(text), expected);

    /* The end line carries the run's end stamp as ctime writes it. */
    std::time_t end = (std::time_t)valtor.run_time;
    EXPECT_NE(text.find(std::string(".......: ") + std::ctime(&end)), std::string::npos);
}

TEST_F(PostRun, TwoRunsAppendToTheLog)
{
    run();
    std::string first = log();
    run();
    std::string both = log();
    ASSERT_EQ(both.compare(0, first.size(), first), 0);
    /* The second run's opening star line starts on the line after the
     * first run's closing one. */
    EXPECT_EQ(both.compare(first.size(), star_line.size() + 2, "\n " + star_line), 0);
    EXPECT_EQ(first.substr(first.size() - star_line.size()), star_line);
}

TEST_F(PostRun, MessagesOffShowNoBoxes)
{
    /* A source that cannot be read: the failure box is shown with flag 0
     * and neither the summary nor the warning box appears. */
    sim_mom_set_text("valtor_output_mes", "OFF");
    sim_mom_set_text("valtor_file_name", (dir + "/missing.ptp").c_str());
    run();
    std::string boxes = transcript();
    EXPECT_NE(boxes.find("[uc1601 0] Ptp_to_up\nОшибка открытия исходной программы"),
              std::string::npos)
        << boxes;
    EXPECT_EQ(boxes.find("[uc1601 1]"), std::string::npos);
    EXPECT_EQ(boxes.find("message_dialog"), std::string::npos);
    EXPECT_EQ(valtor.error_count, 1);
}

TEST_F(PostRun, SwitchRule)
{
    struct Case {
        const char *text; /* nullptr: the variable does not exist */
        int on;
    };
    const std::vector<Case> cases = {
        {"ON", 1}, {"xON", 1}, {" ON", 1}, {nullptr, 1}, {"OFF", 0},
        {"1", 0},  {"0", 0},   {"1ON", 0}, {"-2ON", 0},  {"", 0},
    };
    for (const Case &c : cases) {
        SetUp();
        if (c.text) {
            sim_mom_set_text("valtor_output_mes", c.text);
            sim_mom_set_text("valtor_feed_code", c.text);
        } else {
            /* a store without the two switches */
            fresh_host();
            set_param();
            set_file_names();
        }
        run();
        const char *shown = c.text ? c.text : "<missing>";
        EXPECT_EQ(valtor.settings.feed_coding, c.on) << shown;
        bool box = transcript().find("[message_dialog Valtor type=2]") != std::string::npos;
        EXPECT_EQ(box, c.on == 1) << shown;
        /* F1500, limited to 1200, is written as the code 0712 or plainly. */
        std::string out = read_all(dest);
        EXPECT_NE(out.find(c.on ? "N001G01X1000Y-250F0712\n" : "N001G01X1000Y-250F1200\n"),
                  std::string::npos)
            << shown << "\n"
            << out;
    }
}

TEST_F(PostRun, FallbackSettingsAreWholeNumbers)
{
    struct Case {
        const char *what;
        bool array;
        float reverse, max_feed, acc, centripetal, arc;
    };
    const std::vector<Case> cases = {
        {"array keeps fractions", true, 100.5f, 1200.25f, 50.75f, 5.5f, 12.345f},
        {"fallback truncates", false, 100.0f, 1200.0f, 50.0f, 5.0f, 50.0f},
    };
    for (const Case &c : cases) {
        SetUp();
        if (c.array) {
            const double param[5] = {100.5, 1200.25, 50.75, 5.5, 12.345};
            sim_mom_set_array("valtor_param", 5, param);
        } else {
            fresh_host();
            sim_mom_set_text("SPEED_LIMIT", "100.7");
            sim_mom_set_text("FEED_MAX", " 1200");
            sim_mom_set_text("a", "50mm");
            sim_mom_set_text("acenter", "5.9");
            set_file_names();
        }
        run();
        const conversion_settings &s = valtor.settings;
        EXPECT_EQ(s.reverse_feed_limit, c.reverse) << c.what;
        EXPECT_EQ(s.max_feed, c.max_feed) << c.what;
        EXPECT_EQ(s.acceleration, c.acc) << c.what;
        EXPECT_EQ(s.centripetal_acceleration, c.centripetal) << c.what;
        EXPECT_EQ(s.arc_brake_distance, c.arc) << c.what;
        EXPECT_EQ(mom("valtor_error"), "0") << c.what;
    }
    EXPECT_NE(listing().find("(мм)= 50.00 "), std::string::npos);
}

TEST_F(PostRun, MissingFallbackStopsTheRun)
{
    fresh_host();
    sim_mom_set_text("SPEED_LIMIT", "100");
    sim_mom_set_text("FEED_MAX", "1200");
    sim_mom_set_text("acenter", "5");
    set_file_names();
    run();
    EXPECT_NE(transcript().find("[uc1601 1]  Переменные не установлены: SPEED_LIMIT, FEED_MAX, a, "
                                "acenter, circle_dist- TCL переменная mom_valtor_param[0..4]"),
              std::string::npos)
        << transcript();
    EXPECT_EQ(listing(), "");
    EXPECT_EQ(mom("valtor_error"), "-3");
    EXPECT_EQ(mom("valtor_error_count"), "1");
    EXPECT_FALSE(std::filesystem::exists(dir + "/n33.log"));
    EXPECT_FALSE(std::filesystem::exists(dest));
}

TEST_F(PostRun, MissingFileNamesStopTheRun)
{
    struct Case {
        const char *variable;
        const char *message;
    };
    const std::vector<Case> cases = {
        {"valtor_ptp_file_name",
         " Переменные не установлены: исходный файл с программой - TCL переменная "
         "mom_valtor_ptp_file_name = ptp_file_name"},
        {"valtor_file_name",
         " Переменные не установлены: временный файл (копия) с программой - TCL "
         "переменная mom_valtor_file_name"},
    };
    for (const Case &c : cases) {
        SetUp();
        fresh_host();
        sim_mom_set_text("valtor_output_mes", "OFF");
        set_param();
        if (std::string(c.variable) != "valtor_ptp_file_name")
            sim_mom_set_text("valtor_ptp_file_name", dest.c_str());
        run();
        EXPECT_NE(transcript().find(std::string("[uc1601 0] ") + c.message), std::string::npos)
            << c.variable << "\n"
            << transcript();
        EXPECT_EQ(listing(), "") << c.variable;
        EXPECT_EQ(mom("valtor_error"), "-3") << c.variable;
        EXPECT_EQ(mom("valtor_error_count"), "1") << c.variable;
    }
}

/* A run that stops before converting leaves nothing of an earlier call
 * standing: the results of a first, clean run are all replaced. */
TEST_F(PostRun, StoppedRunReplacesTheResultsOfAnEarlierCall)
{
    struct Case {
        const char *what;
        const char *missing;     /* the variable the second call lacks */
        const char *report_file; /* nullptr: no report asked for */
        const char *report_error;
    };
    const std::vector<Case> cases = {
        {"no settings", "valtor_param", nullptr, ""},
        {"no destination", "valtor_ptp_file_name", nullptr, ""},
        {"no source", "valtor_file_name", nullptr, ""},
        {"no source, a report asked for", "valtor_file_name", "r.json",
         "отчёт не записан: преобразование не выполнялось - не установлены переменные"},
    };
    for (const Case &c : cases) {
        SetUp();
        run();
        ASSERT_EQ(mom("SUMX"), "15") << c.what;
        ASSERT_NE(mom("valtor_time"), "0") << c.what;
        ASSERT_EQ(mom("valtor_error_count"), "0") << c.what;
        /* The earlier call's results as a post keeps them, the inputs of the
         * second call without `missing`. */
        std::vector<std::pair<std::string, std::string>> kept;
        for (const char *name : {"valtor_error", "valtor_time", "valtor_time2", "SUMX", "SUMY",
                                 "SUMZ", "valtor_error_count"})
            kept.emplace_back(name, mom(name));
        fresh_host();
        for (const auto &variable : kept)
            sim_mom_set_text(variable.first.c_str(), variable.second.c_str());
        sim_mom_set_text("valtor_report_error", "an earlier call's reason");
        if (std::string(c.missing) != "valtor_param")
            set_param();
        if (std::string(c.missing) != "valtor_ptp_file_name")
            sim_mom_set_text("valtor_ptp_file_name", dest.c_str());
        if (std::string(c.missing) != "valtor_file_name")
            sim_mom_set_text("valtor_file_name", source.c_str());
        if (c.report_file != nullptr)
            sim_mom_set_text("valtor_report_file", (dir + "/" + c.report_file).c_str());
        run();
        EXPECT_EQ(mom("valtor_error"), "-3") << c.what;
        EXPECT_EQ(mom("valtor_error_count"), "1") << c.what;
        for (const char *name : {"valtor_time", "valtor_time2", "SUMX", "SUMY", "SUMZ"})
            EXPECT_EQ(mom(name), "0") << c.what << ": " << name;
        EXPECT_EQ(mom("valtor_report_error"), c.report_error) << c.what;
        EXPECT_EQ(listing(), "") << c.what;
    }
}

/* "valtor_report_error" is written only to say something of this call: a
 * call that asks for no report empties an earlier text and creates none. */
TEST_F(PostRun, ReportErrorOfAnEarlierCallIsEmptiedNeverCreated)
{
    run();
    EXPECT_EQ(mom("valtor_report_error"), "<none>");
    sim_mom_set_text("valtor_report_error", "an earlier call's reason");
    run();
    EXPECT_EQ(mom("valtor_error"), "0");
    EXPECT_EQ(mom("valtor_report_error"), "");
}

/* How many times `part` occurs in `text`. */
size_t occurrences(const std::string &text, const std::string &part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        count++;
    return count;
}

/* A "valtor_param" too short for the five settings: the older variables
 * are used, as before, and one note in the listing (and the log) names
 * both. */
TEST_F(PostRun, ShortParameterArrayIsNotedInTheListing)
{
    const std::string note_start = "\n Внимание: в mom_valtor_param ";
    struct Case {
        const char *what;
        int elements; /* of valtor_param; -1: as a text, 0: not set */
        const char *note;
    };
    const std::vector<Case> cases = {
        {"four elements, as the options dialog writes them", 4,
         "\n Внимание: в mom_valtor_param 4 из 5 элементов - установки взяты из mom_SPEED_LIMIT, "
         "mom_FEED_MAX, mom_a, mom_acenter (целые), дистанция торможения на окружности 50 \n"},
        {"one element", 1, "\n Внимание: в mom_valtor_param 1 из 5 элементов"},
        {"an older post without the array", 0, nullptr},
        {"all five", 5, nullptr},
    };
    for (const Case &c : cases) {
        SetUp();
        fresh_host();
        const double param[5] = {100, 800, 50, 5, 70};
        if (c.elements > 0)
            sim_mom_set_array("valtor_param", c.elements, param);
        sim_mom_set_text("SPEED_LIMIT", "90");
        sim_mom_set_text("FEED_MAX", "1200");
        sim_mom_set_text("a", "40");
        sim_mom_set_text("acenter", "4");
        set_file_names();
        run();
        const conversion_settings &s = valtor.settings;
        bool whole = c.elements == 5;
        EXPECT_EQ(s.max_feed, whole ? 800.0f : 1200.0f) << c.what;
        EXPECT_EQ(s.reverse_feed_limit, whole ? 100.0f : 90.0f) << c.what;
        EXPECT_EQ(s.arc_brake_distance, whole ? 70.0f : 50.0f) << c.what;
        EXPECT_EQ(mom("valtor_error"), "0") << c.what;
        std::string list = listing();
        EXPECT_EQ(occurrences(list, note_start), c.note ? 1u : 0u) << c.what << "\n" << list;
        if (c.note != nullptr) {
            EXPECT_NE(list.find(c.note), std::string::npos) << c.what << "\n" << list;
            EXPECT_EQ(occurrences(log(), note_start), 1u) << c.what;
            /* After the settings it explains, before the results. */
            EXPECT_LT(list.find("\n\t Нумерация кадров"), list.find(note_start)) << c.what;
            EXPECT_LT(list.find(note_start), list.find("Контрольные суммы")) << c.what;
        }
    }
}

/* A switch text that is neither a plain ON nor a plain OFF is taken by the
 * rule, as before, and the listing says how. */
TEST_F(PostRun, SwitchTextsThatAreNotPlainAreNoted)
{
    struct Case {
        const char *text;  /* nullptr: the variable does not exist */
        const char *taken; /* nullptr: no note */
    };
    const std::vector<Case> cases = {
        {"ON", nullptr}, {"OFF", nullptr}, {nullptr, nullptr}, {"on", "OFF"},
        {" ON", "ON"},   {"xON", "ON"},    {"", "OFF"},        {"1ON", "OFF"},
    };
    for (const char *name : {"valtor_feed_code", "valtor_output_mes"}) {
        for (const Case &c : cases) {
            SetUp();
            if (c.text != nullptr) {
                sim_mom_set_text(name, c.text);
            } else {
                fresh_host();
                set_param();
                set_file_names();
                sim_mom_set_text(std::string(name) == "valtor_feed_code" ? "valtor_output_mes"
                                                                         : "valtor_feed_code",
                                 "ON");
            }
            run();
            std::string label = std::string(name) + "=" + (c.text ? c.text : "<missing>");
            std::string start = std::string("\n Внимание: mom_") + name + " = ";
            std::string list = listing();
            EXPECT_EQ(occurrences(list, start), c.taken ? 1u : 0u) << label << "\n" << list;
            EXPECT_EQ(occurrences(list, "\n Внимание: mom_valtor_"), c.taken ? 1u : 0u) << label;
            if (c.taken != nullptr) {
                std::string note = start + "\"" + c.text + "\" - не ON и не OFF, принято как " +
                                   c.taken +
                                   " (ON: текст содержит \"ON\" и не начинается с ненулевого "
                                   "числа) \n";
                EXPECT_NE(list.find(note), std::string::npos) << label << "\n" << list;
                EXPECT_NE(log().find(note), std::string::npos) << label;
            }
            int on = c.taken ? std::string(c.taken) == "ON"
                             : c.text == nullptr || std::string(c.text) == "ON";
            if (std::string(name) == "valtor_feed_code")
                EXPECT_EQ(valtor.settings.feed_coding, on) << label;
            else
                EXPECT_EQ(valtor.show_messages, on) << label;
        }
    }
    /* A long text is quoted cut, marked so. */
    SetUp();
    sim_mom_set_text("valtor_feed_code", (std::string(50, 'x') + "ON").c_str());
    run();
    EXPECT_NE(listing().find("mom_valtor_feed_code = \"" + std::string(40, 'x') +
                             "...\" - не ON и не OFF, принято как ON"),
              std::string::npos)
        << listing();
}

TEST_F(PostRun, SeqnoThreeGivesFiveDigits)
{
    sim_mom_set_text("valtor_seqno", "3");
    run();
    EXPECT_EQ(valtor.settings.five_digit_numbering, 3);
    std::string out = read_all(dest);
    EXPECT_NE(out.find("N00001G01"), std::string::npos) << out;
    EXPECT_NE(listing().find("\n\t Нумерация кадров = 3 \n"), std::string::npos);
}

TEST_F(PostRun, FailedConversionStillWritesResults)
{
    sim_mom_set_text("valtor_file_name", (dir + "/missing.ptp").c_str());
    run();
    EXPECT_EQ(mom("valtor_error"), "-1");
    for (const char *name : {"valtor_time", "valtor_time2", "SUMX", "SUMY", "SUMZ"})
        EXPECT_EQ(mom(name), "0") << name;
    std::string list = listing();
    EXPECT_NE(list.find(" Error 1 :  \n Ошибка открытия исходной программы - Ptp_to_up"),
              std::string::npos)
        << list;
    EXPECT_NE(list.find("\n Общее число ошибок допущенных при преобразовании:= 1 \n"),
              std::string::npos);
    EXPECT_EQ(list.find("Контрольные суммы"), std::string::npos);
    EXPECT_NE(log().find("Error 1:  \n Ошибка открытия исходной программы - Ptp_to_up"),
              std::string::npos);
    std::string boxes = transcript();
    EXPECT_NE(boxes.find("[uc1601 1] Ptp_to_up\nОшибка открытия исходной программы"),
              std::string::npos);
    EXPECT_NE(boxes.find("[message_dialog Valtor type=0] Внимание ! \n Число ошибок полученных "
                         "при преобразовании = 1 \n Программу использовать НЕЛЬЗЯ"),
              std::string::npos)
        << boxes;
    EXPECT_EQ(boxes.find("type=2"), std::string::npos);
}

TEST_F(PostRun, OutputNotCreatable)
{
    sim_mom_set_text("valtor_ptp_file_name", (dir + "/no/such/dir/dest.up").c_str());
    run();
    EXPECT_EQ(mom("valtor_error"), "-2");
    EXPECT_NE(listing().find(" Error 1 :  \n Ошибка создания выходной программы - Ptp_to_up"),
              std::string::npos);
    EXPECT_NE(transcript().find("Ptp_to_up\nОшибка создания выходной программы"),
              std::string::npos);
}

/* The run log is never the program read or written: when the log's file
 * is the source or the output (by its own name or through a link), the run
 * does not open the log and goes on without it. */
TEST_F(PostRun, RunLogThatIsTheSourceOrTheOutputIsNotOpened)
{
    const std::string program = "%\nN1G01X1000F1500\nN2X500\nN3M30\n";
    const std::string log_path = dir + "/n33.log";
    /* The program as a run that meets no such case converts it. */
    std::filesystem::create_directories(dir + "/other");
    std::ofstream(dir + "/plain.ptp", std::ios::binary) << program;
    source = dir + "/plain.ptp";
    dest = dir + "/plain.up";
    set_file_names();
    sim_set_env("UGII_TEMP_DIR", (dir + "/other").c_str());
    run();
    const std::string converted = read_all(dest);
    ASSERT_EQ(converted, "%\nN001G01X1000F0712\nN002X500\nN003F0000\nN004M30\n");
    sim_set_env("UGII_TEMP_DIR", dir.c_str());

    struct log_case {
        const char *what;
        std::string source, dest;
        bool source_is_log, log_exists;
    } cases[] = {
        {"source is the log", log_path, dir + "/out.up", true, true},
        {"source is a link to the log", dir + "/link.ptp", dir + "/out.up", true, true},
        {"output is the log", dir + "/plain.ptp", log_path, false, true},
        {"output is a link to the log", dir + "/plain.ptp", dir + "/link.up", false, true},
        {"output is the log, still to be made", dir + "/plain.ptp", log_path, false, false},
    };
    for (const log_case &c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(log_path);
        std::filesystem::remove(dir + "/out.up");
        if (c.log_exists)
            std::ofstream(log_path, std::ios::binary) << (c.source_is_log ? program : "old\n");
        for (const char *link : {"/link.ptp", "/link.up"}) {
            std::filesystem::remove(dir + link);
            std::filesystem::create_symlink(log_path, dir + link);
        }
        source = c.source;
        dest = c.dest;
        set_file_names();
        run();
        EXPECT_EQ(mom("valtor_error"), "0");
        if (c.source_is_log) {
            EXPECT_EQ(read_all(log_path), program);
            EXPECT_EQ(read_all(dir + "/out.up"), converted);
        } else {
            EXPECT_EQ(read_all(log_path), converted);
        }
    }
}

TEST_F(PostRun, LogFallsBackToTemp)
{
    /* No host variable: the process environment's TEMP names the place. */
    sim_reset();
    sim_set_raw(1);
    set_param();
    set_file_names();
    run_with_process_temp(dir.c_str());
    std::string text = log();
    EXPECT_NE(text.find("ENV(TEMP)= " + dir + " \n PATH= " + dir + "/n33.log "), std::string::npos)
        << text;
}

TEST_F(PostRun, WithoutTemporaryDirectoryRunsWithoutLog)
{
    sim_reset();
    sim_set_raw(1);
    set_param();
    set_file_names();
    run_with_process_temp(nullptr);
    EXPECT_EQ(mom("valtor_error"), "0");
    EXPECT_FALSE(std::filesystem::exists("n33.log"));
    EXPECT_FALSE(std::filesystem::exists("/n33.log"));
    EXPECT_NE(listing().find("\n Общее число ошибок допущенных при преобразовании:= 0 \n"),
              std::string::npos);
}

TEST_F(PostRun, LongTemporaryDirectoryIsNotCut)
{
    /* An existing directory whose path leaves no room for "/n33.log" in
     * the log path's 1024 bytes: cut, the path would name the file "n3"
     * inside it.  The run goes on without a log instead. */
    std::string long_dir = dir;
    while (long_dir.size() + 1 + 200 < 1020)
        long_dir += "/" + std::string(200, 'd');
    long_dir += "/" + std::string(1020 - long_dir.size() - 1, 'e');
    ASSERT_EQ(long_dir.size(), 1020u);
    std::filesystem::create_directories(long_dir);
    sim_set_env("UGII_TEMP_DIR", long_dir.c_str());
    run();
    EXPECT_EQ(mom("valtor_error"), "0");
    EXPECT_TRUE(std::filesystem::is_empty(long_dir));
    EXPECT_NE(listing().find("\n Общее число ошибок допущенных при преобразовании:= 0 \n"),
              std::string::npos);
}

TEST_F(PostRun, LongTemporaryDirectoryIsLoggedWhole)
{
    /* A directory of 600 bytes, longer than a composed message: its two
     * log lines carry it whole. */
    std::string long_dir = dir + "/" + std::string(200, 'd') + "/" + std::string(200, 'e');
    long_dir += "/" + std::string(600 - long_dir.size() - 1, 'f');
    ASSERT_EQ(long_dir.size(), 600u);
    std::filesystem::create_directories(long_dir);
    sim_set_env("UGII_TEMP_DIR", long_dir.c_str());
    run();
    EXPECT_EQ(mom("valtor_error"), "0");
    std::string text = read_all(long_dir + "/n33.log");
    EXPECT_NE(text.find("\n ENV(TEMP)= " + long_dir + " \n PATH= " + long_dir + "/n33.log \n"),
              std::string::npos)
        << text;
}

TEST_F(PostRun, OutsideMachiningGoesInteractive)
{
    sim_set_module(1);
    sim_set_filebox_cancel();
    run();
    std::string boxes = transcript();
    size_t info = boxes.find(
        "[uc1601 1] Вызов DLL - производится из модуля обработки - при запуске постпроцессора\n");
    size_t note = boxes.find("[nonmodal VALTOR] Преобразование программы в формат H33\n");
    size_t filebox = boxes.find("[filebox Data file]");
    ASSERT_NE(info, std::string::npos) << boxes;
    ASSERT_NE(note, std::string::npos) << boxes;
    ASSERT_NE(filebox, std::string::npos) << boxes;
    EXPECT_LT(info, note);
    EXPECT_LT(note, filebox);
    /* No MOM variable was read or written, nothing converted. */
    EXPECT_EQ(mom("valtor_error"), "<none>");
    EXPECT_EQ(listing(), "");
    EXPECT_FALSE(std::filesystem::exists(dest));
}

TEST_F(PostRun, FailedInitializeDoesNothingElse)
{
    sim_fail_initialize(9001);
    run();
    sim_fail_initialize(0);
    std::string boxes = transcript();
    EXPECT_EQ(boxes.rfind("[status] ", 0), 0u) << boxes;
    EXPECT_EQ(boxes.find('\n'), boxes.size() - 1);
    EXPECT_EQ(listing(), "");
    EXPECT_EQ(mom("valtor_error"), "<none>");
}

} // namespace
