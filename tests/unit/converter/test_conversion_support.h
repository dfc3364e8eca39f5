/* Shared fixture of the tests that run whole conversions: the converter
 * core fixture with the settings of the core tests, a scratch folder of the
 * test's own, and text-file helpers. */
#ifndef H33_TEST_CONVERSION_SUPPORT_H
#define H33_TEST_CONVERSION_SUPPORT_H

#include "conversion_driver.h"
#include "test_core_support.h"
#include "test_scratch_folder.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

namespace fs = std::filesystem;

inline std::string read_all(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void write_all(const fs::path &path, const std::string &text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

class ConversionTest : public ConverterCore {
protected:
    fs::path dir;

    void SetUp() override
    {
        ConverterCore::SetUp();
        use_core_settings();
        dir = fresh_scratch_folder();
    }
    void TearDown() override
    {
        std::error_code error;
        fs::remove_all(dir, error);
    }

    // Converts `source` text; the output text in *output, "<none>" when no
    // output file is left.
    int convert(const std::string &source, std::string *output)
    {
        fs::path in = dir / "source.ptp", out = dir / "output.up";
        write_all(in, source);
        int result = Ptp_to_up(in.c_str(), out.c_str());
        *output = fs::exists(out) ? read_all(out) : std::string("<none>");
        return result;
    }
};

#endif
