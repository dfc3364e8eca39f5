/* h33host convert --out-dir DIR SOURCE...: every SOURCE converted into
 * DIR/<name>.h33 with the same settings, each in a child process of its
 * own (forked on POSIX systems; on Windows h33host.exe started again
 * with --batch-member), up to -j at a time, its reports beside it, a
 * table of the runs on standard output and in DIR/index.html. */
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
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "commands.h"
#include "console_text.h"
#include "path_names.h"
#include "run_files.h"

namespace {

/* One program of the batch: its paths and, once run, its outcome. */
struct batch_program {
    std::string source;
    std::string name; /* SOURCE's file name without its extension */
    host_options options;
    convert_outcome outcome;
    std::string messages; /* h33host's lines of the run, in order */
};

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
        program.name = file_stem(source);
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

/* A run's outcome as the one line its child process hands back:
 * "status finished blocks errors time". */
std::string outcome_line(const convert_outcome &outcome)
{
    return std::to_string(outcome.status) + " " + (outcome.finished ? "1" : "0") + " " +
           std::to_string(outcome.blocks) + " " + std::to_string(outcome.errors) + " " +
           (outcome.time.empty() ? "-" : outcome.time) + "\n";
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
 * folder (empty but for the run log) removed. */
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
#ifdef _WIN32
    _rmdir(folder.c_str());
#else
    rmdir(folder.c_str());
#endif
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

/* The runs of a batch under way, and where their run logs go. */
struct batch_runs {
    std::string log_folder; /* the batch's run log folder, parent of each child's own */
    std::string run_log;    /* log_folder/n33.log */
    std::vector<running_child> running;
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
 * `messages`, the run log into a folder of its own; the outcome line
 * into `result`. */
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
    std::string line = outcome_line(outcome);
    ssize_t written = write(result, line.data(), line.size());
    std::fflush(nullptr);
    _exit(written == static_cast<ssize_t>(line.size()) ? 0 : 1);
}

/* Ready for the batch's runs (a fork needs nothing more). */
bool open_runs(batch_runs *, std::string *)
{
    return true;
}

void close_runs(batch_runs *) {}

/* Starts the child of programs[index]; false with the program's messages
 * set when it could not be started. */
bool start_child(std::vector<batch_program> &programs, size_t index, const host_options &,
                 batch_runs *runs)
{
    batch_program &program = programs[index];
    running_child child{-1, index, -1, std::tmpfile(),
                        join_path(runs->log_folder, "h33batch.XXXXXX")};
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
    runs->running.push_back(child);
    return true;
}

/* Waits for the child that ends next and takes in its outcome. */
void finish_child(std::vector<batch_program> &programs, batch_runs *runs)
{
    std::vector<running_child> *running = &runs->running;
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
        gather_run_log(child.log_folder, runs->run_log);
        return;
    }
}

int processor_count(void)
{
    long count = sysconf(_SC_NPROCESSORS_ONLN);
    return count > 0 ? static_cast<int>(count) : 1;
}

/* The most children at a time. */
int most_children(int jobs)
{
    return jobs;
}
#else
/* A child process (h33host --batch-member K=FOLDER ...) converting one
 * program: FOLDER holds its run log, its standard error ("messages") and
 * its outcome line ("outcome"). */
struct running_child {
    HANDLE process;
    size_t program;
    std::string folder;
};

/* The runs of a batch under way, and what each child is started with. */
struct batch_runs {
    std::string log_folder; /* the batch's run log folder, parent of each child's own */
    std::string run_log;    /* log_folder/n33.log */
    std::string self;       /* h33host.exe's own path */
    HANDLE input;           /* standard input, inheritable, for every child; or null */
    std::vector<running_child> running;
};

int processor_count(void)
{
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwNumberOfProcessors > 0 ? static_cast<int>(info.dwNumberOfProcessors) : 1;
}

/* The most children at a time: WaitForMultipleObjects waits for at most
 * MAXIMUM_WAIT_OBJECTS (64). */
int most_children(int jobs)
{
    return std::min(jobs, static_cast<int>(MAXIMUM_WAIT_OBJECTS));
}

/* The whole text of the file at `path`; "" when it cannot be read. */
std::string file_text(const std::string &path)
{
    std::FILE *file = std::fopen(path.c_str(), "rb");
    if (!file)
        return "";
    std::string text = read_file(file);
    std::fclose(file);
    return text;
}

/* One argument of a command line as the C run-time library splits it
 * back (CommandLineToArgvW's rules): as it is when it is not empty and
 * holds no blank or quote; else in quotes, where a quote after N
 * backslashes becomes 2N+1 backslashes and the quote, N backslashes
 * before the closing quote become 2N, and other backslashes stay. */
std::string quoted_argument(const std::string &word)
{
    if (!word.empty() && word.find_first_of(" \t\n\v\"") == std::string::npos)
        return word;
    std::string quoted = "\"";
    for (size_t at = 0;; ++at) {
        size_t backslashes = 0;
        for (; at < word.size() && word[at] == '\\'; ++at)
            ++backslashes;
        if (at == word.size()) {
            quoted.append(2 * backslashes, '\\');
            break;
        }
        if (word[at] == '"')
            quoted.append(2 * backslashes + 1, '\\');
        else
            quoted.append(backslashes, '\\');
        quoted += word[at];
    }
    return quoted + "\"";
}

/* The child's command line: its program name (a path, which holds no
 * quote, in quotes: the run-time library takes it up to the next quote),
 * --batch-member INDEX=FOLDER, then the batch's own arguments. */
std::string child_command_line(const std::string &self, size_t index, const std::string &folder,
                               const std::vector<std::string> &arguments)
{
    std::string line = "\"" + self + "\" --batch-member " +
                       quoted_argument(std::to_string(index) + "=" + folder);
    for (const std::string &argument : arguments)
        line += " " + quoted_argument(argument);
    return line;
}

/* A new folder for the child of programs[index] in `parent`; "" when
 * none could be made. */
std::string make_child_folder(const std::string &parent, size_t index)
{
    std::string stem = join_path(parent, "h33batch." + std::to_string(GetCurrentProcessId()) +
                                             "." + std::to_string(index));
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string folder = stem + "." + std::to_string(attempt);
        if (_mkdir(folder.c_str()) == 0)
            return folder;
        if (errno != EEXIST)
            return "";
    }
    return "";
}

/* A Windows error code in words ("Windows error N" when it has none). */
std::string windows_error_text(DWORD error)
{
    char text[512];
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, error, 0, text, sizeof text, nullptr);
    while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r' ||
                          text[length - 1] == '.'))
        --length;
    return length > 0 ? std::string(text, length) : "Windows error " + std::to_string(error);
}

/* Ready for the batch's runs: h33host's own path and an inheritable
 * standard input; false with *error when they cannot start. */
bool open_runs(batch_runs *runs, std::string *error)
{
    char self[MAX_PATH + 1];
    DWORD length = GetModuleFileNameA(nullptr, self, sizeof self);
    if (length == 0 || length >= sizeof self) {
        *error = "cannot start the runs: h33host's own path: " + windows_error_text(GetLastError());
        return false;
    }
    runs->self.assign(self, length);
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    runs->input = nullptr;
    if (input != nullptr && input != INVALID_HANDLE_VALUE &&
        !DuplicateHandle(GetCurrentProcess(), input, GetCurrentProcess(), &runs->input, 0, TRUE,
                         DUPLICATE_SAME_ACCESS))
        runs->input = nullptr;
    return true;
}

void close_runs(batch_runs *runs)
{
    if (runs->input != nullptr)
        CloseHandle(runs->input);
}

/* The files of a child's folder, then the folder, removed, its run log
 * appended to the batch's. */
void remove_child_folder(const std::string &folder, const std::string &run_log)
{
    std::remove(join_path(folder, "messages").c_str());
    std::remove(join_path(folder, "outcome").c_str());
    gather_run_log(folder, run_log);
}

/* Starts the child of programs[index]: standard output (the listing) to
 * NUL, standard error into FOLDER/messages.  The two handles are
 * inheritable only until the child has them (closed here right after),
 * so no later child inherits them.  False with the program's messages
 * set when it could not be started. */
bool start_child(std::vector<batch_program> &programs, size_t index, const host_options &options,
                 batch_runs *runs)
{
    batch_program &program = programs[index];
    std::string folder = make_child_folder(runs->log_folder, index);
    if (folder.empty()) {
        program.messages = "cannot start the run: no folder of its own in " + runs->log_folder +
                           ": " + std::strerror(errno) + "\n";
        return false;
    }
    SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
    HANDLE messages = CreateFileA(join_path(folder, "messages").c_str(), GENERIC_WRITE,
                                  FILE_SHARE_READ, &inherited, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
    HANDLE null_out = CreateFileA("NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  &inherited, OPEN_EXISTING, 0, nullptr);
    std::string line = child_command_line(runs->self, index, folder, options.arguments);
    std::vector<char> command(line.begin(), line.end());
    command.push_back('\0');
    STARTUPINFOA startup;
    std::memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = runs->input;
    startup.hStdOutput = null_out;
    startup.hStdError = messages;
    PROCESS_INFORMATION process;
    bool started = messages != INVALID_HANDLE_VALUE && null_out != INVALID_HANDLE_VALUE &&
                   CreateProcessA(runs->self.c_str(), command.data(), nullptr, nullptr, TRUE, 0,
                                  nullptr, nullptr, &startup, &process);
    DWORD error = GetLastError();
    for (HANDLE handle : {messages, null_out})
        if (handle != INVALID_HANDLE_VALUE)
            CloseHandle(handle);
    if (!started) {
        program.messages = "cannot start the run: " + windows_error_text(error) + "\n";
        remove_child_folder(folder, runs->run_log);
        return false;
    }
    CloseHandle(process.hThread);
    runs->running.push_back({process.hProcess, index, folder});
    return true;
}

/* Waits for the child that ends next and takes in its outcome, its
 * lines and its run log. */
void finish_child(std::vector<batch_program> &programs, batch_runs *runs)
{
    std::vector<HANDLE> processes;
    for (const running_child &child : runs->running)
        processes.push_back(child.process);
    DWORD which = WaitForMultipleObjects(static_cast<DWORD>(processes.size()), processes.data(),
                                         FALSE, INFINITE);
    size_t ended = which - WAIT_OBJECT_0;
    if (ended >= processes.size()) {
        ended = 0;
        WaitForSingleObject(processes[0], INFINITE);
    }
    running_child child = runs->running[ended];
    runs->running.erase(runs->running.begin() + static_cast<long>(ended));
    DWORD exit_code = 0;
    GetExitCodeProcess(child.process, &exit_code);
    CloseHandle(child.process);
    batch_program &program = programs[child.program];
    program.messages = host_lines(file_text(join_path(child.folder, "messages")));
    if (!read_outcome(file_text(join_path(child.folder, "outcome")), &program.outcome)) {
        program.outcome = convert_outcome();
        program.outcome.status = EXIT_CONVERSION_FAILED;
        program.messages +=
            "the run ended with exit code " + std::to_string(exit_code) + " and no outcome\n";
    }
    remove_child_folder(child.folder, runs->run_log);
}

/* The child process of programs[options.batch.member]: its run with the
 * run log in FOLDER, its outcome line into FOLDER/outcome; the run's
 * status. */
int run_member(const std::vector<batch_program> &programs, const host_options &options)
{
    size_t index = static_cast<size_t>(options.batch.member);
    if (index >= programs.size()) {
        print_problem("--batch-member " + std::to_string(index) + " names no SOURCE");
        return EXIT_USAGE;
    }
    host_options run = programs[index].options;
    run.convert.has_temp_dir = true;
    run.convert.temp_dir = options.batch.member_folder;
    convert_outcome outcome;
    run_program(run, &outcome);
    std::string path = join_path(options.batch.member_folder, "outcome");
    std::string line = outcome_line(outcome);
    std::FILE *file = std::fopen(path.c_str(), "wb");
    bool written = file && std::fwrite(line.data(), 1, line.size(), file) == line.size();
    if (file && std::fclose(file) != 0)
        written = false;
    if (!written) {
        print_problem("cannot write " + path + ": " + std::strerror(errno));
        return EXIT_CONVERSION_FAILED;
    }
    return outcome.status;
}
#endif

/* Every program run, each in a child process, up to `jobs` at a time. */
void run_programs(std::vector<batch_program> &programs, int jobs, const host_options &options)
{
    batch_runs runs;
    std::string origin, error;
    runs.log_folder = run_log_folder(options, &origin);
    runs.run_log = join_path(runs.log_folder, "n33.log");
    if (!open_runs(&runs, &error)) {
        for (batch_program &program : programs) {
            program.messages = error + "\n";
            program.outcome.status = EXIT_CONVERSION_FAILED;
        }
        return;
    }
    jobs = most_children(jobs);
    for (size_t next = 0; next < programs.size() || !runs.running.empty();) {
        if (next < programs.size() && static_cast<int>(runs.running.size()) < jobs) {
            if (!start_child(programs, next, options, &runs))
                programs[next].outcome.status = EXIT_CONVERSION_FAILED;
            ++next;
            continue;
        }
        finish_child(programs, &runs);
    }
    close_runs(&runs);
}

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
#ifdef _WIN32
    if (options.batch.member >= 0)
        return run_member(programs, options);
#endif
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
