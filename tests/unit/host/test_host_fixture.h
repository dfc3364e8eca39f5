/* A fresh simulated host for each test, with the MOM session at hand. */
#ifndef H33_TEST_HOST_FIXTURE_H
#define H33_TEST_HOST_FIXTURE_H

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "sim_control.h"
#include "sim_status.h"
#include "test_scratch_folder.h"
#include "uf_core.h"
#include "uf_ui.h"

class HostTest : public ::testing::Test {
protected:
    UF_MOM_id_t mom = nullptr;
    std::filesystem::path dir; /* the test's scratch folder */

    void SetUp() override
    {
        dir = fresh_scratch_folder();
        sim_reset();
        ASSERT_EQ(0, UF_MOM_ask_mom(sim_mom_param(), &mom));
    }

    void TearDown() override { sim_reset(); }

    /* The text of MOM variable `name`, or "<none>" when it has none. */
    std::string text_of(const char *name)
    {
        char *value = nullptr;
        EXPECT_EQ(0, UF_MOM_ask_string(mom, name, &value));
        std::string text = value ? value : "<none>";
        UF_free(value);
        return text;
    }

    /* A scratch file path in the test's own folder. */
    std::string scratch_path(const char *name) const { return (dir / name).string(); }

    static std::string file_text(const std::string &path)
    {
        std::ifstream file(path, std::ios::binary);
        std::stringstream content;
        content << file.rdbuf();
        return content.str();
    }
};

#endif
