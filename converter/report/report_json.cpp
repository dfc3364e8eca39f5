/* The JSON report (docs/report.md gives the schema), written as the
 * conversion runs: the head (what was converted, the settings) at the
 * start, each output line once it is complete, and the rest (the result,
 * the folded lines, the errors and places) at the end.  Each output line
 * is one object on a line of its own, so that the file can also be read
 * line by line. */
#include <cmath>
#include <cstdio>
#include <new>

#include "conversion_record.h"
#include "report_output.h"

/* Decimals of the numbers: lengths to the micrometre, a line's time to
 * the microsecond. */
constexpr int length_decimals = 3;
constexpr int time_decimals = 6;
constexpr int setting_decimals = 3;
constexpr int sum_decimals = 2;

static void put_key(report_output *out, const char *key)
{
    put_char(out, '"');
    put_text(out, key);
    put_text(out, "\":", 2);
}

/* One member of an object: its key, then the number; a comma before it
 * unless it is the first. */
static void put_fixed_member(report_output *out, const char *key, double value, int decimals,
                             bool first = false)
{
    if (!first)
        put_char(out, ',');
    put_key(out, key);
    put_json_fixed(out, value, decimals);
}
static void put_integer_member(report_output *out, const char *key, int64_t value,
                               bool first = false)
{
    if (!first)
        put_char(out, ',');
    put_key(out, key);
    put_integer(out, value);
}

/* A line number, null for 0 (none). */
static void put_line_number(report_output *out, int32_t line)
{
    if (line == 0)
        put_text(out, "null", 4);
    else
        put_integer(out, line);
}

static void put_settings(report_output *out, const report_settings &s)
{
    put_key(out, "settings");
    put_char(out, '{');
    put_fixed_member(out, "reverse_feed_limit_mm_min", s.reverse_feed_limit, setting_decimals,
                     true);
    put_fixed_member(out, "max_feed_mm_min", s.max_feed, setting_decimals);
    put_fixed_member(out, "acceleration_mm_s2", s.acceleration, setting_decimals);
    put_fixed_member(out, "centripetal_acceleration_mm_s2", s.centripetal_acceleration,
                     setting_decimals);
    put_fixed_member(out, "arc_brake_distance_mm", s.arc_brake_distance, setting_decimals);
    put_integer_member(out, "five_digit_numbering", s.five_digit_numbering);
    put_integer_member(out, "feed_coding", s.feed_coding);
    put_text(out, "},\n");
}

/* One setting of the advice: its value (null without one), and beside it
 * the count one step short or the reason there is none. */
static void put_advice_value(report_output *out, const char *key, const report_advice_value &v,
                             int decimals, bool first)
{
    if (!first)
        put_char(out, ',');
    put_key(out, key);
    put_char(out, '{');
    put_key(out, "value");
    if (v.found)
        put_fixed(out, v.value, decimals, true);
    else
        put_text(out, "null", 4);
    put_text(out, ",");
    if (v.found) {
        put_text(out, v.at_least ? "\"bound\":\"at_least\"" : "\"bound\":\"at_most\"");
        put_integer_member(out, "errors_one_step_short", v.errors_one_step_short);
    } else {
        put_key(out, "why_none");
        put_json_string(out, v.why_none);
    }
    put_char(out, '}');
}

static void put_advice(report_output *out, const report_advice &a)
{
    put_key(out, "advice");
    put_char(out, '{');
    put_advice_value(out, "acceleration_mm_s2", a.acceleration, 2, true);
    put_advice_value(out, "arc_dist_max_mm", a.arc_brake_distance, 3, false);
    put_advice_value(out, "reverse_feed_limit_mm_min", a.reverse_feed, 0, false);
    put_integer_member(out, "conversions", a.conversions);
    put_text(out, "},\n");
}

static void put_result(report_output *out, const report_result &r)
{
    put_key(out, "result");
    put_char(out, '{');
    put_integer_member(out, "valtor_error", r.valtor_error, true);
    put_integer_member(out, "error_count", r.error_count);
    put_fixed_member(out, "sum_x_mm", r.sum_x, sum_decimals);
    put_fixed_member(out, "sum_y_mm", r.sum_y, sum_decimals);
    put_fixed_member(out, "sum_z_mm", r.sum_z, sum_decimals);
    put_fixed_member(out, "time_s", r.time_s, setting_decimals);
    put_fixed_member(out, "time2_s", r.time2_s, setting_decimals);
    put_text(out, "}");
}

/* Room for the text of one line object: its keys, fewer than 16 numbers
 * of at most report_number_max characters and the names of its reasons. */
constexpr size_t line_room = 8192;

/* A line number, null for 0 (none). */
static char *append_line_number(char *p, int32_t line)
{
    return line == 0 ? append_literal(p, "null") : append_integer(p, line);
}

static char *append_triple(char *p, const float v[3])
{
    *p++ = '[';
    for (int k = 0; k < 3; k++) {
        if (k > 0)
            *p++ = ',';
        p = append_json_fixed(p, v[k], length_decimals);
    }
    *p++ = ']';
    return p;
}

static void put_line(report_output *out, const report_line &l, const report_line_names &names)
{
    char *p = reserve_report(out, line_room);
    p = append_literal(p, "{\"out_line\":");
    p = append_integer(p, l.out_line);
    p = append_literal(p, ",\"src_line\":");
    p = append_line_number(p, l.src_line);
    p = append_literal(p, ",\"kind\":\"");
    p = append_name(p, names.kinds[l.kind]);
    p = append_literal(p, "\",\"motion\":");
    p = append_integer(p, l.motion);
    p = append_literal(p, ",\"plane\":");
    p = append_integer(p, l.plane);
    /* The keys of what a line may lack stand only where it has it, and the
     * block's feed only where it is not the feed in force. */
    if (l.has_move) {
        p = append_literal(p, ",\"move_mm\":");
        p = append_triple(p, l.move_mm);
    }
    if (l.is_arc) {
        p = append_literal(p, ",\"offsets_mm\":");
        p = append_triple(p, l.offsets_mm);
    }
    p = append_literal(p, ",\"length_mm\":");
    p = append_json_fixed(p, l.length_mm, length_decimals);
    p = append_literal(p, ",\"programmed_feed_mm_min\":");
    p = append_integer(p, l.programmed_feed);
    p = append_literal(p, ",\"feed_mm_min\":");
    p = append_integer(p, l.feed);
    p = append_literal(p, ",\"feed_set_at\":");
    p = append_line_number(p, l.feed_set_at);
    if (l.block_feed != l.feed) {
        p = append_literal(p, ",\"block_feed_mm_min\":");
        p = append_integer(p, l.block_feed);
    }
    p = append_literal(p, ",\"reasons\":[");
    p = append_reason_names(p, l.reasons, names, ',', true);
    *p++ = ']';
    if (l.braked_for_line != 0) {
        p = append_literal(p, ",\"braked_for_line\":");
        p = append_integer(p, l.braked_for_line);
    }
    p = append_literal(p, ",\"time_s\":");
    p = append_json_fixed(p, l.time_s, time_decimals);
    *p++ = '}';
    commit_report(out, p);
}

static void put_folded(report_output *out, const report_folded_line &f)
{
    put_text(out, "{\"src_line\":");
    put_integer(out, f.src_line);
    put_text(out, ",\"kind\":\"");
    put_text(out, report_folded_kind_name(f.kind));
    put_text(out, "\",\"feed_mm_min\":");
    put_integer(out, f.feed);
    put_text(out, ",\"next_out_line\":");
    put_line_number(out, f.next_out_line);
    put_char(out, '}');
}

static void put_numbers(report_output *out, const std::vector<int32_t> &numbers, bool as_lines)
{
    put_char(out, '[');
    for (size_t k = 0; k < numbers.size(); k++) {
        if (k > 0)
            put_char(out, ',');
        if (as_lines)
            put_line_number(out, numbers[k]);
        else
            put_integer(out, numbers[k]);
    }
    put_char(out, ']');
}

static void put_texts(report_output *out, const std::vector<std::string> &texts)
{
    put_char(out, '[');
    for (size_t k = 0; k < texts.size(); k++) {
        if (k > 0)
            put_char(out, ',');
        put_json_string(out, texts[k]);
    }
    put_char(out, ']');
}

/* The largest braking distance on circles, on the 0.001 mm grid, at which
 * an arc of this chord is no longer too short to brake on (the converter
 * compares the chord with the setting in single precision): rounded
 * down, where arc_chord_mm is rounded to the nearest. */
static double arc_distance_at_most(double chord)
{
    /* From 10^7 mm on (far beyond any setting) a step of 0.001 mm no longer
     * changes the float, and a huge chord would keep the search below from
     * ending: there the chord itself is the figure. */
    if (!(chord < 1e7))
        return chord;
    double thousandths = std::floor(chord * 1000.0);
    while (thousandths > 0 && (double)(float)(thousandths / 1000.0) > chord)
        thousandths -= 1;
    return thousandths / 1000.0;
}

static void put_need(report_output *out, const report_need &n)
{
    put_text(out, "{\"kind\":\"");
    put_text(out, report_need_kind_name(n.kind));
    put_char(out, '"');
    if (n.kind == need_window_braking) {
        put_integer_member(out, "target_feed_mm_min", n.target_feed);
        put_integer_member(out, "start_feed_mm_min", n.start_feed);
        put_fixed_member(out, "window_mm", n.window_mm, length_decimals);
        put_fixed_member(out, "needed_mm", n.needed_mm, length_decimals);
        put_fixed_member(out, "enough_acceleration_mm_s2", n.enough_acceleration, length_decimals);
    } else if (n.kind == need_arc_braking) {
        put_integer_member(out, "target_feed_mm_min", n.target_feed);
        put_integer_member(out, "start_feed_mm_min", n.start_feed);
        put_fixed_member(out, "arc_chord_mm", n.arc_chord_mm, length_decimals);
        put_fixed_member(out, "arc_dist_max_mm", arc_distance_at_most(n.arc_chord_mm),
                         length_decimals);
        put_fixed_member(out, "arc_brake_distance_mm", n.arc_brake_distance_mm, length_decimals);
    }
    put_char(out, '}');
}

static void put_error(report_output *out, const report_error &e)
{
    put_text(out, "{\"number\":");
    put_integer(out, e.number);
    put_text(out, ",\"code\":");
    put_integer(out, e.code);
    put_text(out, ",\"message\":");
    put_json_string(out, e.message);
    put_text(out, ",\"place\":");
    put_integer(out, e.place);
    put_text(out, ",\"out_lines\":");
    put_numbers(out, e.out_lines, true);
    put_text(out, ",\"src_lines\":");
    put_numbers(out, e.src_lines, true);
    put_text(out, ",\"quoted_texts\":");
    put_texts(out, e.quoted_texts);
    put_text(out, ",\"needs\":");
    put_need(out, e.need);
    put_char(out, '}');
}

static void put_place(report_output *out, const report_place &p)
{
    put_text(out, "{\"number\":");
    put_integer(out, p.number);
    put_text(out, ",\"errors\":");
    std::vector<int32_t> numbers;
    for (int32_t index : p.errors)
        numbers.push_back(index + 1);
    put_numbers(out, numbers, false);
    put_text(out, ",\"out_lines\":");
    put_numbers(out, p.out_lines, true);
    put_text(out, ",\"src_lines\":");
    put_numbers(out, p.src_lines, true);
    put_text(out, ",\"src_texts\":");
    put_texts(out, p.src_texts);
    put_char(out, '}');
}

/* Writes a list of objects, one per line, with `put` for each. */
template <typename List, typename Put>
static void put_list(report_output *out, const char *key, const List &items, Put put, bool last)
{
    put_key(out, key);
    put_char(out, '[');
    for (size_t k = 0; k < items.size(); k++) {
        put_text(out, k == 0 ? "\n" : ",\n");
        put(out, items[k]);
    }
    put_text(out, last ? "\n]\n" : "\n],\n");
}

void begin_json_report(report_output *out, const conversion_record &record)
{
    put_text(out, "{");
    put_key(out, "version");
    put_integer(out, report_version);
    put_text(out, ",\n");
    put_key(out, "source");
    put_json_string(out, record.source_path);
    put_text(out, ",\n");
    put_key(out, "output");
    put_json_string(out, record.output_path);
    put_text(out, ",\n");
    put_settings(out, record.settings);
    put_key(out, "lines");
    put_char(out, '[');
}

void put_json_report_line(report_output *out, const report_line &line,
                          const report_line_names &names, int32_t lines_before)
{
    put_text(out, lines_before == 0 ? "\n" : ",\n");
    put_line(out, line, names);
}

void put_json_place(report_output *errors, report_output *places, const report_place &place,
                    const std::deque<report_error> &place_errors)
{
    for (size_t k = 0; k < place.errors.size() && k < place_errors.size(); k++) {
        put_text(errors, place.errors[k] == 0 ? "\n" : ",\n");
        put_error(errors, place_errors[k]);
    }
    put_text(places, place.number == 1 ? "\n" : ",\n");
    put_place(places, place);
}

/* A list whose objects were written to `spool`, copied whole. */
static void put_spooled_list(report_output *out, const char *key, FILE *spool, bool last)
{
    put_key(out, key);
    put_char(out, '[');
    std::rewind(spool);
    char chunk[16384];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, spool)) > 0)
        put_text(out, chunk, n);
    if (std::ferror(spool))
        out->failed = 1;
    put_text(out, last ? "\n]\n" : "\n],\n");
}

void end_json_report(report_output *out, const conversion_record &record, FILE *errors,
                     FILE *places)
{
    put_text(out, "\n],\n");
    put_key(out, "source_lines");
    put_integer(out, record.source_lines);
    put_text(out, ",\n");
    /* Only for a source that is no NC program, as h33host warns. */
    if (record.no_nc_block)
        put_text(out, "\"no_nc_block\":true,\n");
    put_result(out, record.result);
    put_text(out, ",\n");
    if (record.advice.worked_out)
        put_advice(out, record.advice);
    put_list(out, "folded", record.folded, put_folded, false);
    if (errors != nullptr && places != nullptr) {
        put_spooled_list(out, "errors", errors, false);
        put_spooled_list(out, "places", places, true);
    } else {
        put_list(out, "errors", record.errors, put_error, false);
        put_list(out, "places", record.places, put_place, true);
    }
    put_text(out, "}\n");
}

int write_json_report(FILE *file, const conversion_record &record)
{
    report_output *out = new (std::nothrow) report_output;
    if (out == nullptr)
        return -1;
    start_report_output(out, file);
    begin_json_report(out, record);
    const report_line_names names = padded_line_names();
    int32_t count = 0;
    for (const report_line &line : record.lines)
        put_json_report_line(out, line, names, count++);
    end_json_report(out, record, nullptr, nullptr);
    int status = finish_report_output(out);
    delete out;
    return status;
}
