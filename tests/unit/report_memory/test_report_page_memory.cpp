// Memory running out while the page is composed: the page's report is not
// written, and its reason says that memory ran out (not a write error).
//
// A binary of its own: it replaces the global operator new with one that
// refuses, on demand, every allocation from a size on
// (test_allocator.h), which the other tests' binaries should not
// carry.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "conversion_record.h"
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

// The page of the record written through the report files: 0 or -1 with
// the reason in *problem; allocations of `refuse` bytes or more fail while
// the page is composed.
int write_page(const std::filesystem::path &page, const conversion_record &source, size_t refuse,
               std::string *problem)
{
    conversion_record record = source;
    report_file_set set{};
    char reason[4096] = "";
    if (begin_report_files(&set, page.string().c_str(), nullptr, 0, reason, sizeof reason) != 0 ||
        start_report_streams(&set, record) != 0) {
        *problem = reason;
        return -2;
    }
    std::vector<report_line> lines;
    lines.swap(record.lines);
    record.files = &set;
    for (const report_line &line : lines)
        take_report_line(&record, line);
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
    ASSERT_EQ(0, write_page(dir / "whole.html", record, SIZE_MAX, &problem)) << problem;
    ASSERT_TRUE(std::filesystem::exists(dir / "whole.html"));
    ASSERT_GT(std::filesystem::file_size(dir / "whole.html"), 512u << 10) << "a page to outgrow 256 kB";
    // Without: no page, and the reason names the memory.
    EXPECT_EQ(-1, write_page(dir / "short.html", record, 256u << 10, &problem));
    EXPECT_FALSE(std::filesystem::exists(dir / "short.html"));
    EXPECT_NE(std::string::npos, problem.find("не хватило памяти для страницы отчёта")) << problem;
    EXPECT_EQ(std::string::npos, problem.find("ошибка записи")) << problem;
}

} // namespace
