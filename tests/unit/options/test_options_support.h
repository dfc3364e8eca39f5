/* Shared fixture of the options dialog tests: a private home directory
 * (so that the settings store writes nowhere else), a fresh simulated host
 * whose transcript is kept raw in a file, and a way to run the real option
 * dialog and look at its items while it is open. */
#ifndef H33_OPTIONS_TEST_SUPPORT_H
#define H33_OPTIONS_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "dialog_callbacks.h"
#include "kesvan_options.h"
#include "sim_control.h"
#include "test_scratch_folder.h"
#include "uf_ui.h"

namespace options_test {

namespace fs = std::filesystem;

inline void write_file(const fs::path &path, const std::string &bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream stream(path, std::ios::binary | std::ios::trunc);
    stream << bytes;
}

inline std::string read_file(const fs::path &path)
{
    std::ifstream stream(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << stream.rdbuf();
    return bytes.str();
}

/* One item as the probe saw it. */
struct item_state {
    double real_value;
    int integer_value;
    int sensitive;
    int visible;
};

/* Snapshots of every item, one per `set PROBE N` action (index N). */
inline std::map<int, std::map<std::string, item_state>> &probe_snapshots()
{
    static std::map<int, std::map<std::string, item_state>> snapshots;
    return snapshots;
}

inline const std::vector<std::string> &dialog_item_ids()
{
    // clang-format off
    static const std::vector<std::string> ids = {
        "OPTION_DRIVE", "MACHINE", "VALTOR", "SPEED_LIMIT", "FEED_MAX", "ACCEL",
        "ACCEL_CENTER", "SLOWDN_CIRCLE", "UGPOST", "MAXFX", "MAXFY", "MAXFZ", "MAXFPX",
        "MAXFPY", "MAXFPZ", "MAXAX", "MAXAY", "MAXAZ", "FEED_Z_UP", "FEED_Z_DOWN",
        "TOGGLE_SYM", "RADIO_SYM", "TOGGLE_TOOL", "TOGGLE_TOOL_CHANGE", "TOGGLE_SPINDLE",
        "OPTION_SPINDLE", "OPTION_CIRCLE", "MIN_ARC_RADIUS", "MIN_ARC_LENGTH", "OPTION_END",
        "OPTION_END_SYMBOL", "RADIO_FORMAT_H33"};
    // clang-format on
    return ids;
}

/* Handler of the test-only item PROBE: records every item of the dialog. */
inline int probe_cb(int dialog_id, void *, const UF_STYLER_event_t *)
{
    UF_STYLER_item_value_t probe = {"PROBE", UF_STYLER_VALUE, -1, 0, 0.0};
    UF_STYLER_ask_value(dialog_id, &probe);
    std::map<std::string, item_state> &snapshot = probe_snapshots()[(int)probe.real_value];
    for (const std::string &id : dialog_item_ids()) {
        item_state state = {-1e300, -999, -1, -1};
        UF_STYLER_item_value_t value = {id.c_str(), UF_STYLER_VALUE, -1, -999, -1e300};
        if (UF_STYLER_ask_value(dialog_id, &value) == 0) {
            state.real_value = value.real_value;
            state.integer_value = value.integer_value;
        }
        UF_STYLER_item_value_t flag = {id.c_str(), UF_STYLER_SENSITIVITY, -1, -1, 0.0};
        if (UF_STYLER_ask_value(dialog_id, &flag) == 0)
            state.sensitive = flag.integer_value;
        flag.attribute = UF_STYLER_VISIBILITY;
        if (UF_STYLER_ask_value(dialog_id, &flag) == 0)
            state.visible = flag.integer_value;
        snapshot[id] = state;
    }
    return UF_UI_CB_CONTINUE_DIALOG;
}

/* Runs the option dialog with kesvan's callbacks (and the probe) on
 * the template and the action file given; returns the response, or -1
 * when the dialog could not be created. */
inline int run_prepared_dialog(const std::string &template_path, const std::string &actions_path)
{
    std::vector<UF_STYLER_callback_t> table(callback_table,
                                            callback_table + callback_table_size - 1);
    table.push_back({"PROBE", UF_STYLER_ACTIVATE_REASON, probe_cb});
    table.push_back(callback_table[callback_table_size - 1]);
    sim_set_dialog_actions(actions_path.c_str());
    int response = -1;
    int status = UF_STYLER_create_dialog(template_path.c_str(), table.data(), (int)table.size(),
                                         nullptr, &response);
    return status == 0 ? response : -1;
}

inline std::string source_path(const char *relative)
{
    return std::string(H33_SOURCE_DIR) + "/" + relative;
}

class OptionsTest : public ::testing::Test {
protected:
    fs::path dir;

    void SetUp() override
    {
        dir = fresh_scratch_folder();
        fs::create_directories(dir / "home");
        setenv("HOME", (dir / "home").c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
        sim_reset();
        sim_set_raw(1);
        sim_set_transcript_file((dir / "transcript").c_str());
        option_values = option_values_record();
        probe_snapshots().clear();
    }

    void TearDown() override
    {
        sim_set_transcript_file(nullptr);
        sim_reset();
    }

    std::string transcript() const { return read_file(dir / "transcript"); }

    fs::path settings_dir() const
    {
        return dir /
               "home/.config/h33/registry/HKEY_CURRENT_USER/Software/Unigraphics Solutions/valtor";
    }

    std::string stored(const char *name) const
    {
        std::string bytes = read_file(settings_dir() / name);
        /* The value holds its terminating zero. */
        if (!bytes.empty() && bytes.back() == '\0')
            bytes.pop_back();
        return bytes;
    }

    void store(const char *name, const std::string &text) const
    {
        write_file(settings_dir() / name, text + std::string(1, '\0'));
    }

    /* The dialog's own template with the test-only item PROBE added. */
    std::string probe_template() const
    {
        fs::path path = dir / "probe.dlg";
        write_file(path, read_file(source_path("examples/kesvan.dlg")) + "\nPROBE real\n");
        return path.string();
    }

    void use_actions(const std::string &actions) const
    {
        write_file(dir / "actions.act", actions);
        sim_set_dialog_actions((dir / "actions.act").c_str());
    }

    /* run_prepared_dialog on the probe template and `actions`. */
    int run_option_dialog(const std::string &actions) const
    {
        use_actions(actions);
        int response = run_prepared_dialog(probe_template(), (dir / "actions.act").string());
        EXPECT_NE(response, -1);
        return response;
    }

    static const item_state &item(int snapshot, const std::string &id)
    {
        return probe_snapshots().at(snapshot).at(id);
    }
};

} // namespace options_test

#endif
