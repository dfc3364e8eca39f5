// The memory the page's summary holds does not grow with the error places:
// with its spool, a detailed place, once complete, leaves memory but for
// its mark on the plots (whose room is made once), so a path with a
// hundred times the places holds the same bytes (counted by this binary's
// operator new, test_allocator.h), while the page of the spooled places is
// the page of places kept in memory.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>

#include "page_summary.h"
#include "report_html.h"
#include "test_allocator.h"
#include "test_report_lines.h"

namespace {

// Output line n of a zigzag raster: moves of 1 mm along X, 50 to a row,
// rows 1 mm apart, feeds from 600 to 1000 mm/min.
report_line raster_line(int32_t n)
{
    return move_line(n, ((n - 1) / 50) % 2 == 0 ? 1.0f : -1.0f, n % 50 == 0 ? 1.0f : 0.0f, 0.0f,
                     600 + (n % 5) * 100);
}

// The error place of lines n - 1 and n, as a run reports it: a braking
// error with its figures and its summary, the two source lines quoted.
report_place raster_place(int32_t number, int32_t n, std::deque<report_error> *errors)
{
    errors->clear();
    for (int k = 0; k < 2; k++) {
        report_error error{};
        error.number = 2 * number - 1 + k;
        error.code = -11;
        error.message = "N" + std::to_string(n - 1) + "X1 N" + std::to_string(n) +
                        "X1: the window of blocks is too short to brake from 1200 mm/min to "
                        "300 mm/min at the set acceleration; the blocks give 1.000 mm, "
                        "braking needs 4.167 mm";
        error.place = number;
        error.out_lines = {n - 1, n};
        error.need.kind = k == 0 ? need_window_braking : need_none;
        error.need.window_mm = 1.0;
        errors->push_back(error);
    }
    report_place place{};
    place.number = number;
    place.errors = {0, 1};
    place.out_lines = {n - 1, n};
    place.src_lines = {n - 1, n};
    place.src_texts = {"N" + std::to_string(n - 1) + "G01X1.000Y0.000F1200\n",
                       "N" + std::to_string(n) + "X1.000\n"};
    return place;
}

// The summary of `lines` raster lines with an error place on every
// `every`-th, each place handed on a few lines after its own (as the run
// hands them on), every line with texts; with a spool or without.
struct fed_summary {
    size_t held = 0;        // bytes the summary holds once every line is in
    size_t peak = 0;        // the most it held meanwhile
    size_t places = 0;      // the places it counted
    std::string page;       // its page
    int page_status = -2;   // compose_html_page's
};
fed_summary feed_summary(int32_t lines, int32_t every, bool spooled)
{
    fed_summary fed;
    FILE *spool = spooled ? std::tmpfile() : nullptr;
    if (spooled && spool == nullptr)
        return fed;
    std::deque<report_error> errors;
    size_t before = bytes_held();
    start_peak();
    page_summary *summary = new page_summary();
    start_page_summary(summary);
    page_summary_use_spool(summary, spool);
    int32_t number = 0;
    for (int32_t n = 1; n <= lines; n++) {
        report_line_texts texts{};
        texts.output.size = (uint8_t)std::snprintf(texts.output.text, sizeof texts.output.text,
                                                   "N%dX1.000F0%d", n % 100000, n % 7);
        texts.source.size = (uint8_t)std::snprintf(texts.source.text, sizeof texts.source.text,
                                                   "N%dX1.000F1200", n % 100000);
        page_summary_add_line(summary, raster_line(n), &texts);
        if (n % every == 5 % every && n > 5) {
            report_place place = raster_place(++number, n - 5, &errors);
            page_summary_add_place(summary, place, errors);
        }
    }
    errors.clear();
    fed.held = bytes_held() - before;
    fed.peak = peak_bytes_held() - before;
    conversion_record run{};
    run.source_path = "raster.ptp";
    run.output_path = "raster.up";
    run.settings = {100, 1200, 50, 5, 50, 0, 1};
    run.result.error_count = 2 * number;
    finish_page_summary(summary, run);
    fed.places = summary->place_count;
    fed.page_status = compose_html_page(*summary, &fed.page);
    delete summary;
    if (spool != nullptr)
        std::fclose(spool);
    return fed;
}

TEST(PageSummaryMemory, HundredTimesThePlacesHoldNoMoreMemory)
{
    // 200 000 lines: every budget of the plots is full at both counts.
    fed_summary few = feed_summary(200000, 1000, true);
    fed_summary many = feed_summary(200000, 10, true);
    ASSERT_EQ(199u, few.places);
    ASSERT_EQ(19999u, many.places);
    EXPECT_EQ(0, few.page_status);
    EXPECT_EQ(0, many.page_status);
    // The 5 000 detailed places of the many are marks in the room made for
    // them from the start.  What the many hold besides is the 14 999 later
    // places counted by cell on the four plots: about 2 100 marks on this
    // raster, each 32 bytes and its index entry of 24 (and room to grow),
    // under 200 KiB.  5 000 places kept whole would be megabytes (the test
    // below).
    EXPECT_LE(many.held, few.held + (256u << 10))
        << few.held << " bytes held for " << few.places << " places, " << many.held << " for "
        << many.places;
    EXPECT_LE(many.peak, few.peak + (256u << 10))
        << few.peak << " bytes at the peak for " << few.places << " places, " << many.peak
        << " for " << many.places;
}

// The same places in memory (no spool could be made): the same page.
TEST(PageSummaryMemory, SpooledPlacesMakeThePageOfPlacesInMemory)
{
    for (int32_t every : {1000, 10}) {
        SCOPED_TRACE(every);
        fed_summary spooled = feed_summary(200000, every, true);
        fed_summary kept = feed_summary(200000, every, false);
        EXPECT_EQ(0, spooled.page_status);
        EXPECT_EQ(0, kept.page_status);
        EXPECT_GT(spooled.page.size(), 100000u);
        EXPECT_TRUE(spooled.page == kept.page) << "the pages differ";
        if (every == 10) {
            EXPECT_GT(kept.held, spooled.held + (4u << 20))
                << "5 000 places in memory hold megabytes: " << kept.held << " against "
                << spooled.held;
        }
    }
}

} // namespace
