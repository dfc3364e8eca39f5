/* A fresh simulated host for each test, with the MOM session at hand. */
#ifndef H33_TEST_HOST_FIXTURE_H
#define H33_TEST_HOST_FIXTURE_H

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#ifdef _WIN32
#include <direct.h>
#else
#include <sys/stat.h>
#endif

#include "sim_control.h"
#include "sim_status.h"
#include "uf_core.h"
#include "uf_ui.h"

class HostTest : public ::testing::Test {
protected:
    UF_MOM_id_t mom = nullptr;

    void SetUp() override
    {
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

    /* A scratch file path in the tests' temporary directory. */
    static std::string scratch_path(const char *name)
    {
        const char *dir = std::getenv("H33_TEST_TMP");
        /* Never the working tree: ctest sets the directory, else the system's. */
        const char *system_tmp = std::getenv("TMPDIR");
        std::string base = dir ? dir : system_tmp ? system_tmp : "/tmp";
#ifdef _WIN32
        _mkdir(base.c_str()); /* an existing directory is fine */
#else
        mkdir(base.c_str(), 0777);
#endif
        return base + "/" + name;
    }

    static std::string file_text(const std::string &path)
    {
        std::ifstream file(path, std::ios::binary);
        std::stringstream content;
        content << file.rdbuf();
        return content.str();
    }
};

#endif
