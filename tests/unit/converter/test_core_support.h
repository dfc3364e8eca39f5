/* Shared fixture of the converter core tests: a fresh module state, a
 * cleared listing, and helpers to fill block_window records. */
#ifndef H33_TEST_CORE_SUPPORT_H
#define H33_TEST_CORE_SUPPORT_H

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "block_words.h"
#include "sim_control.h"
#include "uf_core.h"
#include "valtor.h"

class ConverterCore : public ::testing::Test {
protected:
    void SetUp() override
    {
        sim_reset();
        UF_UI_open_listing_window();
        valtor = valtor_module{};
        valtor.state.active_plane = plane_xy;
        valtor.state.motion_mode = motion_line;
    }

    // The settings most core tests run with: a short arc is one below 1 mm.
    static void use_core_settings()
    {
        conversion_settings &s = valtor.settings;
        s.reverse_feed_limit = 100.0f;
        s.max_feed = 1200.0f;
        s.acceleration = 50.0f;
        s.centripetal_acceleration = 5.0f;
        s.arc_brake_distance = 1.0f;
    }

    static void set_record(int index, const char *text, int32_t feed, float length)
    {
        block_record *record = block_window(index);
        snprintf(record->text, sizeof record->text, "%s", text);
        record->feed = feed;
        record->length = length;
    }

    static std::string listing()
    {
        size_t length = 0;
        const char *text = sim_listing_text(&length);
        return text ? std::string(text, length) : std::string();
    }

    static std::string record_text(int index) { return block_window(index)->text; }

    static std::string f_word(const char *text)
    {
        char value[word_value_size];
        int n = get_word(text, 'F', value);
        return n > 0 ? std::string(value) : std::string();
    }
};

#endif
