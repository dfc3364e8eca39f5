/* The settings store: formats, order and the three failure kinds. */
#include "options_test_support.h"

#include "settings_store.h"

using namespace options_test;

namespace {

/* The dialog's defaults after one acceptance. */
stored_settings default_set()
{
    stored_settings s = {0,   5,   {100, 1200, 50, 1200, 1200, 1200, 300, 300, 300, 100, 100, 100,
                                    350, 350},
                         0,   {0, 0, 1, 1}, 0, 0.1, 0.03, 30, 1, 0};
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
    EXPECT_EQ(stored("UG_POST"), "1200.00 1200.00 1200.00 300.00 300.00 300.00 100.00 100.00 100.00");
    EXPECT_EQ(stored("CAVITY"), "350.00 350.00");
    EXPECT_EQ(stored("PARAM"), "0 0 0 1 1 0 0.10 0.03 30 1 0");
    /* The terminating zero is part of the stored data. */
    EXPECT_EQ(read_file(settings_dir() / "ID"), std::string("0 5\0", 4));
}

TEST_F(SettingsStoreTest, NumbersAreFormattedPerValue)
{
    stored_settings s = default_set();
    s.machine_index = -1;               /* the 8-bit index widened with its sign */
    s.limits[0] = 2400.1;
    s.limits[13] = 0.005;       /* two decimals, rounded */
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
    s.limits[3] = 1e300;  /* "%.2f" of it is over 300 characters */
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

} // namespace
