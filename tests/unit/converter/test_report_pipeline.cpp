/* The report thread's queue: what the conversion thread hands over reaches
 * the record whole and in order, however many chunks it fills, and each
 * line gets the time the report's estimate gives it when fed the same
 * text directly. */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "chunk_queue.h"
#include "conversion_record.h"
#include "report_pipeline.h"
#include "report_time.h"
#include "valtor.h"

namespace {

/* A line whose every field tells its number. */
report_line line_numbered(int32_t n)
{
    report_line line;
    std::memset(&line, 0, sizeof line); /* padding too: lines are compared as bytes */
    line.out_line = n;
    line.src_line = n + 7;
    line.kind = n % 4;
    line.motion = 1 + n % 3;
    line.plane = 17;
    line.has_move = n % 2;
    line.move_mm[0] = (float)n * 0.5f;
    line.length_mm = (float)n;
    line.programmed_feed = 100 + n;
    line.feed = 200 + n;
    line.reasons = (uint32_t)n & 0xfffu;
    line.braked_for_line = n + 1;
    return line;
}

report_line_texts texts_numbered(int32_t n)
{
    report_line_texts texts;
    std::memset(&texts, 0, sizeof texts);
    texts.output.size = (uint8_t)std::snprintf(texts.output.text, sizeof texts.output.text,
                                               "N%dX%dF%d", n, n % 13, 100 + n % 50);
    texts.source.size =
        (uint8_t)std::snprintf(texts.source.text, sizeof texts.source.text, "source %d", n);
    texts.output.cut = n % 3 == 0;
    return texts;
}

/* The written text of line n: every seventh long enough for the estimate
 * to read it in three pieces, each with a move of its own. */
std::string text_numbered(int32_t n)
{
    std::string text = texts_numbered(n).output.text;
    if (n % 7 == 0)
        text += std::string(99, ' ') + "X5" + std::string(99, ' ') + "Y3";
    return text + "\n";
}

/* Times each line of `program` gets from the estimate fed it directly. */
void add_time(void *context, int32_t line, double seconds)
{
    std::vector<double> *times = static_cast<std::vector<double> *>(context);
    if ((size_t)line >= times->size())
        times->resize((size_t)line + 1, 0.0);
    (*times)[(size_t)line] += seconds;
}

/* A place of `errors_count` errors whose texts are `text_length` long. */
void make_place(int32_t number, int32_t first_error, size_t text_length, report_place *place,
                std::deque<report_error> *errors)
{
    place->number = number;
    place->out_lines = {number, number + 1};
    place->src_lines = {number + 7};
    place->src_texts = {std::string(text_length, (char)('a' + number % 26))};
    for (int32_t k = 0; k < 2; k++) {
        report_error error;
        std::memset(&error.need, 0, sizeof error.need);
        error.number = first_error + k + 1;
        error.code = -11 - k;
        error.message = std::string(text_length, (char)('A' + (number + k) % 26));
        error.place = number;
        error.out_lines = {number, 0};
        error.src_lines = {number + 7, 0};
        error.quoted_texts = {"N1X1", std::string(text_length / 2, 'q')};
        error.need.kind = need_window_braking;
        error.need.window_mm = 0.25 * number;
        error.need.enough_acceleration = 31.17;
        place->errors.push_back(first_error + k);
        errors->push_back(error);
    }
}

// On the report thread, and on the conversion thread as when no thread
// can be started: the same record.
class ReportPipeline : public testing::TestWithParam<report_pipeline_taker> {};

INSTANTIATE_TEST_SUITE_P(Takers, ReportPipeline,
                         testing::Values(taken_on_report_thread, taken_on_conversion_thread),
                         [](const testing::TestParamInfo<report_pipeline_taker> &info) {
                             return std::string(info.param == taken_on_report_thread
                                                    ? "ReportThread"
                                                    : "ConversionThread");
                         });

TEST_P(ReportPipeline, LinesAndPlacesReachTheRecordWholeAndInOrder)
{
    valtor.settings.acceleration = 50.0f;
    valtor.settings.feed_coding = 0;
    conversion_record record{};
    record.keep_lines = 1;
    record.files = nullptr;
    report_pipeline *pipeline = start_report_pipeline(&record, GetParam());
    ASSERT_NE(nullptr, pipeline);

    // Enough lines for many chunks, a place every 1000 lines; every tenth
    // place too long for a chunk of its own.
    const int32_t lines = 20000;
    std::vector<report_place> places_sent;
    std::vector<report_error> errors_sent;
    std::string program;
    for (int32_t n = 1; n <= lines; n++) {
        std::string text = text_numbered(n);
        program += text;
        hand_over_line(pipeline, line_numbered(n), texts_numbered(n));
        hand_over_text(pipeline, text.data(), text.size());
        if (n % 1000 == 0) {
            int32_t number = n / 1000;
            size_t length = number % 10 == 0 ? chunk_size : 40;
            report_place place;
            std::deque<report_error> errors;
            make_place(number, (int32_t)errors_sent.size(), length, &place, &errors);
            places_sent.push_back(place);
            errors_sent.insert(errors_sent.end(), errors.begin(), errors.end());
            hand_over_place(pipeline, &place, &errors);
        }
    }
    hand_over_output_end(pipeline);
    finish_report_pipeline(pipeline);

    // The times, by a second way: the estimate fed the whole text at once.
    std::vector<double> times;
    report_time estimate;
    begin_report_time(&estimate);
    report_time_written(&estimate, program.data(), program.size(), add_time, &times);
    end_report_time(&estimate, add_time, &times);
    times.resize((size_t)lines + 1, 0.0);

    EXPECT_EQ(0, record.incomplete);
    ASSERT_EQ((size_t)lines, record.lines.size());
    ASSERT_EQ((size_t)lines, record.line_texts.size());
    for (int32_t n = 1; n <= lines; n++) {
        SCOPED_TRACE(n);
        report_line want = line_numbered(n);
        want.time_s = times[(size_t)n];
        const report_line &got = record.lines[(size_t)n - 1];
        ASSERT_EQ(0, std::memcmp(&want, &got, sizeof want));
        report_line_texts want_texts = texts_numbered(n);
        ASSERT_EQ(0,
                  std::memcmp(&want_texts, &record.line_texts[(size_t)n - 1], sizeof want_texts));
    }
    EXPECT_GT(times[(size_t)lines / 2], 0.0) << "the lines were not timed";

    ASSERT_EQ(places_sent.size(), record.places.size());
    for (size_t k = 0; k < places_sent.size(); k++) {
        SCOPED_TRACE("place " + std::to_string(k + 1));
        const report_place &want = places_sent[k], &got = record.places[k];
        EXPECT_EQ(want.number, got.number);
        EXPECT_EQ(want.errors, got.errors);
        EXPECT_EQ(want.out_lines, got.out_lines);
        EXPECT_EQ(want.src_lines, got.src_lines);
        EXPECT_EQ(want.src_texts, got.src_texts);
    }
    ASSERT_EQ(errors_sent.size(), record.errors.size());
    for (size_t k = 0; k < errors_sent.size(); k++) {
        SCOPED_TRACE("error " + std::to_string(k + 1));
        const report_error &want = errors_sent[k], &got = record.errors[k];
        EXPECT_EQ(want.number, got.number);
        EXPECT_EQ(want.code, got.code);
        EXPECT_EQ(want.message, got.message);
        EXPECT_EQ(want.place, got.place);
        EXPECT_EQ(want.out_lines, got.out_lines);
        EXPECT_EQ(want.src_lines, got.src_lines);
        EXPECT_EQ(want.quoted_texts, got.quoted_texts);
        EXPECT_EQ(0, std::memcmp(&want.need, &got.need, sizeof want.need));
    }
}

} // namespace
