/* The settings store's parsing of arbitrary stored texts: load_settings
 * through the file-backed registry under a private XDG_CONFIG_HOME, then a
 * save and a second load of what was read.
 *
 * Input: a flags byte (bit i, i < 5: value i is present; bit 5: the key is
 * absent), then for each value a length (two bytes, up to 511) and its
 * bytes, exactly as they stand in the value's file. */
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "fuzz_support.h"
#include "settings_store.h"

static const char *const value_names[5] = {"ID", "VALTOR", "UG_POST", "CAVITY", "PARAM"};

static std::string key_directory(void)
{
    return fuzz_scratch_dir() +
           "/h33/registry/HKEY_CURRENT_USER/Software/Unigraphics Solutions/valtor";
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    setenv("XDG_CONFIG_HOME", fuzz_scratch_dir().c_str(), 1);
    return 0;
}

/* What a load must give for these value files: the first value that is
 * absent or longer than the store reads fails the load (-2), the first text
 * whose first number cannot be read fails it (-3). */
static int expected_result(const bool present[5], const std::string bytes[5])
{
    for (int i = 0; i < 5; i++) {
        if (!present[i] || bytes[i].size() > 255)
            return settings_io_failed;
        std::string text(bytes[i].c_str()); /* the text ends at its first NUL */
        long whole;
        double real;
        int count = (i == 0 || i == 4) ? std::sscanf(text.c_str(), "%ld", &whole)
                                       : std::sscanf(text.c_str(), "%lf", &real);
        if (count == 0 || count == EOF)
            return settings_no_number;
    }
    return settings_ok;
}

static void fill_sentinel(stored_settings *v)
{
    std::memset(v, 0, sizeof *v);
    v->method_index = 7;
    v->machine_index = -3;
    v->limits[1] = 1234.5;
    v->limits[11] = 77.25;
    v->valtor_seqno = 42;
}

/* The two records as the store would write them. */
static bool same_stored_text(const stored_settings &a, const stored_settings &b)
{
    char ta[512], tb[512];
    auto text = [](const stored_settings &v, char *t) {
        int n = std::snprintf(t, 512, "%ld %ld|", (long)v.method_index, (long)v.machine_index);
        for (double d : v.limits)
            n += std::snprintf(t + n, 512 - (size_t)n, "%.2f ", d);
        std::snprintf(t + n, 512 - (size_t)n, "|%ld %ld %ld %ld %ld %ld %.2f %.2f %ld %ld %ld",
                      (long)v.trans_output_mode, (long)v.machine_tool_spindle[0],
                      (long)v.machine_tool_spindle[1], (long)v.machine_tool_spindle[2],
                      (long)v.machine_tool_spindle[3], (long)v.arc_mode_index, v.min_arc_radius,
                      v.min_arc_length, (long)v.end_of_program_code, (long)v.rewind_stop_index,
                      (long)v.valtor_seqno);
    };
    text(a, ta);
    text(b, tb);
    return std::strcmp(ta, tb) == 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_input in{data, size, 0};
    unsigned flags = in.byte();
    bool present[5];
    std::string bytes[5];
    for (int i = 0; i < 5; i++) {
        present[i] = (flags >> i) & 1u;
        size_t length = in.byte();
        length |= (size_t)(in.byte() & 1u) << 8;
        for (size_t n = 0; n < length && in.at < in.size; n++)
            bytes[i] += (char)in.byte();
    }
    bool no_key = (flags >> 5) & 1u;

    std::error_code error;
    std::filesystem::remove_all(fuzz_scratch_dir() + "/h33", error);
    if (!no_key) {
        std::filesystem::create_directories(key_directory(), error);
        FUZZ_CHECK(!error, "cannot make the key directory");
        for (int i = 0; i < 5; i++)
            if (present[i])
                fuzz_write_file(key_directory() + "/" + value_names[i], bytes[i].data(),
                                bytes[i].size());
    }

    stored_settings loaded;
    fill_sentinel(&loaded);
    int result = load_settings(&loaded);
    FUZZ_CHECK(result == 0 || result == -1 || result == -2 || result == -3, "load_settings gave %d",
               result);
    int expected = no_key ? settings_no_key : expected_result(present, bytes);
    FUZZ_CHECK(result == expected, "load_settings gave %d, expected %d", result, expected);

    if (result == settings_ok) {
        int saved = save_settings(&loaded);
        FUZZ_CHECK(saved == 0 || saved == settings_io_failed, "save_settings gave %d", saved);
        if (saved == 0) {
            stored_settings again;
            fill_sentinel(&again);
            int reloaded = load_settings(&again);
            FUZZ_CHECK(reloaded == 0, "what save_settings wrote loads with %d", reloaded);
            FUZZ_CHECK(same_stored_text(loaded, again), "a saved set reads back different");
        }
    }
    int deleted = delete_settings();
    FUZZ_CHECK(deleted == 0 || deleted == -1 || deleted == -2, "delete_settings gave %d", deleted);
    if (!no_key)
        FUZZ_CHECK(deleted == 0, "deleting an existing key gave %d", deleted);
    return 0;
}
