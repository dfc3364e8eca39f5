/* The fixture of the time estimate's tests: a scratch folder of the
 * test's own, the simulated host reset and the converter's state fresh,
 * with an acceleration of 50 mm/s^2. */
#ifndef H33_TEST_ESTIMATE_FIXTURE_H
#define H33_TEST_ESTIMATE_FIXTURE_H

#include <gtest/gtest.h>

#include <filesystem>

#include "sim_control.h"
#include "test_scratch_folder.h"
#include "valtor.h"

class EstimateTest : public ::testing::Test {
protected:
    std::filesystem::path dir;

    void SetUp() override
    {
        dir = fresh_scratch_folder();
        sim_reset();
        valtor = valtor_module{};
        valtor.settings.acceleration = 50.0f;
    }
};

#endif
