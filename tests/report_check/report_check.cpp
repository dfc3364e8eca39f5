/* h33reportcheck: checks a JSON (and a CSV) conversion report against the
 * programs and the listing it describes, reading each of them on its own:
 *
 *   h33reportcheck SOURCE OUTPUT LISTING REPORT.json [REPORT.csv]
 *
 * LISTING is the raw listing (--listing FILE, Windows-1251).  Every fault
 * found is printed; the exit status is 0 when there was none, 1 otherwise,
 * 2 for bad usage or a file that cannot be read.
 *
 * Checked: one line object per output line, numbered in order; each
 * line's feed equals the feed the output's F words put in force (decoded
 * here, independently of the converter); a line whose feed differs from
 * the programmed one names a reason; header lines are the source lines,
 * source blocks have the words of their source line apart from N and F,
 * inserted blocks have only N and F; the error count equals the listing's
 * total, its numbered errors and the "errors" list; each error's message
 * is the listing's, and its lines point at the output and source lines
 * whose texts it quotes (apart from N and F; a quoted piece of a long
 * source line is part of it); the CSV has the same rows. */
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "sim_control.h"

namespace {

using nlohmann::json;

int faults = 0;

void fault(const std::string &what)
{
    if (faults < 40)
        std::cout << "FAULT: " << what << "\n";
    faults++;
}

bool read_file(const std::string &path, std::string *text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream all;
    all << in.rdbuf();
    *text = all.str();
    return true;
}

/* The lines of a text without their line ends; a last line without one
 * counts too. */
std::vector<std::string> lines_of(const std::string &text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

bool is_value_char(char c)
{
    return (c >= '0' && c <= '9') || c == ' ' || c == '+' || c == '-' || c == '.';
}

/* A block's text without its first N word, without every F word, and
 * without line ends: what the converter leaves alone. */
std::string without_n_and_f(const std::string &text)
{
    std::string out;
    bool n_seen = false;
    for (size_t i = 0; i < text.size();) {
        char c = text[i];
        if (c == '\n' || c == '\r') {
            i++;
            continue;
        }
        if (c == 'F' || (c == 'N' && !n_seen)) {
            n_seen = n_seen || c == 'N';
            i++;
            while (i < text.size() && is_value_char(text[i]))
                i++;
            continue;
        }
        out += c;
        i++;
    }
    return out;
}

/* The first F word's value as sscanf "%d" reads it; false without one. */
bool f_value(const std::string &text, long *value)
{
    size_t at = text.find('F');
    while (at != std::string::npos) {
        const char *p = text.c_str() + at + 1;
        if (is_value_char(*p)) {
            char *end = nullptr;
            long v = std::strtol(p, &end, 10);
            if (end == p)
                v = 0; /* "F" followed by value characters without digits: 0 */
            *value = v;
            return true;
        }
        at = text.find('F', at + 1);
    }
    return false;
}

/* A written F value in mm/min: the plain number, or an H33 feed code
 * "<lead><exponent+4><two digits>" (a code above 4000 is marked rapid;
 * exponent 4 is a feed below 10 in tenths). */
long decoded_feed(long value, bool coded)
{
    if (!coded)
        return value;
    long k = value > 4000 ? value - 4000 : value;
    long e = k / 100;
    long digits = k - 100 * e;
    if (e == 4) {
        long feed = (k - 400) / 10;
        return feed == 0 ? 1 : feed;
    }
    return (long)(std::pow(10.0, (double)(e - 5)) * (double)digits);
}

std::string utf8_of_listing(const std::string &raw)
{
    std::vector<char> out(raw.size() * 3 + 1);
    sim_cp1251_to_utf8(raw.c_str(), out.data(), out.size());
    return std::string(out.data());
}

/* The number after the listing's last error total. */
bool listing_total(const std::string &listing, long *total)
{
    static const std::string mark = "Общее число ошибок допущенных при преобразовании:= ";
    size_t at = listing.rfind(mark);
    if (at == std::string::npos)
        return false;
    *total = std::strtol(listing.c_str() + at + mark.size(), nullptr, 10);
    return true;
}

long line_number(const json &value)
{
    return value.is_null() ? 0 : value.get<long>();
}

/* How far the lines' times (six decimals each) may add up from the
 * result's time (three decimals), which the estimate sums in single
 * precision: each of the `lines` additions rounds by at most half a unit
 * in the last place of the running sum, which never exceeds the total
 * (no time is negative), so by at most 2^(e-24) for 2^e <= total; then
 * half a unit of the lines' sixth decimal each and of the result's third
 * (docs/report.md, "Time"). */
double time_sum_bound(double total, size_t lines)
{
    double per_addition = total > 0 ? std::ldexp(1.0, std::ilogb(total) - 24) : 0;
    /* and the double sum here, within lines * total * 2^-52. */
    return (double)lines * (per_addition + 0.5e-6 + total * 0x1p-52) + 0.5e-3;
}

void check_lines(const json &report, const std::vector<std::string> &source,
                 const std::vector<std::string> &output)
{
    const json &lines = report.at("lines");
    bool coded = report.at("settings").at("feed_coding").get<int>() == 1;
    if (lines.size() != output.size())
        fault("report has " + std::to_string(lines.size()) + " lines, the output " +
              std::to_string(output.size()));
    long in_force = 0;
    double time_sum = 0;
    size_t timed_lines = 0;
    bool infinite_time = false; /* a time too large for a number is null */
    /* The output lines of each source line, in order: a source line longer
     * than a block is read in pieces, which the converter may write as
     * lines of their own with an inserted block between them. */
    std::vector<std::string> pieces(source.size() + 1);
    std::vector<std::string> kinds(source.size() + 1);
    for (size_t k = 0; k < lines.size() && k < output.size(); k++) {
        const json &line = lines[k];
        const std::string &text = output[k];
        std::string at = "output line " + std::to_string(k + 1) + " [" + text + "]: ";
        if (line.at("out_line").get<long>() != (long)k + 1)
            fault(at + "out_line " + line.at("out_line").dump());
        long value;
        if (f_value(text, &value))
            in_force = decoded_feed(value, coded);
        if (line.at("feed_mm_min").get<long>() != in_force)
            fault(at + "feed_mm_min " + line.at("feed_mm_min").dump() + ", the F words give " +
                  std::to_string(in_force));
        if (line.at("feed_mm_min") != line.at("programmed_feed_mm_min") &&
            line.at("reasons").empty())
            fault(at + "feed differs from the programmed " +
                  line.at("programmed_feed_mm_min").dump() + " without a reason");
        std::string kind = line.at("kind").get<std::string>();
        long src = line_number(line.at("src_line"));
        if (kind == "corner_braking" || kind == "stop") {
            if (src != 0)
                fault(at + "an inserted block names source line " + std::to_string(src));
            if (!without_n_and_f(text).empty())
                fault(at + "an inserted block with words besides N and F");
        } else if (src < 1 || src > (long)source.size()) {
            fault(at + "src_line " + line.at("src_line").dump() + " outside the source");
        } else {
            pieces[(size_t)src] += text;
            kinds[(size_t)src] = kind;
        }
        if (line.at("time_s").is_null())
            infinite_time = true;
        else
            time_sum += line.at("time_s").get<double>();
        ++timed_lines;
    }
    for (size_t src = 1; src <= source.size(); src++) {
        if (kinds[src].empty())
            continue;
        const std::string &text = source[src - 1];
        if (kinds[src] == "header" ? pieces[src] != text
                                   : without_n_and_f(pieces[src]) != without_n_and_f(text))
            fault("source line " + std::to_string(src) + " [" + text + "] became the " +
                  kinds[src] + " line(s) [" + pieces[src] + "]");
    }
    const json &time = report.at("result").at("time_s");
    if (time.is_null() != infinite_time)
        fault("the result's time is " + time.dump() + (infinite_time ? " but" : " and no") +
              " line's time is too large for a number");
    else if (!time.is_null() && std::fabs(time_sum - time.get<double>()) >
                                    time_sum_bound(time.get<double>(), timed_lines))
        fault("the lines' times add up to " + std::to_string(time_sum) + " s, the result is " +
              time.dump() + " s, more apart than the single-precision sum allows (" +
              std::to_string(time_sum_bound(time.get<double>(), timed_lines)) + " s)");
}

void check_errors(const json &report, const std::vector<std::string> &source,
                  const std::vector<std::string> &output, const std::string &listing)
{
    const json &errors = report.at("errors");
    long count = report.at("result").at("error_count").get<long>();
    long total = -1;
    if (!listing_total(listing, &total))
        fault("the listing has no error total");
    if (count != total)
        fault("error_count " + std::to_string(count) + ", the listing's total " +
              std::to_string(total));
    if ((long)errors.size() != count)
        fault("error_count " + std::to_string(count) + " but " + std::to_string(errors.size()) +
              " errors");
    if (count > 0 && listing.find(" Error " + std::to_string(count) + " : ") == std::string::npos)
        fault("the listing lacks error " + std::to_string(count));
    if (listing.find(" Error " + std::to_string(count + 1) + " : ") != std::string::npos)
        fault("the listing has more than " + std::to_string(count) + " errors");
    long place = 0;
    for (size_t k = 0; k < errors.size(); k++) {
        const json &error = errors[k];
        std::string at = "error " + std::to_string(k + 1) + ": ";
        if (error.at("number").get<long>() != (long)k + 1)
            fault(at + "number " + error.at("number").dump());
        std::string message = error.at("message").get<std::string>();
        if (listing.find(" Error " + std::to_string(k + 1) + " : " + message) == std::string::npos)
            fault(at + "the listing does not show the message [" + message + "]");
        long p = error.at("place").get<long>();
        if (p != place && p != place + 1)
            fault(at + "place " + std::to_string(p) + " after place " + std::to_string(place));
        place = p;
        const json &outs = error.at("out_lines"), &srcs = error.at("src_lines"),
                   &texts = error.at("quoted_texts");
        if (outs.size() != texts.size() || srcs.size() != texts.size())
            fault(at + "out_lines, src_lines and quoted_texts differ in length");
        for (size_t q = 0; q < outs.size() && q < texts.size() && q < srcs.size(); q++) {
            std::string quoted = texts[q].get<std::string>();
            if (message.find(quoted) == std::string::npos)
                fault(at + "the message does not quote [" + quoted + "]");
            long out = line_number(outs[q]), src = line_number(srcs[q]);
            if (out < 1 || out > (long)output.size())
                fault(at + "out line " + outs[q].dump() + " outside the output");
            else if (without_n_and_f(output[(size_t)out - 1]) != without_n_and_f(quoted))
                fault(at + "output line " + std::to_string(out) + " [" + output[(size_t)out - 1] +
                      "] is not the quoted [" + quoted + "]");
            /* A quoted block may be one piece of a long source line. */
            if (src != 0 &&
                (src > (long)source.size() ||
                 without_n_and_f(source[(size_t)src - 1]).find(without_n_and_f(quoted)) ==
                     std::string::npos))
                fault(at + "source line " + std::to_string(src) + " is not the quoted [" + quoted +
                      "]");
            if (src == 0 && out >= 1 && out <= (long)output.size() &&
                !report.at("lines")[(size_t)out - 1].at("src_line").is_null())
                fault(at + "no source line for output line " + std::to_string(out) +
                      ", which has one");
        }
    }
    if ((long)report.at("places").size() != place)
        fault("the errors name " + std::to_string(place) + " places, the report lists " +
              std::to_string(report.at("places").size()));
}

/* The CSV's rows against the JSON's lines and the output's F words. */
void check_csv(const std::string &csv, const json &report)
{
    std::vector<std::string> rows = lines_of(csv);
    const json &lines = report.at("lines");
    if (rows.empty() || rows[0].rfind("out_line,src_line,kind,", 0) != 0) {
        fault("the CSV lacks its header row");
        return;
    }
    if (rows.size() != lines.size() + 1)
        fault("the CSV has " + std::to_string(rows.size() - 1) + " rows for " +
              std::to_string(lines.size()) + " lines");
    std::vector<std::string> names;
    std::stringstream header(rows[0]);
    for (std::string name; std::getline(header, name, ',');)
        names.push_back(name);
    for (size_t k = 1; k < rows.size() && k <= lines.size(); k++) {
        std::vector<std::string> fields;
        std::stringstream row(rows[k]);
        for (std::string field; std::getline(row, field, ',');)
            fields.push_back(field);
        if (!rows[k].empty() && rows[k].back() == ',')
            fields.push_back("");
        if (fields.size() != names.size()) {
            fault("CSV row " + std::to_string(k) + " has " + std::to_string(fields.size()) +
                  " fields");
            continue;
        }
        const json &line = lines[k - 1];
        for (size_t f = 0; f < names.size(); f++) {
            const std::string &name = names[f];
            std::string want;
            if (name == "out_line" || name == "src_line" || name == "feed_mm_min" ||
                name == "programmed_feed_mm_min" || name == "feed_set_at" ||
                name == "braked_for_line")
                want = line.contains(name) && !line.at(name).is_null() ? line.at(name).dump() : "";
            else if (name == "block_feed_mm_min")
                want = line.value(name, line.at("feed_mm_min")).dump();
            else if (name == "kind")
                want = line.at("kind").get<std::string>();
            else
                continue;
            if (fields[f] != want)
                fault("CSV row " + std::to_string(k) + ": " + name + " " + fields[f] +
                      ", the JSON has " + want);
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 5 && argc != 6) {
        std::cerr << "usage: h33reportcheck SOURCE OUTPUT LISTING REPORT.json [REPORT.csv]\n";
        return 2;
    }
    std::string source, output, listing, report_text, csv;
    for (int i = 1; i < argc; i++) {
        std::string *text[] = {nullptr, &source, &output, &listing, &report_text, &csv};
        if (!read_file(argv[i], text[i])) {
            std::cerr << "h33reportcheck: cannot read " << argv[i] << "\n";
            return 2;
        }
    }
    json report;
    try {
        report = json::parse(report_text);
        std::vector<std::string> source_lines = lines_of(source), output_lines = lines_of(output);
        if (report.at("version").get<int>() != 1)
            fault("version " + report.at("version").dump());
        check_lines(report, source_lines, output_lines);
        check_errors(report, source_lines, output_lines, utf8_of_listing(listing));
        if (argc == 6)
            check_csv(csv, report);
    } catch (const json::exception &e) {
        fault(std::string("the JSON is not as documented: ") + e.what());
    }
    if (faults > 0) {
        std::cout << faults << " fault(s) in " << argv[4] << "\n";
        return 1;
    }
    return 0;
}
