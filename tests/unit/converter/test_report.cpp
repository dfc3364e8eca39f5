/* The conversion record as the observer fills it, and the exact number
 * texts of the report writers. */
#include "test_conversion_support.h"

#include <cmath>
#include <cstring>
#include <random>
#include <set>

#include "conversion_driver.h"
#include "conversion_observer.h"
#include "report_output.h"
#include "run_log.h"
#include "time_estimate.h"

namespace {

class ConversionRecord : public ConversionTest {
protected:
    conversion_record record;

    void SetUp() override
    {
        ConversionTest::SetUp();
        valtor.settings.arc_brake_distance = 50.0f;
        valtor.settings.feed_coding = 1;
    }
    void TearDown() override
    {
        stop_observing();
        ConversionTest::TearDown();
    }

    // Converts and times `source` (a fixture of tests/data) as the post
    // run does, recording it.
    void record_conversion(const std::string &fixture)
    {
        fs::path out = dir / "output.up";
        std::string source = std::string(H33_TEST_DATA) + "/" + fixture;
        ASSERT_TRUE(start_observing(&record, source.c_str(), out.c_str(), keep_all_lines,
                                    taken_on_report_thread));
        ASSERT_EQ(0, Ptp_to_up(source.c_str(), out.c_str()));
        ASSERT_EQ(0, Time_cnt(out.c_str()));
        stop_observing();
    }
    // The same for a program given as its text.
    void record_program(const std::string &text)
    {
        fs::path source = dir / "program.ptp", out = dir / "output.up";
        write_all(source, text);
        ASSERT_TRUE(start_observing(&record, source.c_str(), out.c_str(), keep_all_lines,
                                    taken_on_report_thread));
        ASSERT_EQ(0, Ptp_to_up(source.c_str(), out.c_str()));
        ASSERT_EQ(0, Time_cnt(out.c_str()));
        stop_observing();
    }
    // The CSV report of the record.
    std::string csv_report()
    {
        FILE *file = std::tmpfile();
        EXPECT_NE(nullptr, file);
        static report_output out;
        start_report_output(&out, file);
        begin_csv_report(&out);
        const report_line_names names = padded_line_names();
        for (const report_line &line : record.lines)
            put_csv_report_line(&out, line, names);
        EXPECT_EQ(0, finish_report_output(&out));
        std::string text;
        std::rewind(file);
        for (int c; (c = std::fgetc(file)) != EOF;)
            text += (char)c;
        std::fclose(file);
        return text;
    }
};

std::set<std::string> reason_names(uint32_t reasons)
{
    std::set<std::string> names;
    for (int i = 0; i < feed_reason_count; i++)
        if (reasons & (1u << i))
            names.insert(report_reason_name(1u << i));
    return names;
}

/* report_reasons.ptp converted with the post's settings: every kind of
 * line and most reasons, line by line. */
TEST_F(ConversionRecord, EveryLineOfTheReasonsFixture)
{
    record_conversion("report_reasons.ptp");
    struct expected_line {
        const char *kind;
        int32_t src_line, programmed, feed;
        std::set<std::string> reasons;
    };
    const expected_line expected[] = {
        {"source", 1, 0, 0, {}}, // %
        {"source", 2, 0, 0, {}}, // tool change
        {"source", 3, 2400, 1200, {"highest_feed"}},
        {"stop", 0, 2400, 0, {"stop"}},   // before the spindle line
        {"source", 4, 2400, 0, {"stop"}}, // no move: the stop's feed stays
        {"source", 5, 1000, 1000, {}},
        {"source", 6, 1000, 200, {"short_move"}}, // 0.1 mm: twice the reversal feed
        {"source", 7, 1000, 1000, {"short_move_restored"}},
        {"corner_braking", 0, 1000, 200, {"corner"}}, // 90 degrees: 2 * 100 / (1 - 0)
        // Source line 8 (F800 alone) is stepped over: its feed is not taken.
        {"source", 9, 800, 1000, {"short_move_restored", "feed_line_skipped"}},
        // Radius 1 mm at 5 mm/s^2: 60 * sqrt(5) = 134, coded as 0613 = 130.
        {"source", 10, 1000, 130, {"centripetal", "feed_code"}},
        {"stop", 0, 1000, 0, {"stop"}},
        {"source", 11, 1000, 0, {"stop"}},
        {"source", 12, 600, 600, {}},
        {"source", 13, 600, 600, {}},
        {"stop", 0, 600, 0, {"stop"}},
    };
    ASSERT_EQ(std::size(expected), record.lines.size());
    for (size_t k = 0; k < record.lines.size(); k++) {
        const report_line &line = record.lines[k];
        SCOPED_TRACE("output line " + std::to_string(k + 1));
        EXPECT_EQ((int32_t)k + 1, line.out_line);
        EXPECT_STREQ(expected[k].kind, report_line_kind_name(line.kind));
        EXPECT_EQ(expected[k].src_line, line.src_line);
        EXPECT_EQ(expected[k].programmed, line.programmed_feed);
        EXPECT_EQ(expected[k].feed, line.feed);
        EXPECT_EQ(expected[k].reasons, reason_names(line.reasons));
    }
    EXPECT_EQ(14, record.source_lines);
    ASSERT_EQ(2u, record.folded.size());
    EXPECT_EQ(8, record.folded[0].src_line);
    EXPECT_EQ(folded_feed_line, record.folded[0].kind);
    EXPECT_EQ(800, record.folded[0].feed);
    EXPECT_EQ(10, record.folded[0].next_out_line);
    EXPECT_EQ(14, record.folded[1].src_line); // "END" without a line end
    EXPECT_EQ(folded_end_line, record.folded[1].kind);
}

/* Lines whose written feed differs from the programmed one name the steps
 * that set it, worked out by hand from docs/report.md's Reasons: a dropped
 * F word (M08 F1000 between two moves) leaves the modal feed, which is
 * then not the programmed one, for that reason; the feed that a short move
 * saves carries the reasons of the block's own F word (cut to the highest
 * feed), so the move that states it again after a corner names them. */
TEST_F(ConversionRecord, LinesNameTheStepsThatSetTheirFeed)
{
    struct line_case {
        const char *program;
        int32_t out_line, programmed, feed;
        std::set<std::string> reasons;
    };
    const line_case cases[] = {
        // % / G01 F500 / stop / M08 (F1000 dropped) / X1000 F0650 / X1000 / stop
        {"%\nN1 G01 X1000 F500\nN2 M08 F1000\nN3 X1000\nN4 X1000\n", 5, 1000, 500,
         {"feed_word_dropped"}},
        {"%\nN1 G01 X1000 F500\nN2 M08 F1000\nN3 X1000\nN4 X1000\n", 6, 1000, 500,
         {"feed_word_dropped"}},
        // The dropped F2000 was cut to 1200 first, but set no feed.
        {"%\nN1 G01 X1000 F500\nN2 M08 F2000\nN3 X1000\nN4 X1000\n", 5, 2000, 500,
         {"feed_word_dropped"}},
        // F2000 cut to 1200 stays in force past the dropped F800.
        {"%\nN1 G01 X1000 F2000\nN2 M08 F800\nN3 X1000\n", 5, 800, 1200,
         {"highest_feed", "feed_word_dropped"}},
        // Two short moves: the second states 1200 again and saves it; the
        // move after the corner states it with the reasons of 1200.
        {"%\nN1 G01 X1000 F2000\nN2 X10\nN3 X10\nN4 X1000\nN5 Y1000\n", 7, 2000, 1200,
         {"highest_feed", "short_move_restored"}},
        {"%\nN1 G01 X1000 F2000\nN2 X10\nN4 X1000\nN5 Y1000\n", 6, 2000, 1200,
         {"highest_feed", "short_move_restored"}},
        // The short move's own F2000, cut to 1200, is the feed it saves.
        {"%\nN1 G01 X1000 F500\nN2 X10 F2000\nN3 X1000\nN4 Y1000\n", 6, 2000, 1200,
         {"highest_feed", "short_move_restored"}},
    };
    for (const line_case &c : cases) {
        SCOPED_TRACE(std::string(c.program) + " line " + std::to_string(c.out_line));
        record = conversion_record();
        record_program(c.program);
        ASSERT_GE(record.lines.size(), (size_t)c.out_line);
        const report_line &line = record.lines[(size_t)c.out_line - 1];
        EXPECT_EQ(c.programmed, line.programmed_feed);
        EXPECT_EQ(c.feed, line.feed);
        EXPECT_EQ(c.reasons, reason_names(line.reasons));
    }
}

/* A short arc that the backward pass lowers for the stop block after the
 * next move runs at the feed it was braked for: arc_braking, and the line
 * it was braked for, as backward_braking lines have it. */
TEST_F(ConversionRecord, AnArcLoweredByTheBackwardPassNamesTheLineItWasBrakedFor)
{
    record_program("%\nN1 G01 X1000 F1000\nN2 G02 X1000 Y1000 I0 J1000\nN3 G01 X100\nN4 M05\n");
    ASSERT_EQ(6u, record.lines.size());
    const report_line &arc = record.lines[2], &move = record.lines[3];
    EXPECT_EQ(std::set<std::string>{"arc_braking"}, reason_names(arc.reasons));
    EXPECT_EQ(5, arc.braked_for_line); // the stop block
    EXPECT_EQ(std::set<std::string>{"backward_braking"}, reason_names(move.reasons));
    EXPECT_EQ(5, move.braked_for_line);
}

/* Feed lines folded one after another all name the output line of the
 * move after them as their next line. */
TEST_F(ConversionRecord, FoldedFeedLinesInARowNameTheLineAfterThem)
{
    record_program("%\nN1 G01 X1000 F500\nN2 F300\nN3 F400\nN4 X1000\n");
    ASSERT_EQ(2u, record.folded.size());
    EXPECT_EQ(3, record.folded[0].src_line);
    EXPECT_EQ(300, record.folded[0].feed);
    EXPECT_EQ(4, record.folded[1].src_line);
    EXPECT_EQ(400, record.folded[1].feed);
    ASSERT_EQ(4u, record.lines.size());
    EXPECT_EQ(5, record.lines[2].src_line); // N4 X1000 is output line 3
    EXPECT_EQ(3, record.folded[0].next_out_line);
    EXPECT_EQ(3, record.folded[1].next_out_line);
}

/* A move too long for single precision has an infinite length and time:
 * the CSV leaves those fields empty, where the JSON has null. */
TEST_F(ConversionRecord, CsvFieldsOfInfiniteNumbersAreEmpty)
{
    record_program("%\nN1 G01 X111111111111111111111111111111 F500\nN2 M05\n");
    ASSERT_GE(record.lines.size(), 2u);
    ASSERT_TRUE(std::isinf(record.lines[1].length_mm));
    std::string csv = csv_report();
    EXPECT_EQ(std::string::npos, csv.find("inf")) << csv;
    size_t row = csv.find("\n2,2,source,");
    ASSERT_NE(std::string::npos, row) << csv;
    std::string line = csv.substr(row + 1, csv.find('\n', row + 1) - row - 1);
    // length_mm (field 12) and time_s (field 20) are empty.
    std::vector<std::string> fields;
    for (size_t start = 0;;) {
        size_t comma = line.find(',', start);
        fields.push_back(line.substr(start, comma - start));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    ASSERT_EQ(20u, fields.size()) << line;
    EXPECT_EQ("", fields[11]);
    EXPECT_EQ("", fields[19]);
    EXPECT_EQ("500", fields[13]); // feed_mm_min
}

/* The arc before the M05 line cannot brake to the stop: one place of two
 * errors, the first quoting the arc at its output and source lines. */
TEST_F(ConversionRecord, ABrakingFailureIsOnePlaceWithItsLinesAndNeeds)
{
    record_conversion("report_reasons.ptp");
    ASSERT_EQ(2u, record.errors.size());
    const report_error &arc = record.errors[0], &summary = record.errors[1];
    EXPECT_EQ(log_error_braking, arc.code);
    EXPECT_EQ(log_error_window_braking, summary.code);
    EXPECT_EQ(1, arc.place);
    EXPECT_EQ(1, summary.place);
    EXPECT_EQ(std::vector<int32_t>{11}, arc.out_lines);
    EXPECT_EQ(std::vector<int32_t>{10}, arc.src_lines);
    ASSERT_EQ(1u, arc.quoted_texts.size());
    EXPECT_NE(std::string::npos, arc.message.find(arc.quoted_texts[0]));
    EXPECT_NE(std::string::npos, arc.message.find(u8"круговой интерполяцией")); // UTF-8 now
    EXPECT_EQ(need_arc_braking, arc.need.kind);
    EXPECT_EQ(0, arc.need.target_feed);
    EXPECT_NEAR(std::sqrt(200.0), arc.need.arc_chord_mm, 1e-4);
    EXPECT_EQ(50.0, arc.need.arc_brake_distance_mm);
    EXPECT_TRUE(summary.out_lines.empty());
    ASSERT_EQ(1u, record.places.size());
    EXPECT_EQ((std::vector<int32_t>{0, 1}), record.places[0].errors);
    EXPECT_EQ(std::vector<int32_t>{11}, record.places[0].out_lines);
    EXPECT_EQ(std::vector<std::string>{"N009G02X1000Y1000I100J0F1000\n"},
              record.places[0].src_texts);
}

/* 25 moves of 0.01 mm and a stop at 1 mm/s^2: the window of 0.19 mm is too
 * short to brake from 200 mm/min, which needs (200/60)^2 / 2 = 5.556 mm;
 * 31.17 mm/s^2 would have done.  Every lowered line names the later line it
 * was braked for. */
TEST_F(ConversionRecord, AShortWindowNamesWhatBrakingWouldHaveNeeded)
{
    valtor.settings.acceleration = 1.0f;
    record_conversion("entry_brake_errors.ptp");
    ASSERT_EQ(2u, record.errors.size());
    const report_need &need = record.errors[0].need;
    EXPECT_EQ(need_window_braking, need.kind);
    EXPECT_EQ(0, need.target_feed);
    EXPECT_EQ(200, need.start_feed);
    EXPECT_NEAR(0.19, need.window_mm, 1e-5);
    EXPECT_NEAR(200.0 / 60 * 200.0 / 60 / 2, need.needed_mm, 1e-9);
    /* The smooth figure (200/60)^2 / (2 * 0.19) = 29.24 is not enough: each
     * lowered feed is truncated to whole mm/min, and the pass first ends
     * within the window at 31.17 mm/s^2. */
    EXPECT_GT(need.enough_acceleration, 200.0 / 60 * 200.0 / 60 / (2 * 0.19));
    EXPECT_DOUBLE_EQ(31.17, need.enough_acceleration);
    int lowered = 0;
    for (const report_line &line : record.lines) {
        if (!(line.reasons & reason_backward_braking) || !line.has_feed_word)
            continue;
        lowered++;
        ASSERT_GT(line.braked_for_line, line.out_line);
        EXPECT_LT(record.lines[(size_t)line.braked_for_line - 1].block_feed, line.block_feed);
    }
    EXPECT_GT(lowered, 0);
}

/* An error place leaves the observer once the lines it quotes are known,
 * and no later: a place that quotes a block never written waits only
 * while that block could still be written (its id not yet given to a
 * block read long after), then names no line for it, as the end of the
 * run would; a braking error's place waits for the summary that joins
 * it even when its block is written first.  Told by the events alone,
 * the record keeping what is handed on (no report files). */
TEST_F(ConversionRecord, PlacesAreHandedOnOnceTheirLinesAreKnown)
{
    fs::path source = dir / "events.ptp", out = dir / "events.up";
    text_line *next = &valtor.state.next_line;
    // A piece read into a line buffer, as the reader reads it.
    auto read_piece = [](text_line *line, const char *piece) {
        std::strcpy(line->buffer, piece);
        observe_source_read(line, line->buffer);
    };

    // Quoted in an error, then never written: the source goes on.
    ASSERT_TRUE(start_observing(&record, source.c_str(), out.c_str(), keep_all_lines,
                                taken_on_report_thread));
    read_piece(next, "N1X1\n");
    observe_quoted_block("N1X1\n", next->origin);
    observe_error(log_error_edit_refused, 1, "N1X1");
    for (int k = 0; k < window_size; k++)
        read_piece(next, "N2X1\n");
    catch_up_observing();
    EXPECT_EQ(0u, record.places.size()) << "handed on while its block was still in the making";
    for (int k = 0; k < 100; k++)
        read_piece(next, "N2X1\n");
    catch_up_observing();
    ASSERT_EQ(1u, record.places.size()) << "still waiting for a block no longer in the making";
    ASSERT_EQ(1u, record.errors.size());
    EXPECT_EQ(std::vector<int32_t>{0}, record.errors[0].out_lines);
    EXPECT_EQ(std::vector<int32_t>{1}, record.errors[0].src_lines);
    EXPECT_EQ(std::vector<int32_t>{}, record.places[0].out_lines);
    stop_observing();

    // A braking error whose quoted block is written before its summary.
    ASSERT_TRUE(start_observing(&record, source.c_str(), out.c_str(), keep_all_lines,
                                taken_on_report_thread));
    read_piece(&valtor.state.current_line, "N1G01X1F500\n");
    block_record written{};
    std::strcpy(written.text, "N1G01X1F500\n");
    written.feed = 500;
    written.origin = valtor.state.current_line.origin;
    observe_quoted_block(written.text, written.origin);
    observe_error(log_error_braking, 1, "N1G01X1F500");
    observe_block_written(&written, std::strlen(written.text));
    catch_up_observing();
    EXPECT_EQ(0u, record.places.size()) << "handed on before its summary could join it";
    observe_error(log_error_window_braking, 2, "summary");
    catch_up_observing();
    ASSERT_EQ(1u, record.places.size());
    EXPECT_EQ((std::vector<int32_t>{0, 1}), record.places[0].errors);
    EXPECT_EQ(std::vector<int32_t>{1}, record.places[0].out_lines);
    ASSERT_EQ(2u, record.errors.size());
    EXPECT_EQ(1, record.errors[1].place);
    stop_observing();
}

/* The lines' times add up to the estimate's total: every timed block is
 * given to the line it was read from. */
TEST_F(ConversionRecord, LineTimesAddUpToTheEstimate)
{
    record_conversion("convert_corners.ptp");
    double sum = 0;
    for (const report_line &line : record.lines)
        sum += line.time_s;
    EXPECT_NEAR(valtor.state.program_time, sum, 1e-4 * valtor.state.program_time);
    EXPECT_EQ(0.0, record.lines[0].time_s); // the first line only starts the estimate
}

/* The record's paths are UTF-8: a name in the system's UTF-8 stays as it
 * is, a byte that is no UTF-8 becomes U+FFFD. */
TEST_F(ConversionRecord, PathsBecomeUtf8)
{
    struct path_case {
        const char *name;     // the file name as the host passes it
        const char *expected; // in the record
    };
    const path_case cases[] = {
        {u8"программа.ptp", u8"программа.ptp"},
        // A name's bytes are the system's (UTF-8 here), never guessed to be
        // Windows-1251: bytes that are no UTF-8 become U+FFFD.
        {"\xEF\xF0\xEE\xE3.ptp", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD.ptp"},
        {"plain.ptp", "plain.ptp"},
    };
    for (const path_case &c : cases) {
        SCOPED_TRACE(c.expected);
        fs::path source = dir / c.name;
        write_all(source, "%\nN001G01X100F500\n");
        fs::path out = dir / "out.up";
        ASSERT_TRUE(start_observing(&record, source.c_str(), out.c_str(), keep_all_lines,
                                    taken_on_report_thread));
        stop_observing();
        EXPECT_EQ((dir / c.expected).string(), record.source_path);
    }
}

/* The braking distance on circles an arc error advises for chords from
 * short ones to ones no setting reaches (the search for it ended only
 * where a step of 0.001 mm still changes the float): the figure is the
 * chord's own on the 0.001 mm grid, never above the chord. */
TEST(ReportJson, ArcAdviceForEveryChordEnds)
{
    struct chord_case {
        double chord;
        const char *expected; // arc_dist_max_mm, worked out by hand
    };
    const chord_case cases[] = {
        {0.5, "0.500"},              // 0.5 is a float: itself
        {14.142, "14.141"},          // float(14.142) lies above 14.142
        {1e30, "1000000000000000019884624838656.000"}, // the double 1e30 itself
    };
    for (const chord_case &c : cases) {
        conversion_record record{};
        report_error error{};
        error.number = 1;
        error.code = -11;
        error.place = 1;
        error.need.kind = need_arc_braking;
        error.need.arc_chord_mm = c.chord;
        record.errors.push_back(error);
        report_place place{};
        place.number = 1;
        place.errors.push_back(0);
        record.places.push_back(place);
        FILE *file = std::tmpfile();
        ASSERT_EQ(0, write_json_report(file, record));
        std::rewind(file);
        std::string json;
        for (int ch; (ch = std::fgetc(file)) != EOF;)
            json += (char)ch;
        std::fclose(file);
        EXPECT_NE(std::string::npos, json.find(std::string("\"arc_dist_max_mm\":") + c.expected))
            << c.chord << ": " << json.substr(json.find("\"needs\""), 200);
    }
}

/* put_fixed's text, read back from a file. */
std::string fixed_text(double value, int decimals, bool null_when_not_finite)
{
    FILE *file = std::tmpfile();
    report_output *out = new report_output;
    start_report_output(out, file);
    put_fixed(out, value, decimals, null_when_not_finite);
    finish_report_output(out);
    delete out;
    std::rewind(file);
    char text[512] = "";
    size_t n = std::fread(text, 1, sizeof text - 1, file);
    text[n] = '\0';
    std::fclose(file);
    return text;
}

std::string printf_text(double value, int decimals)
{
    char text[512];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

TEST(ReportNumbers, IntegerTextsAreThoseOfPrintf)
{
    // Every digit count from 1 to 20, each power of ten and the number just
    // below it, and the ends of the range.
    std::vector<int64_t> values = {0, INT64_MIN, INT64_MAX, INT64_MIN + 1, -1};
    for (int64_t power = 1; power <= INT64_MAX / 10; power *= 10)
        for (int64_t v : {power, power - 1, power + 1, 10 * power - 1})
            values.insert(values.end(), {v, -v});
    std::mt19937_64 random(12);
    for (int k = 0; k < 20000; k++)
        values.push_back((int64_t)(random() >> (random() % 64)) * (k % 2 ? 1 : -1));
    for (int64_t value : values) {
        char text[32], expected[32];
        *append_integer(text, value) = '\0';
        std::snprintf(expected, sizeof expected, "%lld", (long long)value);
        ASSERT_STREQ(expected, text) << value;
    }
}

TEST(ReportNumbers, FixedTextsAreThoseOfPrintf)
{
    // Halves that are exact (ties), halves that are not, negative zeros,
    // the largest numbers the quick path takes and beyond.
    const double edges[] = {0.0,     -0.0,      0.5,      1.5,    2.5,
                            0.125,   0.0005,    0.0015,   2.675,  1.005,
                            -0.0004, -0.0005,   999.9995, 1e15,   1e15 + 1,
                            9.5e14,  1e300,     -1e-300,  5e-324, 123456789.123456789,
                            0.1f,    0.2236068f};
    for (double value : edges)
        for (int decimals = 0; decimals <= 9; decimals++)
            EXPECT_EQ(printf_text(value, decimals), fixed_text(value, decimals, true))
                << value << " with " << decimals;
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> exponent(-8.0, 16.0);
    for (int k = 0; k < 20000; k++) {
        double value = std::pow(10.0, exponent(random)) * (random() % 2 ? 1 : -1);
        if (k % 2)
            value = (float)value; // the record's single-precision numbers
        int decimals = (int)(random() % 10);
        ASSERT_EQ(printf_text(value, decimals), fixed_text(value, decimals, true))
            << value << " with " << decimals;
    }
    EXPECT_EQ("null", fixed_text(INFINITY, 3, true));
    EXPECT_EQ("null", fixed_text(NAN, 3, true));
    EXPECT_EQ(printf_text(-INFINITY, 3), fixed_text(-INFINITY, 3, false));
}

// The JSON's numbers: printf's, but a zero never signed.
TEST(ReportNumbers, JsonZerosHaveNoSign)
{
    struct json_case {
        double value;
        int decimals;
        const char *expected;
    };
    const json_case cases[] = {
        {-0.0, 2, "0.00"},  {-0.001, 2, "0.00"}, {-0.004, 2, "0.00"}, {-0.006, 2, "-0.01"},
        {-0.4, 0, "0"},     {-0.6, 0, "-1"},     {-1.5, 1, "-1.5"},   {0.0, 3, "0.000"},
        {-1e-300, 9, "0.000000000"}, {-10.0, 0, "-10"}, {INFINITY, 3, "null"}, {-INFINITY, 3, "null"},
    };
    for (const json_case &c : cases) {
        char text[report_number_max + 1];
        char *end = append_json_fixed(text, c.value, c.decimals);
        EXPECT_EQ(c.expected, std::string(text, end)) << c.value << " with " << c.decimals;
    }
}

/* The lines of a file, without their line ends. */
std::vector<std::string> file_lines(const fs::path &path)
{
    std::vector<std::string> lines;
    std::string text = read_all(path), line;
    for (char c : text) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else if (c != '\r') {
            line += c;
        }
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

/* Each output line keeps its text as written and its source line's text
 * as read (the page shows them), each cut after line_text_kept characters:
 * read back from the output program and the source themselves, and one
 * line worked out by hand. */
TEST_F(ConversionRecord, EachLineKeepsItsOutputAndSourceText)
{
    struct text_case {
        const char *name;
        std::string program;
        float acceleration; /* mm/s^2 */
    };
    const std::string long_comment(150, 'x');
    const std::vector<text_case> cases = {
        {"braking fixture, an inserted stop", read_all(fs::path(H33_TEST_DATA) / "entry_brake_errors.ptp"),
         1.0f},
        {"a source line longer than a block, read in pieces",
         "%\nN001G01X1000F500\nN002X10(" + long_comment + ")\nN003X1000\nN004M05\n", 50.0f},
        {"CR LF line ends", "%\r\nN001G01X1000F500\r\nN002X10\r\nN003M05\r\n", 50.0f},
        {"Windows-1251 comment", "%\nN001G01X1000F500(\xD1\xB8)\nN002M05\n", 50.0f},
    };
    for (const text_case &c : cases) {
        SCOPED_TRACE(c.name);
        valtor.settings.acceleration = c.acceleration;
        record = conversion_record();
        record_program(c.program);
        if (HasFatalFailure())
            return;
        std::vector<std::string> out = file_lines(dir / "output.up");
        std::vector<std::string> src = file_lines(dir / "program.ptp");
        ASSERT_EQ(record.lines.size(), record.line_texts.size());
        ASSERT_EQ(out.size(), record.lines.size());
        for (size_t k = 0; k < record.lines.size(); k++) {
            const report_line &line = record.lines[k];
            const report_line_texts &texts = record.line_texts[k];
            SCOPED_TRACE("output line " + std::to_string(line.out_line));
            std::string written = out[(size_t)line.out_line - 1];
            std::string read = line.src_line > 0 ? src[(size_t)line.src_line - 1] : "";
            EXPECT_EQ(written.substr(0, line_text_kept), texts.output.text);
            EXPECT_EQ(std::strlen(texts.output.text), texts.output.size);
            EXPECT_EQ(written.size() > line_text_kept, texts.output.cut == 1);
            EXPECT_EQ(read.substr(0, line_text_kept), texts.source.text);
            EXPECT_EQ(std::strlen(texts.source.text), texts.source.size);
            EXPECT_EQ(read.size() > line_text_kept, texts.source.cut == 1);
        }
    }
    // By hand: the braking fixture's line 9, "N008G01X1", braked to 31 mm/min
    // and written with its feed code.
    valtor.settings.acceleration = 1.0f;
    record = conversion_record();
    record_conversion("entry_brake_errors.ptp");
    ASSERT_GT(record.line_texts.size(), 9u);
    EXPECT_STREQ("N008G01X1F0531", record.line_texts[8].output.text);
    EXPECT_STREQ("N008G01X1", record.line_texts[8].source.text);
    // The inserted stop has no source text.
    const report_line &stop = record.lines[26];
    ASSERT_EQ(line_stop, stop.kind);
    EXPECT_STREQ("", record.line_texts[26].source.text);
    EXPECT_STREQ("N026F0000", record.line_texts[26].output.text);
}

} // namespace
