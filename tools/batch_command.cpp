/* h33host convert --out-dir DIR SOURCE...: every SOURCE converted into
 * DIR/<name>.h33 with the same settings, each in a run of its own (a
 * child process on POSIX systems, up to -j at a time; one after another
 * in a fresh host session on Windows), its reports beside it, a table of
 * the runs on standard output and in DIR/index.html. */
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <sys/stat.h>

#ifdef _WIN32
#include <direct.h>
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "commands.h"
#include "console_text.h"
#include "run_files.h"
#include "sim_control.h"

namespace {

/* One program of the batch: its paths and, once run, its outcome. */
struct batch_program {
    std::string source;
    std::string name; /* SOURCE's file name without its extension */
    host_options options;
    convert_outcome outcome;
    std::string messages; /* h33host's lines of the run, in order */
};

bool is_separator(char c)
{
#ifdef _WIN32
    return c == '/' || c == '\\';
#else
    return c == '/';
#endif
}

/* "sub/part.a.ptp" -> "part.a"; a name that is all extension keeps it. */
std::string program_name(const std::string &source)
{
    size_t cut = source.size();
    while (cut > 0 && !is_separator(source[cut - 1]))
        --cut;
    std::string file = source.substr(cut);
    size_t dot = file.rfind('.');
    return dot == std::string::npos || dot == 0 ? file : file.substr(0, dot);
}

std::string join_path(const std::string &folder, const std::string &name)
{
    if (!folder.empty() && is_separator(folder.back()))
        return folder + name;
    return folder + "/" + name;
}

/* DIR made when it does not exist (its parent must); false with *error. */
bool make_out_dir(const std::string &dir, std::string *error)
{
    struct stat info;
    if (stat(dir.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode))
            return true;
        *error = "--out-dir " + dir + " is not a folder";
        return false;
    }
#ifdef _WIN32
    int made = _mkdir(dir.c_str());
#else
    int made = mkdir(dir.c_str(), 0777);
#endif
    if (made == 0)
        return true;
    *error = "--out-dir " + dir + ": cannot make the folder: " + std::strerror(errno);
    return false;
}

/* The programs of the batch; false with *error when two would write the
 * same files. */
bool plan_programs(const host_options &options, std::vector<batch_program> *programs,
                   std::string *error)
{
    std::map<std::string, std::string> taken; /* name -> the SOURCE that has it */
    for (const std::string &source : options.batch.sources) {
        batch_program program;
        program.source = source;
        program.name = program_name(source);
        if (program.name.empty()) {
            *error = "SOURCE " + source + " names no file";
            return false;
        }
        auto earlier = taken.find(program.name);
        if (earlier != taken.end()) {
            *error = "SOURCE " + source + " and SOURCE " + earlier->second +
                     " would both be converted into " +
                     join_path(options.batch.out_dir, program.name + ".h33") +
                     "; nothing was run or written";
            return false;
        }
        for (const std::string &format : options.batch.report_formats)
            if (program.name + "." + format == "index.html") {
                *error = "SOURCE " + source + "'s HTML report would be " +
                         join_path(options.batch.out_dir, "index.html") +
                         ", the table of the batch; nothing was run or written";
                return false;
            }
        taken[program.name] = source;
        host_options &run = program.options;
        run = options;
        run.batch = batch_settings();
        run.source = source;
        run.dest = join_path(options.batch.out_dir, program.name + ".h33");
        run.convert.reports.clear();
        for (const std::string &format : options.batch.report_formats)
            run.convert.reports.push_back(
                join_path(options.batch.out_dir, program.name + "." + format));
        run.convert.quiet = true;
        programs->push_back(program);
    }
    return true;
}

/* Options that name one file for a single run have no place in a batch. */
bool check_batch_options(const host_options &options, std::string *error)
{
    const std::pair<const char *, bool> single[] = {
        {"--report (use --report-format)", !options.convert.reports.empty()},
        {"--listing", !options.listing.empty()},
        {"--transcript", !options.transcript.empty()},
        {"--mom-out", !options.mom_out.empty()},
        {"--mom-trace", !options.mom_trace.empty()},
        {"--dialog", !options.dialogs.empty()}};
    for (const auto &option : single)
        if (option.second) {
            *error = std::string(option.first) +
                     " names the file of one run; convert --out-dir takes none";
            return false;
        }
    return true;
}

/* One run, checked as a single convert is; its status. */
int run_program(const host_options &options, convert_outcome *outcome)
{
    std::string error;
    if (!check_run_files(options, &error)) {
        print_problem(error);
        *outcome = convert_outcome();
        return outcome->status = EXIT_USAGE;
    }
    return convert_program(options, outcome);
}

/* h33host's own lines of a run's standard error (the boxes and the
 * listing's notes stay out of the batch's output). */
std::string host_lines(const std::string &text)
{
    std::string kept;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        if (text.compare(start, 9, "h33host: ") == 0)
            kept += text.substr(start + 9, end - start - 9) + "\n";
        start = end + 1;
    }
    return kept;
}

/* The whole text of a file, from its start. */
std::string read_file(std::FILE *file)
{
    std::string text;
    std::rewind(file);
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        text.append(buffer, n);
    return text;
}

#ifndef _WIN32
/* A child process converting one program. */
struct running_child {
    pid_t pid;
    size_t program;
    int result_pipe;        /* the outcome, written by the child */
    std::FILE *messages;    /* the child's standard error */
    std::string log_folder; /* its own UGII_TEMP_DIR */
};

std::string read_all(int fd)
{
    std::string text;
    char buffer[4096];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0)
            text.append(buffer, static_cast<size_t>(n));
        else if (n == 0 || errno != EINTR)
            return text;
    }
}


/* The child: standard output (the listing) dropped, standard error into
 * `messages`, the run log into a folder of its own; the outcome as one
 * line "status finished blocks errors time" into `result`. */
[[noreturn]] void run_child(host_options options, const std::string &log_folder,
                            std::FILE *messages, int result)
{
    int null_out = open("/dev/null", O_WRONLY);
    if (null_out >= 0)
        dup2(null_out, STDOUT_FILENO);
    dup2(fileno(messages), STDERR_FILENO);
    options.convert.has_temp_dir = true;
    options.convert.temp_dir = log_folder;
    convert_outcome outcome;
    run_program(options, &outcome);
    std::string line = std::to_string(outcome.status) + " " + (outcome.finished ? "1" : "0") + " " +
                       std::to_string(outcome.blocks) + " " + std::to_string(outcome.errors) + " " +
                       (outcome.time.empty() ? "-" : outcome.time) + "\n";
    ssize_t written = write(result, line.data(), line.size());
    std::fflush(nullptr);
    _exit(written == static_cast<ssize_t>(line.size()) ? 0 : 1);
}

/* The outcome line of a child. */
bool read_outcome(const std::string &line, convert_outcome *outcome)
{
    int status = 0, finished = 0, errors = 0;
    long blocks = 0;
    char time[64];
    if (std::sscanf(line.c_str(), "%d %d %ld %d %63s", &status, &finished, &blocks, &errors,
                    time) != 5)
        return false;
    outcome->status = status;
    outcome->finished = finished != 0;
    outcome->blocks = blocks;
    outcome->errors = errors;
    outcome->time = std::string(time) == "-" ? "" : time;
    return true;
}

/* The child's run log appended whole to the batch's run log, and its
 * folder removed. */
void gather_run_log(const std::string &folder, const std::string &run_log)
{
    std::string part = folder + "/n33.log";
    std::FILE *from = std::fopen(part.c_str(), "rb");
    if (from) {
        std::FILE *to = std::fopen(run_log.c_str(), "ab");
        char buffer[4096];
        for (size_t n; to && (n = std::fread(buffer, 1, sizeof buffer, from)) > 0;)
            std::fwrite(buffer, 1, n, to);
        if (to)
            std::fclose(to);
        std::fclose(from);
        std::remove(part.c_str());
    }
    rmdir(folder.c_str());
}

/* Starts the child of programs[index]; false with the program's outcome
 * set when it could not be started. */
bool start_child(std::vector<batch_program> &programs, size_t index, const std::string &temp,
                 std::vector<running_child> *running)
{
    batch_program &program = programs[index];
    running_child child{-1, index, -1, std::tmpfile(), join_path(temp, "h33batch.XXXXXX")};
    int result[2] = {-1, -1};
    std::vector<char> folder(child.log_folder.begin(), child.log_folder.end());
    folder.push_back('\0');
    if (!child.messages || !mkdtemp(folder.data()) || pipe(result) != 0) {
        program.messages = std::string("cannot start the run: ") + std::strerror(errno) + "\n";
        if (child.messages)
            std::fclose(child.messages);
        return false;
    }
    child.log_folder = folder.data();
    std::fflush(nullptr);
    child.pid = fork();
    if (child.pid == 0) {
        close(result[0]);
        run_child(program.options, child.log_folder, child.messages, result[1]);
    }
    close(result[1]);
    if (child.pid < 0) {
        program.messages = std::string("cannot start the run: ") + std::strerror(errno) + "\n";
        close(result[0]);
        std::fclose(child.messages);
        rmdir(child.log_folder.c_str());
        return false;
    }
    child.result_pipe = result[0];
    running->push_back(child);
    return true;
}

/* Waits for the child that ends next and takes in its outcome. */
void finish_child(std::vector<batch_program> &programs, std::vector<running_child> *running,
                  const std::string &run_log)
{
    int wait_status = 0;
    pid_t ended;
    do
        ended = wait(&wait_status);
    while (ended < 0 && errno == EINTR);
    for (size_t i = 0; i < running->size(); ++i) {
        running_child child = (*running)[i];
        if (child.pid != ended)
            continue;
        running->erase(running->begin() + static_cast<long>(i));
        batch_program &program = programs[child.program];
        std::string line = read_all(child.result_pipe);
        close(child.result_pipe);
        program.messages = host_lines(read_file(child.messages));
        std::fclose(child.messages);
        if (!read_outcome(line, &program.outcome)) {
            program.outcome = convert_outcome();
            program.outcome.status = EXIT_CONVERSION_FAILED;
            program.messages +=
                WIFSIGNALED(wait_status)
                    ? "the run ended on signal " + std::to_string(WTERMSIG(wait_status)) + "\n"
                    : std::string("the run ended without an outcome\n");
        }
        gather_run_log(child.log_folder, run_log);
        return;
    }
}

int processor_count(void)
{
    long count = sysconf(_SC_NPROCESSORS_ONLN);
    return count > 0 ? static_cast<int>(count) : 1;
}

/* Every program run, up to `jobs` at a time. */
void run_programs(std::vector<batch_program> &programs, int jobs, const host_options &options)
{
    std::string origin;
    std::string log_folder = run_log_folder(options, &origin);
    std::string run_log = join_path(log_folder, "n33.log");
    std::vector<running_child> running;
    for (size_t next = 0; next < programs.size() || !running.empty();) {
        if (next < programs.size() && static_cast<int>(running.size()) < jobs) {
            if (!start_child(programs, next, log_folder, &running))
                programs[next].outcome.status = EXIT_CONVERSION_FAILED;
            ++next;
            continue;
        }
        finish_child(programs, &running, run_log);
    }
}
#else
int processor_count(void)
{
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwNumberOfProcessors > 0 ? static_cast<int>(info.dwNumberOfProcessors) : 1;
}

/* Windows: one program after another, each in a host session of its own
 * (the host reset, the plug-in loaded and unloaded by the call), its
 * standard output (the listing) sent to NUL and its standard error kept
 * for h33host's own lines, as the child processes of POSIX systems do. */
void run_programs(std::vector<batch_program> &programs, int, const host_options &)
{
    for (batch_program &program : programs) {
        sim_reset();
        sim_reset_ui();
        std::FILE *messages = std::tmpfile();
        std::fflush(stdout);
        std::fflush(stderr);
        int saved_out = _dup(_fileno(stdout)), saved_err = _dup(_fileno(stderr));
        int null_out = _open("NUL", _O_WRONLY);
        bool redirected = messages && saved_out >= 0 && saved_err >= 0 && null_out >= 0 &&
                          _dup2(null_out, _fileno(stdout)) == 0 &&
                          _dup2(_fileno(messages), _fileno(stderr)) == 0;
        run_program(program.options, &program.outcome);
        std::fflush(stdout);
        std::fflush(stderr);
        if (saved_out >= 0)
            _dup2(saved_out, _fileno(stdout));
        if (saved_err >= 0)
            _dup2(saved_err, _fileno(stderr));
        for (int fd : {saved_out, saved_err, null_out})
            if (fd >= 0)
                _close(fd);
        if (messages) {
            if (redirected)
                program.messages = host_lines(read_file(messages));
            std::fclose(messages);
        }
    }
}
#endif

const char *status_word(const convert_outcome &outcome)
{
    switch (outcome.status) {
    case EXIT_OK: return "ok";
    case EXIT_COUNTED_ERRORS: return "errors";
    case EXIT_USAGE: return "refused";
    default: return "failed";
    }
}

/* A cell of the table: the figure, or "-" when the run did not finish. */
std::string figure(const convert_outcome &outcome, const std::string &text)
{
    return outcome.finished ? text : "-";
}

/* The table of the runs on standard output. */
void print_table(const std::vector<batch_program> &programs)
{
    size_t width = 7;
    for (const batch_program &program : programs)
        width = std::max(width, program.source.size());
    std::printf("%-*s %10s %8s %10s  %s\n", static_cast<int>(width), "program", "blocks", "errors",
                "time (s)", "status");
    for (const batch_program &program : programs) {
        const convert_outcome &o = program.outcome;
        std::printf("%-*s %10s %8s %10s  %s\n", static_cast<int>(width), program.source.c_str(),
                    figure(o, std::to_string(o.blocks)).c_str(),
                    figure(o, std::to_string(o.errors)).c_str(), figure(o, o.time).c_str(),
                    status_word(o));
    }
}

/* Text for an HTML page: &, <, > and " escaped. */
std::string html_text(const std::string &text)
{
    std::string escaped;
    for (char c : text) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

/* A file name as a relative link: the characters of a URL path kept,
 * every other byte percent-encoded. */
std::string link_to(const std::string &name)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string link;
    for (unsigned char c : name) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            std::strchr("-._~", c) != nullptr)
            link += static_cast<char>(c);
        else {
            link += '%';
            link += hex[c >> 4];
            link += hex[c & 15];
        }
    }
    return link;
}

/* DIR/index.html: the table, each program and report linked. */
bool write_index(const host_options &options, const std::vector<batch_program> &programs,
                 std::string *error)
{
    std::string page =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<title>Converted programs</title>\n"
        "<style>table{border-collapse:collapse}th,td{border:1px solid #999;padding:2px 8px}"
        "td.n{text-align:right}</style>\n</head>\n<body>\n<h1>Converted programs</h1>\n"
        "<table>\n<tr><th>program</th><th>blocks</th><th>errors</th><th>time (s)</th>"
        "<th>status</th><th>files</th></tr>\n";
    for (const batch_program &program : programs) {
        const convert_outcome &o = program.outcome;
        std::string files;
        std::vector<std::string> names;
        if (o.finished)
            names.push_back(program.name + ".h33");
        /* A failed conversion's report says what failed. */
        if (o.status != EXIT_USAGE)
            for (const std::string &format : options.batch.report_formats)
                names.push_back(program.name + "." + format);
        for (const std::string &name : names)
            files += (files.empty() ? "<a href=\"" : " <a href=\"") + link_to(name) + "\">" +
                     html_text(name) + "</a>";
        page += "<tr><td>" + html_text(program.source) + "</td><td class=\"n\">" +
                figure(o, std::to_string(o.blocks)) + "</td><td class=\"n\">" +
                figure(o, std::to_string(o.errors)) + "</td><td class=\"n\">" +
                html_text(figure(o, o.time)) + "</td><td>" + status_word(o) + "</td><td>" + files +
                "</td></tr>\n";
    }
    page += "</table>\n</body>\n</html>\n";
    std::string path = join_path(options.batch.out_dir, "index.html");
    std::FILE *file = std::fopen(path.c_str(), "wb");
    bool written = file && std::fwrite(page.data(), 1, page.size(), file) == page.size();
    if (file && std::fclose(file) != 0)
        written = false;
    if (!written)
        *error = "cannot write " + path + ": " + std::strerror(errno);
    return written;
}

} // namespace

int run_batch_command(const host_options &options)
{
    std::string error;
    std::vector<batch_program> programs;
    if (!check_batch_options(options, &error) || !plan_programs(options, &programs, &error) ||
        !make_out_dir(options.batch.out_dir, &error)) {
        print_problem(error);
        return EXIT_USAGE;
    }
    int jobs = options.batch.jobs > 0 ? options.batch.jobs : processor_count();
    run_programs(programs, jobs, options);

    int worst = EXIT_OK, with_errors = 0, failed = 0;
    for (const batch_program &program : programs) {
        size_t start = 0;
        while (start < program.messages.size()) {
            size_t end = program.messages.find('\n', start);
            std::fprintf(stderr, "h33host: %s: %s\n", program.source.c_str(),
                         program.messages.substr(start, end - start).c_str());
            start = end + 1;
        }
        worst = std::max(worst, program.outcome.status);
        with_errors += program.outcome.status == EXIT_COUNTED_ERRORS;
        failed += program.outcome.status > EXIT_COUNTED_ERRORS;
    }
    print_table(programs);
    std::fflush(stdout);
    if (!write_index(options, programs, &error)) {
        print_problem(error);
        worst = std::max(worst, static_cast<int>(EXIT_USAGE));
    }
    if (!options.convert.quiet)
        std::fprintf(stderr,
                     "h33host: converted %lu program(s) into %s: %d with counted errors, %d "
                     "failed or refused; %s lists them\n",
                     static_cast<unsigned long>(programs.size()), options.batch.out_dir.c_str(),
                     with_errors, failed, join_path(options.batch.out_dir, "index.html").c_str());
    return worst;
}
