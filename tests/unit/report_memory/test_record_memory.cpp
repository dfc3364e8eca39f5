// The memory a post run's JSON and CSV reports hold does not grow with the
// counted errors: each error place, once the reports have it, leaves the
// record.  A program whose errors are multiplied by ten converts with its
// reports within the same bytes held (counted by this binary's operator
// new, test_allocator.h), and its reports' error and place lists are
// those of a record that kept everything.
//
// The report's work is taken on the conversion thread here, as chunk by
// chunk fills (report_pipeline.h), so that the bytes held at every moment,
// and so the peak, depend on nothing but the program: on a thread of its
// own the peak would move with how far that thread lags behind.  That the
// thread gives the same record is the pipeline's own test.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "converter/test_conversion_support.h"
#include "conversion_observer.h"
#include "report_files.h"
#include "settings_advice.h"
#include "test_allocator.h"
#include "time_estimate.h"

namespace {

// The first error place of every repetition: 24 moves of 0.01 mm at
// 1200 mm/min before a stop are too short a window to brake in at
// 5 mm/s^2 (two errors: the braking error and its summary, one place).
std::string program_of(int repetitions)
{
    std::string text = "%\nN1G01X1F1200\n";
    for (int r = 0; r < repetitions; r++) {
        for (int k = 0; k < 24; k++)
            text += "N2X1\n";
        text += "N3M05\n";
    }
    return text;
}

// What one run with its reports held and wrote.
struct report_run {
    size_t peak_bytes = 0;    // the most bytes held at once above those before the run
    size_t ended_bytes = 0;   // held above those before, once the conversion ended
    size_t record_errors = 0; // errors and places the record still held at the end
    size_t record_places = 0;
    int32_t error_count = 0; // the errors the conversion counted
    std::string json, csv;
    std::string whole_json; // kept: the JSON written whole from the record afterwards
};

// Leaves the JSON files of `set` as starting their streams leaves them
// when their spools cannot be made.
void drop_spools(report_file_set *set)
{
    for (int k = 0; k < set->count; k++) {
        report_file *report = &set->files[k];
        if (report->errors_out == nullptr)
            continue;
        std::fclose(report->errors_spool);
        std::fclose(report->places_spool);
        delete report->errors_out;
        delete report->places_out;
        report->errors_spool = report->places_spool = nullptr;
        report->errors_out = report->places_out = nullptr;
        set->spooled = 0;
    }
}

class RecordMemory : public ConversionTest {
protected:
    void SetUp() override
    {
        ConversionTest::SetUp();
        valtor.settings.acceleration = 5.0f;
        valtor.settings.feed_coding = 1;
        // The host keeps its listing whole unless told otherwise: only its
        // tail here, so that what grows with the errors is the reports'.
        sim_keep_listing_tail(4096);
    }

    // Converts `program` as the post run does with a JSON and a CSV report
    // (keep: the record keeps every line, error and place, and the JSON is
    // also written whole from it; without_spools: the JSON's spools as
    // when they could not be made).
    void run_with_reports(const std::string &name, const std::string &program, bool keep,
                          report_run *run, bool without_spools = false)
    {
        fs::path source = dir / (name + ".ptp"), out = dir / (name + ".up");
        fs::path json = dir / (name + ".json"), csv = dir / (name + ".csv");
        write_all(source, program);
        std::string paths = json.string() + "\n" + csv.string();
        const char *const taken[] = {source.c_str(), out.c_str()};
        char problem[2048] = "";
        valtor.error_count = 0;
        size_t before = bytes_held();
        start_peak();
        {
            conversion_record record;
            report_file_set *set = new report_file_set();
            ASSERT_EQ(0, begin_report_files(set, paths.c_str(), taken, 2, problem, sizeof problem))
                << problem;
            ASSERT_TRUE(start_observing(&record, source.c_str(), out.c_str(),
                                        keep ? keep_all_lines : keep_streamed,
                                        taken_on_conversion_thread));
            ASSERT_EQ(0, start_report_streams(set, record));
            if (without_spools)
                drop_spools(set);
            record.files = set;
            ASSERT_EQ(0, Ptp_to_up(source.c_str(), out.c_str()));
            ASSERT_EQ(0, Time_cnt(out.c_str()));
            stop_observing();
            run->ended_bytes = bytes_held() - before;
            const converter_state *s = &valtor.state;
            record.result = {0,        valtor.error_count, s->sum_x,        s->sum_y,
                             s->sum_z, s->program_time,    s->program_time2};
            work_out_settings_advice(source.c_str(), &record.advice);
            ASSERT_EQ(0, finish_report_files(set, record, problem, sizeof problem)) << problem;
            delete set;
            run->record_errors = record.errors.size();
            run->record_places = record.places.size();
            run->error_count = valtor.error_count;
            if (keep) {
                FILE *file = std::tmpfile();
                ASSERT_NE(nullptr, file);
                ASSERT_EQ(0, write_json_report(file, record));
                std::rewind(file);
                for (int c; (c = std::fgetc(file)) != EOF;)
                    run->whole_json += (char)c;
                std::fclose(file);
            }
        }
        run->peak_bytes = peak_bytes_held() - before;
        run->json = read_all(json);
        run->csv = read_all(csv);
    }
};

// The lines of a JSON report's list `key` (one object a line, after its
// lines), without their separating commas.
std::vector<std::string> json_list(const std::string &json, const std::string &key)
{
    std::vector<std::string> items;
    size_t at = json.find("\n\"" + key + "\":[\n");
    if (at == std::string::npos)
        return items;
    at = json.find('\n', at + 1) + 1;
    while (at < json.size() && json[at] == '{') {
        size_t end = json.find('\n', at);
        std::string item = json.substr(at, end - at);
        if (!item.empty() && item.back() == ',')
            item.pop_back();
        items.push_back(item);
        at = end + 1;
    }
    return items;
}

TEST_F(RecordMemory, TenTimesTheErrorsHoldNoMoreMemory)
{
    struct length_case {
        int repetitions;
        report_run run;
    };
    // A first run leaves what is made once (the host's listing tail among
    // it) before the runs that are compared.
    report_run first;
    run_with_reports("first", program_of(100), false, &first);
    length_case cases[] = {{100, {}}, {1000, {}}};
    for (length_case &c : cases) {
        SCOPED_TRACE(c.repetitions);
        run_with_reports("r" + std::to_string(c.repetitions), program_of(c.repetitions), false,
                         &c.run);
        // Two errors a repetition, counted and listed: the first of each
        // pair opens the place, the second (the summary) joins it.
        ASSERT_EQ(2 * c.repetitions, c.run.error_count);
        std::vector<std::string> errors = json_list(c.run.json, "errors");
        std::vector<std::string> places = json_list(c.run.json, "places");
        ASSERT_EQ((size_t)(2 * c.repetitions), errors.size());
        ASSERT_EQ((size_t)c.repetitions, places.size());
        for (int p = 1; p <= c.repetitions; p++) {
            std::string numbers = std::to_string(2 * p - 1) + "," + std::to_string(2 * p);
            EXPECT_EQ(0u, places[(size_t)p - 1].find("{\"number\":" + std::to_string(p) +
                                                     ",\"errors\":[" + numbers + "],"))
                << places[(size_t)p - 1];
            EXPECT_NE(std::string::npos,
                      errors[(size_t)(2 * p - 1)].find(",\"place\":" + std::to_string(p) + ","))
                << errors[(size_t)(2 * p - 1)];
        }
        // Nothing of them stays in the record.
        EXPECT_EQ(0u, c.run.record_errors);
        EXPECT_EQ(0u, c.run.record_places);
    }
    // 1 800 errors more, which a record that kept each error's numbers and
    // texts held at over 400 bytes each, leave the record as it was once
    // the conversion has ended (its names are a character longer)...
    const report_run &few = cases[0].run, &many = cases[1].run;
    EXPECT_LE(many.ended_bytes, few.ended_bytes + 256)
        << few.ended_bytes << " bytes held at the end for " << few.error_count << " errors, "
        << many.ended_bytes << " for " << many.error_count;
    // ...and add at most 16 KiB at the peak: the queue is made once and
    // holds places as bytes of its chunks.
    EXPECT_LE(many.peak_bytes, few.peak_bytes + (16u << 10))
        << few.peak_bytes << " bytes at the peak for " << few.error_count << " errors, "
        << many.peak_bytes << " for " << many.error_count;
}

// The JSON whose errors and places left the record as the spools took
// them is the JSON written whole from a record that kept everything.
// Without its spools the JSON takes its errors and places from the record,
// which then keeps them, and is the same.
TEST_F(RecordMemory, SpooledErrorsAreThoseOfAKeptRecord)
{
    report_run streamed, kept, unspooled;
    run_with_reports("same", program_of(60), false, &streamed);
    run_with_reports("same", program_of(60), true, &kept);
    run_with_reports("same", program_of(60), false, &unspooled, true);
    ASSERT_EQ(120, streamed.error_count);
    EXPECT_EQ(0u, streamed.record_errors);
    EXPECT_EQ(120u, kept.record_errors);
    EXPECT_EQ(60u, kept.record_places);
    EXPECT_EQ(120u, unspooled.record_errors);
    EXPECT_EQ(60u, unspooled.record_places);
    EXPECT_EQ(kept.whole_json, streamed.json);
    EXPECT_EQ(kept.json, streamed.json);
    EXPECT_EQ(unspooled.json, streamed.json);
    EXPECT_EQ(kept.csv, streamed.csv);
}

} // namespace
