/* The scratch folder of the running unit test: a folder no other test
 * writes into, so that tests of one binary, or of two binaries built from
 * one source, can run at the same time. */
#ifndef H33_TEST_SCRATCH_FOLDER_H
#define H33_TEST_SCRATCH_FOLDER_H

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

/* The running test's folder, "SUITE.NAME" ('/' of a parameterised name as
 * '_') in H33_TEST_TMP (ctest gives each test binary a folder of its own)
 * or, outside ctest, in "h33-tests-PID" in the system's temporary folder;
 * made empty. */
inline std::filesystem::path fresh_scratch_folder()
{
    namespace fs = std::filesystem;
    const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char &c : name) {
        if (c == '/')
            c = '_';
    }
    const char *base = std::getenv("H33_TEST_TMP");
    fs::path root = base && base[0] ? fs::path(base)
                                    : fs::temp_directory_path() /
                                          ("h33-tests-" + std::to_string(getpid()));
    fs::path folder = root / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

#endif
