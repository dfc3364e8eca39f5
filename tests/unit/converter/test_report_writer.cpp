/* The report outputs' writing thread: outputs that share one writer each
 * get exactly their own bytes, in order, as an output written where it is
 * composed does; a write that fails on the writing thread fails only its
 * own output; an output freed unfinished leaves the writer nothing of it. */
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "chunk_queue.h"
#include "report_output.h"
#include "test_scratch_folder.h"
#include "test_stream_text.h"

namespace {

struct closing_file {
    void operator()(FILE *file) const { std::fclose(file); }
};
using file_handle = std::unique_ptr<FILE, closing_file>;

/* Text number `k` of output `which`: of every length up to a few buffers,
 * so that pieces fill a buffer exactly, cross it and span several. */
std::string text_of(int which, int k)
{
    size_t length = (size_t)((k * 7919 + which * 104729) % (3 * report_buffer_size + 17));
    std::string text(length, '\0');
    for (size_t i = 0; i < length; i++)
        text[i] = (char)('a' + (i * 31 + (size_t)k * 7 + (size_t)which * 13) % 26);
    return text;
}

TEST(ReportWriter, OutputsSharingAWriterEachGetTheirOwnBytesInOrder)
{
    chunk_queue *writer = start_report_writer();
    ASSERT_NE(writer, nullptr);
    constexpr int outputs = 3;
    file_handle files[outputs], direct_file(std::tmpfile());
    auto written = std::make_unique<report_output[]>(outputs);
    auto direct = std::make_unique<report_output>();
    for (int w = 0; w < outputs; w++) {
        files[w].reset(std::tmpfile());
        ASSERT_NE(files[w], nullptr);
        start_written_report_output(&written[w], files[w].get(), writer);
    }
    ASSERT_NE(direct_file, nullptr);
    start_report_output(direct.get(), direct_file.get());
    std::string expected[outputs];
    for (int k = 0; k < 120; k++) {
        for (int w = 0; w < outputs; w++) {
            std::string text = text_of(w, k);
            put_text(&written[w], text.data(), text.size());
            put_integer(&written[w], k - 60);
            put_char(&written[w], '\n');
            expected[w] += text + std::to_string(k - 60) + "\n";
            if (w == 0) {
                put_text(direct.get(), text.data(), text.size());
                put_integer(direct.get(), k - 60);
                put_char(direct.get(), '\n');
            }
        }
    }
    for (int w = 0; w < outputs; w++)
        EXPECT_EQ(finish_report_output(&written[w]), 0);
    EXPECT_EQ(finish_report_output(direct.get()), 0);
    finish_report_writer(writer);
    for (int w = 0; w < outputs; w++) {
        std::string got = text_of_stream(files[w].get());
        ASSERT_EQ(got.size(), expected[w].size()) << "output " << w;
        EXPECT_TRUE(got == expected[w]) << "output " << w;
    }
    EXPECT_TRUE(text_of_stream(files[0].get()) == text_of_stream(direct_file.get()));
}

TEST(ReportWriter, AWriteFailedOnTheWritingThreadFailsOnlyItsOutput)
{
    /* A stream opened for reading only: every write to it fails. */
    std::string name = (fresh_scratch_folder() / "read_only").string();
    file_handle(std::fopen(name.c_str(), "w"));
    file_handle read_only(std::fopen(name.c_str(), "r")), good(std::tmpfile());
    ASSERT_NE(read_only, nullptr);
    ASSERT_NE(good, nullptr);

    chunk_queue *writer = start_report_writer();
    ASSERT_NE(writer, nullptr);
    auto failing = std::make_unique<report_output>();
    auto working = std::make_unique<report_output>();
    start_written_report_output(failing.get(), read_only.get(), writer);
    start_written_report_output(working.get(), good.get(), writer);
    std::string expected;
    for (int k = 0; k < 40; k++) {
        std::string text = text_of(1, k);
        put_text(failing.get(), text.data(), text.size());
        put_text(working.get(), text.data(), text.size());
        expected += text;
    }
    EXPECT_EQ(finish_report_output(failing.get()), -1);
    EXPECT_EQ(finish_report_output(working.get()), 0);
    finish_report_writer(writer);
    EXPECT_TRUE(text_of_stream(good.get()) == expected);
}

TEST(ReportWriter, AnOutputFreedUnfinishedIsNoLongerTheWritersOnceFreed)
{
    file_handle file(std::tmpfile());
    ASSERT_NE(file, nullptr);
    chunk_queue *writer = start_report_writer();
    ASSERT_NE(writer, nullptr);
    report_output *out = new report_output;
    start_written_report_output(out, file.get(), writer);
    std::string handed;
    for (int k = 0; k < 30; k++) {
        std::string text = text_of(2, k);
        put_text(out, text.data(), text.size());
        handed += text;
    }
    size_t left_in_buffer = out->length;
    /* Freed with full buffers still on their way: the writer writes them
     * before the output goes (the sanitizer build sees any use after). */
    free_report_output(out);
    finish_report_writer(writer);
    std::string got = text_of_stream(file.get());
    EXPECT_EQ(got.size(), handed.size() - left_in_buffer);
    EXPECT_TRUE(got == handed.substr(0, got.size()));
}

} // namespace
