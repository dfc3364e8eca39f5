/* A whole conversion and its time estimate: Ptp_to_up, then Time_cnt on
 * the converted program, of an arbitrary source text written to a file.
 *
 * Input: a flags byte (bit 0 feed coding, bit 1 five-digit numbering,
 * bits 2-3 where the output goes), five setting selectors (each either an
 * index into a table of telling values or, with its top bit, raw float bits
 * from the next four bytes), then the source text. */
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>

#include "conversion_driver.h"
#include "fuzz_support.h"
#include "run_report.h"
#include "sim_control.h"
#include "time_estimate.h"
#include "valtor.h"

static const float telling_values[] = {100.0f,
                                       1200.0f,
                                       50.0f,
                                       5.0f,
                                       0.0f,
                                       -1.0f,
                                       1.0f,
                                       0.001f,
                                       1e-30f,
                                       1e30f,
                                       2147483648.0f,
                                       99999.0f,
                                       24000.0f,
                                       std::numeric_limits<float>::infinity(),
                                       -std::numeric_limits<float>::infinity(),
                                       std::numeric_limits<float>::quiet_NaN()};

static float take_setting(fuzz_input &in)
{
    unsigned selector = in.byte();
    if (selector & 0x80u) {
        uint32_t bits = in.word();
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }
    return telling_values[selector % (sizeof telling_values / sizeof telling_values[0])];
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    /* The listing is echoed on standard output; the fuzzer reads it from
     * sim_listing_text instead. */
    if (std::freopen("/dev/null", "w", stdout) == nullptr)
        std::abort();
    return 0;
}

/* Numbers of the " Error N : " prefixes in the listing: they must run
 * 1, 2, ... and their count is returned (-1 when they are out of order). */
static int count_error_prefixes(const std::string &listing)
{
    int count = 0;
    size_t at = 0;
    while ((at = listing.find(" Error ", at)) != std::string::npos) {
        at += 7;
        size_t digits = 0;
        long number = 0;
        while (at + digits < listing.size() && listing[at + digits] >= '0' &&
               listing[at + digits] <= '9' && digits < 9)
            number = number * 10 + (listing[at + digits++] - '0');
        if (digits == 0 || listing.compare(at + digits, 3, " : ") != 0)
            continue;
        if (number != count + 1)
            return -1;
        count++;
    }
    return count;
}

/* True when every line of the source fits a block with its line end, so
 * that every line of the output must too (longer lines are read and
 * written in pieces that together exceed a block).  A line holding a NUL
 * byte does not count as fitting: the block text ends at the NUL, and the
 * rest of the line (its line end with it) is not part of the block. */
static bool lines_fit(const std::string &text)
{
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        size_t len = (end == std::string::npos ? text.size() : end) - start;
        if (len > (size_t)block_text_max - 1 ||
            std::memchr(text.data() + start, '\0', len) != nullptr)
            return false;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return true;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_input in{data, size, 0};
    unsigned flags = in.byte();
    float settings[5];
    for (float &s : settings)
        s = take_setting(in);
    std::string source = in.rest();

    const std::string source_path = fuzz_path("source.ptp");
    std::string output_path = fuzz_path("program.up");
    unsigned output_kind = (flags >> 2) & 3u;
    if (output_kind == 1)
        output_path = source_path;
    else if (output_kind == 2)
        output_path = fuzz_path("missing-dir/program.up");
    std::remove(fuzz_path("program.up").c_str());
    std::remove(fuzz_path("link.up").c_str());
    if (output_kind == 3) {
        /* An old program behind a link: the link stays, the program it
         * leads to is replaced. */
        fuzz_write_file(fuzz_path("program.up"), "old\n", 4);
        std::filesystem::create_symlink("program.up", fuzz_path("link.up"));
        output_path = fuzz_path("link.up");
    }
    fuzz_write_file(source_path, source.data(), source.size());

    sim_reset();
    std::memset(&valtor, 0, sizeof valtor); /* the state of a freshly loaded plug-in */
    conversion_settings *c = &valtor.settings;
    c->reverse_feed_limit = settings[0];
    c->max_feed = settings[1];
    c->acceleration = settings[2];
    c->centripetal_acceleration = settings[3];
    c->arc_brake_distance = settings[4];
    c->feed_coding = (int32_t)(flags & 1u);
    c->five_digit_numbering = (int32_t)((flags >> 1) & 1u);

    int result = Ptp_to_up(source_path.c_str(), output_path.c_str());
    FUZZ_CHECK(result == 0 || result == -1 || result == -2, "Ptp_to_up returned %d", result);
    FUZZ_CHECK(valtor.state.reader.file == nullptr && valtor.state.output_file == nullptr,
               "Ptp_to_up left a file open (result %d)", result);

    std::string after;
    FUZZ_CHECK(fuzz_read_file(source_path, &after) && after == source,
               "the source changed (result %d, output kind %u)", result, output_kind);

    if (has_inner_ctrl_z(source)) {
        FUZZ_CHECK(result == -1 || ((output_kind == 1 || output_kind == 2) && result == -2),
                   "a source with a Ctrl-Z before its end gave %d", result);
        return 0;
    }
    if (output_kind == 1 || output_kind == 2) {
        FUZZ_CHECK(result == -2, "an output %s gave %d",
                   output_kind == 1 ? "equal to the source" : "in a missing directory", result);
        return 0;
    }
    FUZZ_CHECK(result == 0, "a readable source and a writable output gave %d", result);
    if (output_kind == 3)
        FUZZ_CHECK(std::filesystem::is_symlink(output_path), "the link to the output was replaced");
    for (const auto &entry : std::filesystem::directory_iterator(fuzz_scratch_dir()))
        FUZZ_CHECK(entry.path().extension() != ".tmp", "a temporary file was left: %s",
                   entry.path().c_str());

    std::string program;
    FUZZ_CHECK(fuzz_read_file(output_path, &program), "no output after a successful conversion");
    if (lines_fit(source)) {
        size_t start = 0;
        while (start < program.size()) {
            size_t end = program.find('\n', start);
            size_t len = (end == std::string::npos ? program.size() : end + 1) - start;
            /* The one exception: the source's last line without a line end,
             * brought to the whole 99 characters by an edit, is followed by
             * the stop block, which brings the line end (the last line). */
            bool before_stop_block = end != std::string::npos && len == (size_t)block_text_size &&
                                     program.find('\n', end + 1) == program.size() - 1;
            FUZZ_CHECK(len <= (size_t)block_text_max || before_stop_block,
                       "an output line of %zu characters: \"%.*s\"", len, (int)len,
                       program.c_str() + start);
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
    }

    size_t listing_length = 0;
    std::string listing(sim_listing_text(&listing_length));
    if (source.find("Error") == std::string::npos) {
        int prefixes = count_error_prefixes(listing);
        FUZZ_CHECK(prefixes == valtor.error_count, "error count %d, %d listed prefixes",
                   (int)valtor.error_count, prefixes);
    }

    int timed = Time_cnt(output_path.c_str());
    FUZZ_CHECK(timed == 0, "Time_cnt of the converted program returned %d", timed);
    FUZZ_CHECK(valtor.state.reader.file == nullptr, "Time_cnt left its file open");
    std::string program_after;
    FUZZ_CHECK(fuzz_read_file(output_path, &program_after) && program_after == program,
               "Time_cnt changed the program");
    if (c->acceleration == 0.0f)
        FUZZ_CHECK(valtor.state.program_time == 0.0f, "acceleration 0, yet a time of %g s",
                   (double)valtor.state.program_time);

    /* The figures both entries show for the time; any float time, infinite
     * ones included, gives whole hours of the same sign. */
    float minutes, rest;
    int32_t hours;
    float t = valtor.state.program_time;
    post_time_figures(t, &minutes, &hours, &rest);
    FUZZ_CHECK(!(t >= 0.0f) || hours >= 0, "post run: %g s shown as %d hours", (double)t,
               (int)hours);
    interactive_time_figures(t, &minutes, &hours, &rest);
    FUZZ_CHECK(!(t >= 0.0f) || hours >= 0, "interactive: %g s shown as %d hours", (double)t,
               (int)hours);
    return 0;
}
