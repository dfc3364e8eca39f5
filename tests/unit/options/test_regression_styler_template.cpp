// Faults of the styler's template reader found by fuzz/fuzz_dialog_template,
// each kept as the smallest template that shows it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "sim_control.h"
#include "test_scratch_folder.h"
#include "uf_core.h"
#include "uf_ui.h"

namespace {

namespace fs = std::filesystem;

const int template_refused = 9101; /* the styler's status for a bad template */

int create_from(const std::string &bytes, int *response)
{
    fs::path dir = fresh_scratch_folder();
    fs::path path = dir / "nul.dlg";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    fs::path actions = dir / "empty.act";
    {
        std::ofstream out(actions, std::ios::binary | std::ios::trunc);
    }
    sim_reset();
    sim_reset_ui();
    sim_set_dialog_actions(actions.c_str());
    int status = UF_STYLER_create_dialog(path.c_str(), nullptr, 0, nullptr, response);
    std::error_code error;
    fs::remove_all(dir, error);
    return status;
}

// A NUL byte inside a template line made an item that no plug-in could
// ever name (its id holds the NUL, a C text cannot): such a line is
// malformed.
TEST(RegressionStylerTemplate, LineWithANulByteIsMalformed)
{
    using namespace std::string_literals;
    struct Case {
        std::string bytes;
        int status;
    };
    const std::vector<Case> cases = {
        {"A real value=1\n"s, 0},
        {"A\0B real value=1\n"s, template_refused},
        {"A real value=1\0\n"s, template_refused},
        {"A label label=\"x\0y\"\n"s, template_refused},
        {"A real\nB\0 toggle\n"s, template_refused},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        int response = -1;
        EXPECT_EQ(create_from(c.bytes, &response), c.status);
        if (c.status == 0) {
            EXPECT_EQ(response, UF_STYLER_RESPONSE_CANCEL);
        }
    }
}

} // namespace
