/* The settings store: formats, order and the three failure kinds. */
#include "test_options_support.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <sys/wait.h>

#include "settings_store.h"

using namespace options_test;

namespace {

/* The dialog's defaults after one acceptance. */
stored_settings default_set()
{
    stored_settings s = {0,
                         5,
                         {100, 1200, 50, 1200, 1200, 1200, 300, 300, 300, 100, 100, 100, 350, 350},
                         0,
                         {0, 0, 1, 1},
                         0,
                         0.1,
                         0.03,
                         30,
                         1,
                         0};
    return s;
}

/* Every member set to a value no load would produce by chance. */
stored_settings sentinel_set()
{
    stored_settings s;
    s.method_index = -77;
    s.machine_index = -77;
    for (double &d : s.limits)
        d = -77.5;
    s.trans_output_mode = -77;
    for (int32_t &i : s.machine_tool_spindle)
        i = -77;
    s.arc_mode_index = -77;
    s.min_arc_radius = -77.5;
    s.min_arc_length = -77.5;
    s.end_of_program_code = -77;
    s.rewind_stop_index = -77;
    s.valtor_seqno = -77;
    return s;
}

class SettingsStoreTest : public OptionsTest {};

TEST_F(SettingsStoreTest, DefaultsAreStoredExactly)
{
    stored_settings s = default_set();
    ASSERT_EQ(save_settings(&s), 0);
    EXPECT_EQ(stored("ID"), "0 5");
    EXPECT_EQ(stored("VALTOR"), "100.00 1200.00 50.00");
    EXPECT_EQ(stored("UG_POST"),
              "1200.00 1200.00 1200.00 300.00 300.00 300.00 100.00 100.00 100.00");
    EXPECT_EQ(stored("CAVITY"), "350.00 350.00");
    EXPECT_EQ(stored("PARAM"), "0 0 0 1 1 0 0.10 0.03 30 1 0");
    /* The terminating zero is part of the stored data. */
    EXPECT_EQ(read_file(settings_dir() / "ID"), std::string("0 5\0", 4));
}

TEST_F(SettingsStoreTest, NumbersAreFormattedPerValue)
{
    stored_settings s = default_set();
    s.machine_index = -1; /* the 8-bit index widened with its sign */
    s.limits[0] = 2400.1;
    s.limits[13] = 0.005; /* two decimals, rounded */
    s.machine_tool_spindle[3] = 1;
    s.trans_output_mode = 3;
    s.end_of_program_code = 30;
    ASSERT_EQ(save_settings(&s), 0);
    EXPECT_EQ(stored("ID"), "0 -1");
    EXPECT_EQ(stored("VALTOR"), "2400.10 1200.00 50.00");
    EXPECT_EQ(stored("CAVITY"), "350.00 0.01");
    EXPECT_EQ(stored("PARAM"), "3 0 0 1 1 0 0.10 0.03 30 1 0");
}

TEST_F(SettingsStoreTest, SavedSetLoadsBack)
{
    stored_settings s = default_set();
    s.method_index = 3;
    s.machine_index = 10;
    s.limits[11] = 4999.99;
    s.trans_output_mode = 2;
    s.machine_tool_spindle[0] = 1;
    s.arc_mode_index = 2;
    s.end_of_program_code = 2;
    s.rewind_stop_index = 0;
    s.valtor_seqno = 1;
    ASSERT_EQ(save_settings(&s), 0);
    stored_settings loaded = sentinel_set();
    ASSERT_EQ(load_settings(&loaded), 0);
    EXPECT_EQ(loaded.method_index, 3);
    EXPECT_EQ(loaded.machine_index, 10);
    EXPECT_DOUBLE_EQ(loaded.limits[11], 4999.99);
    EXPECT_EQ(loaded.trans_output_mode, 2);
    EXPECT_EQ(loaded.machine_tool_spindle[0], 1);
    EXPECT_EQ(loaded.machine_tool_spindle[2], 1);
    EXPECT_EQ(loaded.arc_mode_index, 2);
    EXPECT_DOUBLE_EQ(loaded.min_arc_length, 0.03);
    EXPECT_EQ(loaded.end_of_program_code, 2);
    EXPECT_EQ(loaded.rewind_stop_index, 0);
    EXPECT_EQ(loaded.valtor_seqno, 1);
}

TEST_F(SettingsStoreTest, NoKeyFailsLoadAndDelete)
{
    stored_settings s = sentinel_set();
    EXPECT_EQ(load_settings(&s), -1);
    EXPECT_EQ(s.method_index, -77);
    EXPECT_EQ(delete_settings(), -1);
}

TEST_F(SettingsStoreTest, MissingValueFailsAfterTheValuesBeforeIt)
{
    stored_settings s = default_set();
    s.method_index = 2;
    s.limits[0] = 777;
    s.limits[3] = 888;
    ASSERT_EQ(save_settings(&s), 0);
    fs::remove(settings_dir() / "CAVITY");
    stored_settings loaded = sentinel_set();
    EXPECT_EQ(load_settings(&loaded), -2);
    EXPECT_EQ(loaded.method_index, 2);
    EXPECT_DOUBLE_EQ(loaded.limits[0], 777);
    EXPECT_DOUBLE_EQ(loaded.limits[3], 888);
    EXPECT_DOUBLE_EQ(loaded.limits[12], -77.5);
    EXPECT_EQ(loaded.trans_output_mode, -77);
}

TEST_F(SettingsStoreTest, TextsWithoutANumberFailWithMinusThree)
{
    const char *texts[] = {"abc", "", "   ", "x 1 2"};
    for (const char *text : texts) {
        stored_settings s = default_set();
        ASSERT_EQ(save_settings(&s), 0);
        store("VALTOR", text);
        stored_settings loaded = sentinel_set();
        EXPECT_EQ(load_settings(&loaded), -3) << '"' << text << '"';
    }
}

TEST_F(SettingsStoreTest, FewerNumbersThanTheFormatLeaveTheRestUntouched)
{
    stored_settings s = default_set();
    ASSERT_EQ(save_settings(&s), 0);
    store("ID", "2");
    store("PARAM", "3 1");
    stored_settings loaded = sentinel_set();
    ASSERT_EQ(load_settings(&loaded), 0);
    EXPECT_EQ(loaded.method_index, 2);
    EXPECT_EQ(loaded.machine_index, -77);
    EXPECT_EQ(loaded.trans_output_mode, 3);
    EXPECT_EQ(loaded.machine_tool_spindle[0], 1);
    EXPECT_EQ(loaded.machine_tool_spindle[1], -77);
    EXPECT_DOUBLE_EQ(loaded.min_arc_radius, -77.5);
    EXPECT_EQ(loaded.valtor_seqno, -77);
}

/* A load tells which numbers the texts held, in the stored order, and the
 * stored order names the members the texts hold: ID's 2, VALTOR's 3,
 * UG_POST's 9, CAVITY's 2, PARAM's 11 (trans_output_mode, the 4 spindle
 * numbers, arc mode, radius, length, end code, rewind stop, seqno). */
TEST_F(SettingsStoreTest, LoadTellsWhichNumbersTheTextsHeld)
{
    stored_settings s = default_set();
    ASSERT_EQ(save_settings(&s), 0);
    store("ID", "2");
    store("CAVITY", "nan");
    store("PARAM", "3 1");
    stored_settings loaded = sentinel_set();
    bool read[stored_number_count];
    ASSERT_EQ(load_settings(&loaded, nullptr, read), 0);
    std::string held;
    for (bool number : read)
        held += number ? '1' : '0';
    /*        ID VALTOR UG_POST   CAVITY PARAM */
    EXPECT_EQ("10"
              "111"
              "111111111"
              "10"
              "11000000000",
              held);
    stored_number numbers[stored_number_count];
    stored_numbers_of(&loaded, numbers);
    EXPECT_EQ(numbers[0].whole, &loaded.method_index);
    EXPECT_EQ(numbers[1].whole, &loaded.machine_index);
    EXPECT_EQ(numbers[2].real, &loaded.limits[0]);
    EXPECT_EQ(numbers[13].real, &loaded.limits[11]);
    EXPECT_EQ(numbers[15].real, &loaded.limits[13]);
    EXPECT_EQ(numbers[16].whole, &loaded.trans_output_mode);
    EXPECT_EQ(numbers[17].whole, &loaded.machine_tool_spindle[0]);
    EXPECT_EQ(numbers[22].real, &loaded.min_arc_radius);
    EXPECT_EQ(numbers[26].whole, &loaded.valtor_seqno);
    EXPECT_TRUE(std::isnan(loaded.limits[12])); /* a stored nan is a number held */
}

TEST_F(SettingsStoreTest, EachValueReadsAsOneSscanfWithItsWholeFormatWould)
{
    /* Odd texts, each read by load_settings and by sscanf with the value's
     * whole format into the same starting numbers. */
    const char *texts[] = {"1 2 3",
                           "1  2\t3",
                           " 7",
                           "1,2,3",
                           "1e3 2",
                           "0x10 5 6",
                           "nan 1 2",
                           "1 abc 3",
                           "+5 -6 7",
                           "5.",
                           ".5 .25",
                           "-0 2147483648 -2147483649",
                           "1 2 3 4 5 6 7 8 9 10 11 12",
                           "3 1 0 1 1 2 0.5 x 30 1 1"};
    for (const char *text : texts) {
        for (const char *value : {"ID", "VALTOR", "PARAM"}) {
            stored_settings s = default_set();
            ASSERT_EQ(save_settings(&s), 0);
            store(value, text);
            stored_settings loaded = sentinel_set();
            int result = load_settings(&loaded);
            stored_settings expected = sentinel_set();
            int count = 0;
            if (std::string(value) == "ID") {
                long m = expected.method_index, n = expected.machine_index;
                count = sscanf(text, "%ld %ld", &m, &n);
                expected.method_index =
                    (int32_t)std::max(std::min(m, (long)INT32_MAX), (long)INT32_MIN);
                expected.machine_index =
                    (int32_t)std::max(std::min(n, (long)INT32_MAX), (long)INT32_MIN);
                EXPECT_EQ(loaded.method_index, expected.method_index) << text;
                EXPECT_EQ(loaded.machine_index, expected.machine_index) << text;
            } else if (std::string(value) == "VALTOR") {
                double *l = expected.limits;
                count = sscanf(text, "%lf %lf %lf", &l[0], &l[1], &l[2]);
                for (int i = 0; i < 3; i++) {
                    if (std::isnan(l[i]))
                        EXPECT_TRUE(std::isnan(loaded.limits[i])) << text;
                    else
                        EXPECT_EQ(loaded.limits[i], l[i]) << text << " number " << i;
                }
            } else {
                long w[9] = {-77, -77, -77, -77, -77, -77, -77, -77, -77};
                double r = -77.5, q = -77.5;
                count = sscanf(text, "%ld %ld %ld %ld %ld %ld %lf %lf %ld %ld %ld", &w[0], &w[1],
                               &w[2], &w[3], &w[4], &w[5], &r, &q, &w[6], &w[7], &w[8]);
                int32_t got[9] = {loaded.trans_output_mode,
                                  loaded.machine_tool_spindle[0],
                                  loaded.machine_tool_spindle[1],
                                  loaded.machine_tool_spindle[2],
                                  loaded.machine_tool_spindle[3],
                                  loaded.arc_mode_index,
                                  loaded.end_of_program_code,
                                  loaded.rewind_stop_index,
                                  loaded.valtor_seqno};
                for (int i = 0; i < 9; i++)
                    EXPECT_EQ(got[i],
                              (int32_t)std::max(std::min(w[i], (long)INT32_MAX), (long)INT32_MIN))
                        << text << " whole number " << i;
                EXPECT_EQ(loaded.min_arc_radius, r) << text;
                EXPECT_EQ(loaded.min_arc_length, q) << text;
            }
            int expected_result = (count == 0 || count == EOF) ? -3 : 0;
            EXPECT_EQ(result, expected_result) << value << " \"" << text << '"';
        }
    }
}

TEST_F(SettingsStoreTest, ValueLongerThan255BytesIsAFailedRead)
{
    stored_settings s = default_set();
    ASSERT_EQ(save_settings(&s), 0);
    /* 254 characters and the zero fit the 255 bytes asked for... */
    store("VALTOR", "1" + std::string(253, ' '));
    stored_settings loaded = sentinel_set();
    EXPECT_EQ(load_settings(&loaded), 0);
    EXPECT_DOUBLE_EQ(loaded.limits[0], 1);
    /* ...one more does not. */
    store("VALTOR", "1" + std::string(254, ' '));
    EXPECT_EQ(load_settings(&loaded), -2);
}

TEST_F(SettingsStoreTest, TextThatDoesNotFitIsNotWrittenCut)
{
    stored_settings s = default_set();
    s.limits[3] = 1e300; /* "%.2f" of it is over 300 characters */
    EXPECT_EQ(save_settings(&s), -2);
    EXPECT_EQ(stored("VALTOR"), "100.00 1200.00 50.00");
    EXPECT_FALSE(fs::exists(settings_dir() / "UG_POST"));
}

TEST_F(SettingsStoreTest, WholeNumbersBeyond32BitsSaturate)
{
    stored_settings s = default_set();
    ASSERT_EQ(save_settings(&s), 0);
    store("ID", "99999999999 -99999999999");
    stored_settings loaded = sentinel_set();
    ASSERT_EQ(load_settings(&loaded), 0);
    EXPECT_EQ(loaded.method_index, INT32_MAX);
    EXPECT_EQ(loaded.machine_index, INT32_MIN);
}

TEST_F(SettingsStoreTest, DeleteRemovesValuesAndKey)
{
    stored_settings s = default_set();
    ASSERT_EQ(save_settings(&s), 0);
    EXPECT_EQ(delete_settings(), 0);
    EXPECT_FALSE(fs::exists(settings_dir()));
    EXPECT_TRUE(fs::exists(settings_dir().parent_path()));
    stored_settings loaded = sentinel_set();
    EXPECT_EQ(load_settings(&loaded), -1);
}

TEST_F(SettingsStoreTest, SaveWithoutAWritableStoreFailsWithMinusOne)
{
    /* The configuration directory is a file: no key can be created. */
    write_file(dir / "home/.config", "not a directory");
    stored_settings s = default_set();
    EXPECT_EQ(save_settings(&s), -1);
}

/* Forks `count` children that start together (each waits for the end of
 * one pipe, which closing it gives them all at once), run `work` and exit
 * with its result; returns their process ids. */
std::vector<pid_t> start_together(int count, int (*work)(void))
{
    int start[2];
    std::vector<pid_t> children;
    if (pipe(start) != 0)
        return children;
    for (int i = 0; i < count; i++) {
        pid_t child = fork();
        if (child == 0) {
            char go;
            close(start[1]);
            _exit(read(start[0], &go, 1) != 0 ? 3 : work());
        }
        children.push_back(child);
    }
    close(start[0]);
    close(start[1]);
    return children;
}

/* How many of the children did not exit with 0. */
int failed_children(const std::vector<pid_t> &children)
{
    int failed = 0;
    for (pid_t child : children) {
        int status = 0;
        bool ended = waitpid(child, &status, 0) == child;
        failed += ended && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
    }
    return failed;
}

/* Resets while other processes save: a reset removes the key although a
 * saver's new value file appears in its folder meanwhile (it removes that
 * too and tries again), so every reset ends with the key gone (0) or finds
 * it gone already (-1); none gives up with the key left (-2). */
TEST_F(SettingsStoreTest, ResetsRacingSaversEndWithTheKeyGone)
{
    constexpr int savers = 12, resets = 200;
    stored_settings s = default_set();
    ASSERT_EQ(save_settings(&s), 0);
    std::vector<pid_t> children = start_together(savers, [] {
        stored_settings mine = default_set();
        for (int round = 0; round < 60; round++)
            save_settings(&mine); /* may fail when a reset takes the folder away */
        return 0;
    });
    ASSERT_EQ((int)children.size(), savers);
    int left_behind = 0, other = 0;
    for (int round = 0; round < resets; round++) {
        int result = delete_settings();
        left_behind += result == -2 ? 1 : 0;
        other += result != 0 && result != -1 && result != -2 ? 1 : 0;
    }
    EXPECT_EQ(failed_children(children), 0);
    EXPECT_EQ(left_behind, 0) << "of " << resets << " resets";
    EXPECT_EQ(other, 0) << "of " << resets << " resets";
    /* With the savers done, one reset leaves no key. */
    int last = delete_settings();
    EXPECT_TRUE(last == 0 || last == -1) << last;
    EXPECT_FALSE(fs::exists(settings_dir()));
}

/* Runs `rounds` dialogs in a child process of its own; the child's exit
 * status counts the runs that went wrong in the way `check` tells. */
pid_t start_dialog_runs(const fs::path &dir, const std::string &name,
                        const std::string &template_path, const std::string &actions, int rounds,
                        bool (*check)(int response))
{
    fs::path actions_path = dir / (name + ".act");
    write_file(actions_path, actions);
    pid_t child = fork();
    if (child != 0)
        return child;
    sim_set_transcript_file((dir / (name + ".transcript")).c_str());
    int wrong = 0;
    for (int round = 0; round < rounds; round++) {
        probe_snapshots().clear();
        int response = run_prepared_dialog(template_path, actions_path.string());
        if (!check(response))
            wrong++;
    }
    _exit(wrong > 255 ? 255 : wrong);
}

/* The choice that every writer accepts: machine FP9 with its preset. */
constexpr int fp9 = 2;
constexpr double fp9_speed_limit = 50;

bool accepted(int response)
{
    return response == UF_STYLER_RESPONSE_OK;
}

/* A reader saw the stored choice, not the first-run defaults. */
bool showed_the_stored_choice(int response)
{
    if (response != UF_STYLER_RESPONSE_CANCEL || probe_snapshots().count(0) == 0)
        return false;
    const auto &shown = probe_snapshots().at(0);
    return shown.at("MACHINE").integer_value == fp9 &&
           shown.at("SPEED_LIMIT").real_value == fp9_speed_limit;
}

TEST_F(SettingsStoreTest, FirstSavesAtOnceAllCreateTheKey)
{
    /* Many first saves start together on a store without the key: each
     * creates the key's folders or finds them made by another, and writes
     * through a temporary of its own (a shared one is renamed away under
     * the others). */
    constexpr int savers = 24;
    std::vector<pid_t> children = start_together(savers, [] {
        stored_settings s = default_set();
        return save_settings(&s) == 0 ? 0 : 1;
    });
    ASSERT_EQ((int)children.size(), savers);
    int failed = failed_children(children);
    EXPECT_EQ(failed, 0) << "of " << savers << " first saves";
    EXPECT_EQ(stored("PARAM"), "0 0 0 1 1 0 0.10 0.03 30 1 0");
}

bool cancelled(int response)
{
    return response == UF_STYLER_RESPONSE_CANCEL;
}

TEST_F(SettingsStoreTest, ManyWritersAndReadersAtOnceNeverLoseTheStoredChoice)
{
    const std::string accept = "select MACHINE " + std::to_string(fp9) + "\nok\n";
    struct {
        bool stored_before;        /* the choice is stored before the crowd starts */
        bool (*reader_check)(int); /* what each reader must have seen */
    } cases[] = {
        /* Readers never see an empty or partial value, so never the defaults. */
        {true, showed_the_stored_choice},
        /* A first run: readers may see no key yet, but none deletes one
         * that a writer is filling. */
        {false, cancelled},
    };
    for (const auto &c : cases) {
        SetUp();
        const std::string label = c.stored_before ? "stored before" : "first run";
        std::string template_path = probe_template();
        if (c.stored_before) {
            use_actions(accept);
            ASSERT_EQ(run_prepared_dialog(template_path, (dir / "actions.act").string()),
                      UF_STYLER_RESPONSE_OK);
            ASSERT_EQ(stored("VALTOR"), "50.00 900.00 5.00");
        }
        constexpr int writers = 12, readers = 12, rounds = 15;
        std::vector<pid_t> children;
        for (int i = 0; i < writers; i++)
            children.push_back(start_dialog_runs(dir, "writer" + std::to_string(i), template_path,
                                                 accept, rounds, accepted));
        for (int i = 0; i < readers; i++)
            children.push_back(start_dialog_runs(dir, "reader" + std::to_string(i), template_path,
                                                 "set PROBE 0\ncancel\n", rounds, c.reader_check));
        int wrong_runs = 0;
        for (pid_t child : children) {
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status));
            wrong_runs += WEXITSTATUS(status);
        }
        EXPECT_EQ(wrong_runs, 0) << label << ": of " << (writers + readers) * rounds
                                 << " runs, some went wrong";
        /* The key is whole: every value, and no temporary left behind. */
        stored_settings loaded = sentinel_set();
        EXPECT_EQ(load_settings(&loaded), 0) << label;
        EXPECT_EQ(stored("ID"), "0 2") << label;
        EXPECT_EQ(stored("VALTOR"), "50.00 900.00 5.00") << label;
        EXPECT_EQ(stored("PARAM"), "0 0 0 1 1 1 0.10 0.03 30 1 0") << label;
        std::error_code error;
        for (const auto &entry : fs::directory_iterator(settings_dir(), error))
            EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
    }
}

} // namespace
