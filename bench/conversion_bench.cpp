/* h33bench: throughput of the conversion and the time estimate against a
 * plain line copy and a plain line read, and the peak memory of whole
 * conversion runs.
 *
 *   h33bench --h33host PATH --work DIR SOURCE...
 *
 * For each SOURCE, in one run and on the same file, each round measures:
 *   convert   Ptp_to_up(SOURCE, DIR/converted.up) with the post's defaults
 *             (100/1200/50/5/50, feed coding on, three-digit numbers);
 *   estimate  Time_cnt on the converted file;
 *   copy      fgets into a 100-byte buffer and fputs, SOURCE to DIR/copy.up;
 *   read      fgets into a 100-byte buffer of the converted file (the file
 *             the estimate reads).
 * The four are interleaved round by round (files warm in the page cache),
 * and the medians of the rounds are reported.  Then each SOURCE is
 * converted once more by `h33host convert` as a child process, whose peak
 * resident set (getrusage of the child) is reported. */
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "conversion_driver.h"
#include "sim_control.h"
#include "time_estimate.h"
#include "uf_core.h"
#include "valtor.h"

namespace {

using clock_type = std::chrono::steady_clock;

// steady_clock never goes backwards, so a change of the system time during a round cannot distort
// an interval.
double seconds_since(clock_type::time_point start)
{
    return std::chrono::duration<double>(clock_type::now() - start).count();
}

// Seeks to the end and takes the position there; the binary mode makes that a count of bytes,
// carriage returns included. Gives -1 if the file cannot be opened.
long file_size(const char *path)
{
    FILE *f = std::fopen(path, "rb");
    if (f == nullptr)
        return -1;
    std::fseek(f, 0, SEEK_END);
    long size = std::ftell(f);
    std::fclose(f);
    return size;
}

// Counts line feeds, which main reports as blocks. The "%" line and any header lines count too,
// while a last line without a line feed does not.
long count_lines(const char *path)
{
    FILE *f = std::fopen(path, "r");
    if (f == nullptr)
        return -1;
    long lines = 0;
    // An int, not a char, so that EOF stays distinct from every character value.
    int c;
    while ((c = std::getc(f)) != EOF)
        if (c == '\n')
            lines++;
    std::fclose(f);
    return lines;
}

void set_post_defaults(void)
{
    // Replaces the whole module, state and counters as well as settings, so no round starts with
    // leftovers of the one before. It has to come first, as it would wipe the settings assigned
    // below.
    valtor = valtor_module{};
    valtor.settings.reverse_feed_limit = 100.0f;
    valtor.settings.max_feed = 1200.0f;
    valtor.settings.acceleration = 50.0f;
    valtor.settings.centripetal_acceleration = 5.0f;
    valtor.settings.arc_brake_distance = 50.0f;
    valtor.settings.five_digit_numbering = 0;
    valtor.settings.feed_coding = 1;
}

// Keeps the error count of the latest conversion: time_estimate replaces valtor before main gets
// to print it.
int conversion_errors = 0;

// The preparation stays outside the timed span. Errors counted during a conversion are only
// reported, but a nonzero status ends the program, so no time of a failed run enters a median.
double time_conversion(const char *source, const char *output)
{
    sim_reset();
    UF_UI_open_listing_window();
    set_post_defaults();
    auto start = clock_type::now();
    int status = Ptp_to_up(source, output);
    double t = seconds_since(start);
    conversion_errors = valtor.error_count;
    if (status != 0) {
        std::fprintf(stderr, "Ptp_to_up(%s) = %d\n", source, status);
        std::exit(1);
    }
    return t;
}

// Needs the file that time_conversion has written. The program time is read from the module's
// state before the next reset clears it.
double time_estimate(const char *converted, float *program_time)
{
    set_post_defaults();
    auto start = clock_type::now();
    int status = Time_cnt(converted);
    double t = seconds_since(start);
    if (status != 0) {
        std::fprintf(stderr, "Time_cnt(%s) = %d\n", converted, status);
        std::exit(1);
    }
    *program_time = valtor.state.program_time;
    return t;
}

// Opening and closing are timed too, since Ptp_to_up also starts from two paths.
double time_copy(const char *source, const char *output)
{
    auto start = clock_type::now();
    FILE *in = std::fopen(source, "r");
    FILE *out = std::fopen(output, "w");
    if (in == nullptr || out == nullptr) {
        std::fprintf(stderr, "copy: cannot open %s or %s\n", source, output);
        std::exit(1);
    }
    // A line longer than the buffer arrives in several pieces, which fputs joins again, so the
    // copy keeps its text.
    char line[block_text_size];
    while (std::fgets(line, sizeof line, in) != nullptr)
        std::fputs(line, out);
    std::fclose(in);
    // Closing writes out what stdio still buffers, so it must come before the clock is read.
    std::fclose(out);
    return seconds_since(start);
}

double time_read(const char *path, long *checksum)
{
    auto start = clock_type::now();
    FILE *in = std::fopen(path, "r");
    if (in == nullptr) {
        std::fprintf(stderr, "read: cannot open %s\n", path);
        std::exit(1);
    }
    char line[block_text_size];
    long sum = 0;
    while (std::fgets(line, sizeof line, in) != nullptr)
        sum += line[0];
    std::fclose(in);
    *checksum = sum; /* keeps the loop from being dropped */
    return seconds_since(start);
}

// Takes its own copy, so sorting leaves the caller's order alone. Seven times give v[3]; four give
// the mean of v[1] and v[2]. The vector must not be empty, which main ensures by refusing runs
// below 1.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

/* Peak resident set of `h33host convert SOURCE DEST` in KiB, -1 on failure. */
long child_peak_kib(const std::string &h33host, const std::string &source, const std::string &dest,
                    const std::string &temp_dir)
{
    pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        // Silences the child, whose output would otherwise land in the middle of the table.
        int null_fd = open("/dev/null", O_WRONLY);
        if (null_fd >= 0) {
            dup2(null_fd, 1);
            dup2(null_fd, 2);
        }
        execl(h33host.c_str(), h33host.c_str(), "convert", source.c_str(), dest.c_str(),
              "--temp-dir", temp_dir.c_str(), (char *)nullptr);
        // Reached only if execl fails. _exit skips the flushing of stdio buffers inherited from
        // the parent, which could print pending table lines twice. The parent sees 127 and reports
        // a failure.
        _exit(127);
    }
    int status = 0;
    struct rusage usage;
    std::memset(&usage, 0, sizeof usage);
    // wait4 gives the usage of this one child. getrusage with RUSAGE_CHILDREN would give the
    // largest peak of all children so far, hiding a smaller second one.
    if (wait4(pid, &status, 0, &usage) != pid)
        return -1;
    // Exit statuses 0 and 1 both count as a usable measurement; a child ended by a signal is
    // printed as status -1.
    if (!WIFEXITED(status) || WEXITSTATUS(status) > 1) {
        std::fprintf(stderr, "h33host convert %s: status %d\n", source.c_str(),
                     WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        return -1;
    }
    return usage.ru_maxrss; /* KiB on Linux */
}

int usage_text(void)
{
    std::fprintf(stderr, "usage: h33bench [--runs N] --h33host PATH --work DIR SOURCE...\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    std::string h33host, work;
    int runs = 7;
    std::vector<std::string> sources;
    // An option that comes last without its value fails the i + 1 test, falls through to the '-'
    // case and ends in the usage text.
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--h33host") == 0 && i + 1 < argc)
            h33host = argv[++i];
        else if (std::strcmp(argv[i], "--work") == 0 && i + 1 < argc)
            work = argv[++i];
        else if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::atoi(argv[++i]);
        else if (argv[i][0] == '-')
            return usage_text();
        else
            sources.push_back(argv[i]);
    }
    // atoi turns a word that is no number into 0, so that is refused here too. h33host may be left
    // out, which skips the memory measurement.
    if (work.empty() || sources.empty() || runs < 1)
        return usage_text();

    std::printf("%-28s %9s %10s %9s %9s %12s %9s\n", "file / operation", "MB", "blocks", "median s",
                "MB/s", "blocks/s", "ratio");
    std::vector<long> peaks;
    for (const std::string &source : sources) {
        std::string converted = work + "/converted.up";
        std::string copy = work + "/copy.up";
        std::vector<double> convert_t, estimate_t, copy_t, read_t;
        float program_time = 0.0f;
        long checksum = 0;
        // The order within a round matters: the estimate and the read both work on the file the
        // conversion has just written.
        for (int r = 0; r < runs; r++) {
            convert_t.push_back(time_conversion(source.c_str(), converted.c_str()));
            estimate_t.push_back(time_estimate(converted.c_str(), &program_time));
            copy_t.push_back(time_copy(source.c_str(), copy.c_str()));
            read_t.push_back(time_read(converted.c_str(), &checksum));
        }
        // Sizes and line counts are taken after the rounds, when the converted file exists, and
        // outside all timing.
        double source_mb = file_size(source.c_str()) / 1e6;
        double converted_mb = file_size(converted.c_str()) / 1e6;
        double source_blocks = (double)count_lines(source.c_str());
        double converted_blocks = (double)count_lines(converted.c_str());
        double tc = median(convert_t), te = median(estimate_t);
        double tp = median(copy_t), tr = median(read_t);
        const char *name = std::strrchr(source.c_str(), '/');
        name = name ? name + 1 : source.c_str();
        std::printf("%s (%d runs, program time %.0f s, conversion errors %d)\n", name, runs,
                    (double)program_time, conversion_errors);
        // A ratio that is not positive marks a baseline row and leaves its last column blank.
        auto row = [](const char *label, double mb, double blocks, double t, double ratio) {
            if (ratio > 0)
                std::printf("  %-26s %9.2f %10.0f %9.4f %9.1f %12.0f %9.3f\n", label, mb, blocks, t,
                            mb / t, blocks / t, ratio);
            else
                std::printf("  %-26s %9.2f %10.0f %9.4f %9.1f %12.0f %9s\n", label, mb, blocks, t,
                            mb / t, blocks / t, "");
        };
        // Both operations handle the same bytes, so the throughput ratio reduces to the inverse
        // ratio of times: a copy of 0.010 s against a conversion of 0.040 s gives 0.250.
        row("convert (Ptp_to_up)", source_mb, source_blocks, tc, tp / tc);
        row("line copy (fgets+fputs)", source_mb, source_blocks, tp, -1);
        row("estimate (Time_cnt)", converted_mb, converted_blocks, te, tr / te);
        row("line read (fgets)", converted_mb, converted_blocks, tr, -1);
        std::printf("  ratio = throughput of the operation / throughput of its line loop\n");
        if (!h33host.empty()) {
            long peak = child_peak_kib(h33host, source, work + "/child.up", work);
            peaks.push_back(peak);
            std::printf("  peak resident set of h33host convert: %ld KiB\n", peak);
        }
    }
    // Compares the first two sources only, in command-line order; a negative figure means the
    // second needed less.
    if (peaks.size() >= 2)
        std::printf("peak resident set, second file minus first: %ld KiB\n", peaks[1] - peaks[0]);
    return 0;
}
