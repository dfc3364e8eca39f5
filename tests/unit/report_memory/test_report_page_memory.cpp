// Memory running out while the page is composed: the page's report is not
// written, and its reason says that memory ran out (not a write error).  A
// page whose spool of places fails is not written either, and says so as
// a write error.
//
// A binary of its own: it replaces the global operator new with one that
// refuses, on demand, every allocation from a size on
// (test_allocator.h), which the other tests' binaries should not
// carry.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "conversion_record.h"
#include "report_html.h"
#include "test_allocator.h"
#include "report_files.h"
#include "test_scratch_folder.h"

namespace {

// A program of `count` moves of 1 mm, with an error place on lines 5 and 6.
conversion_record record_of(int count)
{
    conversion_record record{};
    record.source_path = "memory.ptp";
    record.output_path = "memory.up";
    record.settings = {100, 1200, 50, 5, 50, 0, 1};
    for (int k = 0; k < count; k++) {
        report_line line{};
        line.out_line = k + 1;
        line.src_line = k + 1;
        line.kind = line_source_block;
        line.motion = 1;
        line.plane = 17;
        line.has_move = 1;
        line.move_mm[k % 2] = 1.0f;
        line.length_mm = 1.0f;
        line.feed = line.programmed_feed = 300 + 100 * (k % 7);
        record.lines.push_back(line);
    }
    return record;
}

// The page's spool: as the run makes it, none (as when none can be made),
// or a file open for reading only, so that every place written to it fails.
enum page_spool { spool_made, spool_none, spool_failing };

// The page of the record written through the report files, as a run writes
// it, each error place handed on once its lines came: 0 or -1 with the
// reason in *problem.  Allocations of `refuse` bytes or more fail while the
// page is composed; a failing spool is the file `failing_spool`.
int write_page(const std::filesystem::path &page, const conversion_record &source, size_t refuse,
               page_spool spool, std::string *problem,
               const std::filesystem::path &failing_spool = std::filesystem::path())
{
    conversion_record record = source;
    report_file_set set{};
    char reason[4096] = "";
    if (begin_report_files(&set, page.string().c_str(), nullptr, 0, reason, sizeof reason) != 0 ||
        start_report_streams(&set, record) != 0) {
        *problem = reason;
        return -2;
    }
    report_file *report = &set.files[0];
    if (report->places_spool == nullptr) {
        *problem = "no spool was made";
        abandon_report_files(&set);
        return -2;
    }
    if (spool != spool_made) {
        std::fclose(report->places_spool);
        report->places_spool = nullptr;
        if (spool == spool_failing) {
            std::ofstream(failing_spool.string()).put('\n');
            report->places_spool = std::fopen(failing_spool.string().c_str(), "rb");
        }
        page_summary_use_spool(report->summary, report->places_spool);
    }
    std::vector<report_line> lines;
    lines.swap(record.lines);
    std::deque<report_place> places;
    places.swap(record.places);
    std::deque<report_error> all_errors;
    all_errors.swap(record.errors);
    record.files = &set;
    size_t next = 0;
    auto hand_on_place = [&]() {
        std::deque<report_error> errors;
        for (int32_t e : places[next].errors)
            errors.push_back(all_errors[(size_t)e]);
        take_report_place(&record, &places[next++], &errors);
    };
    for (const report_line &line : lines) {
        take_report_line(&record, line);
        while (next < places.size() && line.out_line >= places[next].out_lines.back() + 3)
            hand_on_place();
    }
    while (next < places.size())
        hand_on_place();
    refuse_allocations_from(refuse);
    int status = finish_report_files(&set, record, reason, sizeof reason);
    refuse_allocations_from(SIZE_MAX);
    *problem = reason;
    return status;
}

TEST(ReportPageMemory, RunningOutIsSaidAsSuch)
{
    std::filesystem::path dir = fresh_scratch_folder();
    conversion_record record = record_of(40000);
    std::string problem;
    // With memory: the page is written.
    ASSERT_EQ(0, write_page(dir / "whole.html", record, SIZE_MAX, spool_made, &problem)) << problem;
    ASSERT_TRUE(std::filesystem::exists(dir / "whole.html"));
    ASSERT_GT(std::filesystem::file_size(dir / "whole.html"), 512u << 10) << "a page to outgrow 256 kB";
    // Without: no page, and the reason names the memory.
    EXPECT_EQ(-1, write_page(dir / "short.html", record, 256u << 10, spool_made, &problem));
    EXPECT_FALSE(std::filesystem::exists(dir / "short.html"));
    EXPECT_NE(std::string::npos, problem.find("не хватило памяти для страницы отчёта")) << problem;
    EXPECT_EQ(std::string::npos, problem.find("ошибка записи")) << problem;
}

// A record of `count` moves with an error place on lines 49 and 50 of every
// 50.
conversion_record record_with_places(int count)
{
    conversion_record record = record_of(count);
    for (int32_t line = 50; line <= count; line += 50) {
        report_error error{};
        error.number = (int32_t)record.errors.size() + 1;
        error.code = -11;
        error.message = "N" + std::to_string(line) + ": too short a window to brake in";
        error.place = (int32_t)record.places.size() + 1;
        error.out_lines = {line - 1, line};
        error.need.kind = need_window_braking;
        error.need.window_mm = 2.0;
        report_place place{};
        place.number = error.place;
        place.errors = {(int32_t)record.errors.size()};
        place.out_lines = error.out_lines;
        place.src_lines = error.out_lines;
        place.src_texts = {"N" + std::to_string(line - 1) + "X1\n", "N" + std::to_string(line) + "Y1\n"};
        record.errors.push_back(error);
        record.places.push_back(place);
    }
    record.result.error_count = (int32_t)record.errors.size();
    return record;
}

std::string file_text(const std::filesystem::path &path)
{
    std::ifstream in(path.string(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The page written as the run writes it, its places in the spool or (no
// spool made) in memory, is the page of the whole record.
TEST(ReportPageSpool, PageOfSpooledPlacesIsThePageOfTheRecord)
{
    std::filesystem::path dir = fresh_scratch_folder();
    conversion_record record = record_with_places(20000);
    std::string page;
    compose_html_report(record, &page);
    EXPECT_GT(page.size(), 100000u);
    for (page_spool spool : {spool_made, spool_none}) {
        SCOPED_TRACE(spool == spool_made ? "spooled" : "in memory");
        std::filesystem::path written = dir / (spool == spool_made ? "spooled.html" : "kept.html");
        std::string problem;
        ASSERT_EQ(0, write_page(written, record, SIZE_MAX, spool, &problem)) << problem;
        EXPECT_TRUE(file_text(written) == page) << "the pages differ";
    }
}

TEST(ReportPageSpool, FailedSpoolLeavesNoPage)
{
    std::filesystem::path dir = fresh_scratch_folder();
    conversion_record record = record_with_places(20000);
    std::ofstream((dir / "page.html").string()) << "an old page";
    std::string problem;
    EXPECT_EQ(-1,
              write_page(dir / "page.html", record, SIZE_MAX, spool_failing, &problem, dir / "spool"));
    EXPECT_FALSE(std::filesystem::exists(dir / "page.html")) << "neither the page nor the old one";
    EXPECT_NE(std::string::npos, problem.find("ошибка записи")) << problem;
    EXPECT_NE(std::string::npos, problem.find("page.html")) << problem;
    for (const auto &entry : std::filesystem::directory_iterator(dir))
        EXPECT_EQ("spool", entry.path().filename().string()) << "no temporary page is left";
}

} // namespace
