/* The report writers: a conversion record made from the input (lines with
 * any numbers, infinite and NaN ones among them, texts of any bytes in the
 * paths, messages and quoted blocks, errors and places that point at each
 * other) written as JSON, CSV and HTML, each checked from the outside:
 *   - every file is strict UTF-8 (a decoder of this file's own);
 *   - the JSON parses (nlohmann-json) and holds the record: one line
 *     object per line with its out_line, the errors with their messages
 *     (a message that is valid UTF-8 comes back unchanged);
 *   - the CSV has a header and one row per line, every row with the
 *     header's field count;
 *   - the page's tags are all of the set the writer emits, its style and
 *     script elements end where the writer ends them (no text closes them
 *     early), no tag holds a '<', and its data (the JSON of the
 *     "page-data" script element) parses. */
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>
#include <nlohmann/json.hpp>

#include "conversion_record.h"
#include "fuzz_support.h"

namespace {

/* True when text is strict UTF-8: no overlong form, no surrogate, nothing
 * above U+10FFFF, no sequence cut short. */
bool strict_utf8(const std::string &text)
{
    // The lead byte gives the sequence length, the top bits of the code and the lowest code that
    // length may carry; each further byte adds six bits. E2 82 AC starts with 0x02, becomes 0x82,
    // then 0x20AC, which is at least 0x800 and so is accepted.
    size_t i = 0, n = text.size();
    while (i < n) {
        unsigned char c = (unsigned char)text[i];
        size_t length;
        uint32_t code, lowest;
        if (c < 0x80) {
            i++;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            length = 2, code = c & 0x1F, lowest = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            length = 3, code = c & 0x0F, lowest = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            length = 4, code = c & 0x07, lowest = 0x10000;
        } else {
            // A continuation byte with no lead before it, or a byte from 0xF8 up, cannot start a
            // sequence.
            return false;
        }
        // Must come before the loop below, which reads length - 1 bytes past i.
        if (n - i < length)
            return false;
        for (size_t k = 1; k < length; k++) {
            unsigned char d = (unsigned char)text[i + k];
            if ((d & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (d & 0x3F);
        }
        // The length alone does not prove a valid code: C0 80 decodes to 0, below 0x80, and F4 90
        // 80 80 decodes to 0x110000, above the limit.
        if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

/* A double that is often a plain figure and sometimes an edge. */
double any_number(FuzzedDataProvider &in)
{
    // Three of the eight draws reach the default, which gives -100000 to 100000 in steps of a
    // thousandth. Once the input is used up, the provider returns the lower end of a range, so the
    // remaining numbers are positive infinity.
    switch (in.ConsumeIntegralInRange<int>(0, 7)) {
    case 0: return std::numeric_limits<double>::infinity();
    case 1: return -std::numeric_limits<double>::infinity();
    case 2: return std::numeric_limits<double>::quiet_NaN();
    case 3: return in.ConsumeFloatingPoint<double>();
    case 4: return std::numeric_limits<double>::max();
    default: return (double)in.ConsumeIntegralInRange<int32_t>(-100000000, 100000000) / 1000.0;
    }
}

float any_float(FuzzedDataProvider &in) { return (float)any_number(in); }

// At most 80 bytes, possibly none, and not necessarily valid UTF-8.
std::string any_text(FuzzedDataProvider &in) { return in.ConsumeRandomLengthString(80); }

/* The record: field values within their documented domains (kinds,
 * reason bits, line numbers that name lines of the record), any numbers,
 * any texts. */
conversion_record any_record(FuzzedDataProvider &in)
{
    conversion_record r{};
    r.source_path = any_text(in);
    r.output_path = any_text(in);
    // Calls inside braces run from left to right, so the same input always builds the same record;
    // as function arguments their order would be open.
    r.settings = {any_number(in), any_number(in), any_number(in), any_number(in),
                  any_number(in), in.ConsumeIntegral<int32_t>(), in.ConsumeIntegralInRange(0, 1)};
    r.result = {in.ConsumeIntegral<int32_t>(), in.ConsumeIntegral<int32_t>(), any_number(in),
                any_number(in), any_number(in), any_number(in), any_number(in)};
    r.files = nullptr;
    r.keep_lines = 1;
    r.source_lines = in.ConsumeIntegralInRange<int32_t>(0, 400);
    int32_t line_count = in.ConsumeIntegralInRange<int32_t>(0, 300);
    for (int32_t i = 0; i < line_count; i++) {
        report_line l{};
        l.out_line = i + 1;
        l.kind = in.ConsumeIntegralInRange<int32_t>(0, output_line_kind_count - 1);
        // Corner braking and stop lines name no source line and get 0. For the others, the + 1
        // keeps the range valid when source_lines is 0.
        l.src_line = l.kind == line_corner_braking || l.kind == line_stop
                         ? 0
                         : in.ConsumeIntegralInRange<int32_t>(1, r.source_lines + 1);
        l.motion = l.kind == line_header ? 0 : in.ConsumeIntegralInRange<int32_t>(1, 3);
        l.plane = l.kind == line_header ? 0 : 17 + in.ConsumeIntegralInRange<int32_t>(0, 2);
        l.has_move = in.ConsumeBool();
        // An arc needs a move. Without one the second draw is skipped, so the bytes that follow
        // feed the next field.
        l.is_arc = l.has_move && in.ConsumeBool();
        for (int k = 0; k < 3; k++) {
            l.move_mm[k] = any_float(in);
            l.offsets_mm[k] = any_float(in);
        }
        l.length_mm = any_float(in);
        l.programmed_feed = in.ConsumeIntegral<int32_t>();
        l.feed = in.ConsumeIntegral<int32_t>();
        l.has_feed_word = in.ConsumeBool();
        // Either 0 or a line up to this one, never a later line.
        l.feed_set_at = in.ConsumeIntegralInRange<int32_t>(0, l.out_line);
        l.block_feed = in.ConsumeBool() ? l.feed : in.ConsumeIntegral<int32_t>();
        // Keeps the low feed_reason_count bits, one for each reason; a count of 5 would give the
        // mask 31.
        l.reasons = in.ConsumeIntegral<uint32_t>() & ((1u << feed_reason_count) - 1);
        // A line number is drawn only when the backward braking reason is set; otherwise the field
        // stays 0.
        l.braked_for_line =
            (l.reasons & reason_backward_braking) ? in.ConsumeIntegralInRange(0, line_count) : 0;
        l.time_s = any_number(in);
        r.lines.push_back(l);
    }
    // Kept equal to the size of r.lines, so a writer may go by either.
    r.line_count = line_count;
    int32_t folded_count = in.ConsumeIntegralInRange<int32_t>(0, 8);
    for (int32_t i = 0; i < folded_count; i++)
        r.folded.push_back({in.ConsumeIntegralInRange<int32_t>(1, r.source_lines + 1),
                            in.ConsumeIntegralInRange<int32_t>(0, 1), in.ConsumeIntegral<int32_t>(),
                            in.ConsumeIntegralInRange<int32_t>(0, line_count)});
    int32_t place_count = in.ConsumeIntegralInRange<int32_t>(0, 6);
    for (int32_t p = 0; p < place_count; p++) {
        report_place place{};
        place.number = p + 1;
        int32_t quoted = in.ConsumeIntegralInRange<int32_t>(0, 3);
        for (int32_t q = 0; q < quoted; q++) {
            // The upper end is one past the last line, so writers must cope with a number that no
            // line in the record has. The three lists grow together and stay equally long.
            place.out_lines.push_back(in.ConsumeIntegralInRange<int32_t>(1, line_count + 1));
            place.src_lines.push_back(in.ConsumeIntegralInRange<int32_t>(1, r.source_lines + 1));
            place.src_texts.push_back(any_text(in));
        }
        r.places.push_back(place);
    }
    // Every error belongs to a place, so without places there can be no errors; the range 1 to 0
    // drawn for error.place would be invalid.
    int32_t error_count = place_count == 0 ? 0 : in.ConsumeIntegralInRange<int32_t>(0, 8);
    for (int32_t e = 0; e < error_count; e++) {
        report_error error{};
        error.number = e + 1;
        error.code = in.PickValueInArray({-11, -60, -70, -1, -2});
        error.message = any_text(in);
        error.place = in.ConsumeIntegralInRange<int32_t>(1, place_count);
        int32_t quoted = in.ConsumeIntegralInRange<int32_t>(0, 3);
        for (int32_t q = 0; q < quoted; q++) {
            error.out_lines.push_back(in.ConsumeIntegralInRange<int32_t>(1, line_count + 1));
            // Unlike in a place, 0 is possible here, so writers also meet a quoted block with no
            // source line.
            error.src_lines.push_back(in.ConsumeIntegralInRange<int32_t>(0, r.source_lines + 1));
            error.quoted_texts.push_back(any_text(in));
        }
        error.need.kind = in.ConsumeIntegralInRange<int32_t>(0, 2);
        error.need.target_feed = in.ConsumeIntegral<int32_t>();
        error.need.start_feed = in.ConsumeIntegral<int32_t>();
        error.need.window_mm = any_number(in);
        error.need.needed_mm = any_number(in);
        error.need.enough_acceleration = any_number(in);
        error.need.arc_chord_mm = any_number(in);
        error.need.arc_brake_distance_mm = any_number(in);
        // The link runs both ways but counts differently: error.place is a number from 1, while
        // the place's list holds indexes into r.errors from 0. A first error at place 2 puts 0
        // into r.places[1].errors. The index is right because the error is appended straight
        // afterwards.
        r.places[(size_t)error.place - 1].errors.push_back(e);
        r.errors.push_back(error);
    }
    return r;
}

/* The text a writer writes to a memory stream; its status in *status. */
std::string written(int (*writer)(FILE *, const conversion_record &),
                    const conversion_record &record, int *status)
{
    char *bytes = nullptr;
    size_t size = 0;
    FILE *file = open_memstream(&bytes, &size);
    FUZZ_CHECK(file != nullptr, "open_memstream failed");
    *status = writer(file, record);
    // The stream sets bytes and size reliably only on a flush or close, so the close must come
    // before they are read. The buffer then belongs to this function, which frees it after
    // copying.
    FUZZ_CHECK(std::fclose(file) == 0, "closing the memory stream failed");
    // Built with the size, so a NUL byte in the output does not cut the text short.
    std::string text(bytes, size);
    std::free(bytes);
    return text;
}

void check_json(const std::string &text, const conversion_record &record)
{
    FUZZ_CHECK(strict_utf8(text), "the JSON is not strict UTF-8");
    // The last argument turns exceptions off: bad JSON gives a discarded value, which the next
    // check reports.
    nlohmann::json report = nlohmann::json::parse(text, nullptr, false);
    FUZZ_CHECK(!report.is_discarded(), "the JSON does not parse");
    // For a missing key, [] on a non-const object adds a null, which then fails the is_array test.
    const nlohmann::json &lines = report["lines"];
    FUZZ_CHECK(lines.is_array() && lines.size() == record.lines.size(),
               "the JSON has %zu lines, the record %zu", lines.is_array() ? lines.size() : 0,
               record.lines.size());
    // The fallback -1 cannot equal an out_line, as those start at 1, so a missing field fails too.
    for (size_t i = 0; i < lines.size(); i++)
        FUZZ_CHECK(lines[i].value("out_line", -1) == record.lines[i].out_line,
                   "line %zu of the JSON has another out_line", i);
    const nlohmann::json &errors = report["errors"];
    FUZZ_CHECK(errors.is_array() && errors.size() == record.errors.size(),
               "the JSON has another count of errors");
    for (size_t e = 0; e < errors.size(); e++) {
        const std::string &message = record.errors[e].message;
        // A message that is not valid UTF-8 cannot appear unchanged in a UTF-8 file, so only its
        // error's presence is checked, through the count above.
        if (strict_utf8(message))
            FUZZ_CHECK(errors[e].value("message", std::string("<none>")) == message,
                       "error %zu's message did not come back", e + 1);
    }
}

void check_csv(const std::string &text, const conversion_record &record)
{
    FUZZ_CHECK(strict_utf8(text), "the CSV is not strict UTF-8");
    std::vector<std::string> rows;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        FUZZ_CHECK(end != std::string::npos, "the CSV's last row has no line end");
        rows.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    // One row more than the lines, for the header. A record without lines still has that row, so
    // rows[0] exists below.
    FUZZ_CHECK(rows.size() == record.lines.size() + 1, "the CSV has %zu rows for %zu lines",
               rows.size(), record.lines.size());
    // Fields are commas plus one: "a,,b" has three. Quotes get no special treatment, so a comma
    // inside a field would count as a separator and show up as a differing row.
    auto fields = [](const std::string &row) {
        size_t count = 1;
        for (char c : row)
            count += c == ',';
        return count;
    };
    size_t header_fields = fields(rows[0]);
    for (size_t i = 1; i < rows.size(); i++)
        FUZZ_CHECK(fields(rows[i]) == header_fields, "CSV row %zu has %zu fields, the header %zu",
                   i, fields(rows[i]), header_fields);
}

/* The elements the page writer writes (report_html.cpp, report_plot.cpp). */
const std::set<std::string> page_tags = {
    "b",       "body",   "br",     "button",  "caption", "clipPath", "code",    "defs",
    "div",     "figcaption",       "figure",  "g",       "h1",       "h2",      "head",
    "header",  "html",   "i",      "input",   "label",   "main",     "meta",    "ol",
    "option",  "p",      "path",   "pre",     "rect",    "script",   "section", "select",
    "span",    "style",  "svg",    "table",   "td",      "th",       "title",   "tr"};

void check_page(const std::string &text)
{
    FUZZ_CHECK(strict_utf8(text), "the page is not strict UTF-8");
    size_t i = 0;
    std::string page_data;
    bool saw_page_data = false;
    // Text between tags is skipped. A '<' that came through from a path or message unescaped is
    // therefore read as a tag and has to pass the same checks.
    while ((i = text.find('<', i)) != std::string::npos) {
        if (text.compare(i, 9, "<!DOCTYPE") == 0) {
            i = text.find('>', i);
            FUZZ_CHECK(i != std::string::npos, "the doctype is not closed");
            continue;
        }
        // The name starts one character later in an end tag: at i + 1 for <b>, at i + 2 for </b>.
        // If '<' is the last character, text[i + 1] is the string's terminating NUL, which may be
        // read.
        size_t name_start = i + 1 + (text[i + 1] == '/');
        size_t name_end = name_start;
        while (name_end < text.size() && std::isalnum((unsigned char)text[name_end]))
            name_end++;
        std::string name = text.substr(name_start, name_end - name_start);
        // The match is exact, including case. A '<' followed by a space gives an empty name, which
        // is not in the set.
        FUZZ_CHECK(page_tags.count(name) == 1, "a tag <%s> the writer does not write (at byte %zu)",
                   name.c_str(), i);
        size_t close = text.find('>', name_end);
        FUZZ_CHECK(close != std::string::npos, "the tag <%s> is not closed", name.c_str());
        std::string tag = text.substr(i, close + 1 - i);
        // The search starts at 1 to pass over the tag's own '<'. In "<b <i>" the first '>' closes
        // both, and the second '<' gives it away.
        FUZZ_CHECK(tag.find('<', 1) == std::string::npos, "a '<' inside the tag %s", tag.c_str());
        i = close + 1;
        // The character before the name is '<' in a start tag and '/' in an end tag, so only start
        // tags enter here. Script and style content may hold '<' as plain text and must not be
        // scanned for tags.
        if (text[name_start - 1] == '<' && (name == "script" || name == "style")) {
            /* Raw text up to the element's end tag. */
            size_t end = text.find("</" + name, i);
            // The first matching end tag closes the element, as it does in a browser. If a text in
            // the page data held "</script", the data would be cut there and fail to parse as JSON
            // below.
            FUZZ_CHECK(end != std::string::npos, "the %s element is not closed", name.c_str());
            if (tag.find("id=\"page-data\"") != std::string::npos) {
                page_data = text.substr(i, end - i);
                saw_page_data = true;
            }
            // Continues at the end tag itself, which the loop then checks like any other tag.
            i = end;
        }
    }
    // The content is parsed as it stands, with no entity decoding, because script content is raw
    // text.
    if (saw_page_data)
        FUZZ_CHECK(!nlohmann::json::parse(page_data, nullptr, false).is_discarded(),
                   "the page's data does not parse as JSON");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider in(data, size);
    // One record serves all three writers, each taking it by const reference, so every output is
    // checked against the same data.
    conversion_record record = any_record(in);
    int status;
    std::string json = written(write_json_report, record, &status);
    FUZZ_CHECK(status == 0, "the JSON writer returned %d", status);
    check_json(json, record);
    std::string csv = written(write_csv_report, record, &status);
    FUZZ_CHECK(status == 0, "the CSV writer returned %d", status);
    check_csv(csv, record);
    std::string page = written(write_html_report, record, &status);
    FUZZ_CHECK(status == 0, "the page writer returned %d", status);
    check_page(page);
    return 0;
}
