/* The files a run of h33host reads and writes, checked before anything is
 * written. */
#include "run_files.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <sys/stat.h>

#include "file_identity.h"
#include "report_format.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {


/* One file of the run: the option or word that names it, and its path. */
struct run_file {
    std::string role;
    std::string path;
};

/* The folder part of a path ("." without one) and the name after it. */
void split_path(const std::string &path, std::string *folder, std::string *name)
{
    size_t cut = file_name_offset(path.c_str());
    *folder = cut == 0 ? "." : path.substr(0, cut);
    *name = path.substr(cut);
}

/* Whether two files of the run are one.  Only regular files and new names
 * count (a device or a pipe may take two outputs, /dev/null among them):
 * an existing file by its identity, a new name by its folder and name,
 * each through its chain of links (host/file_identity.h). */
bool same_run_file(const run_file &a, const run_file &b)
{
    if (path_kind(a.path.c_str()) == path_other || path_kind(b.path.c_str()) == path_other)
        return false;
    return names_same_destination(a.path.c_str(), b.path.c_str()) != 0;
}

/* Every file of the run, in the order the messages name them. */
std::vector<run_file> files_of_run(const host_options &options)
{
    std::vector<run_file> files;
    if (options.command == COMMAND_CONVERT) {
        std::string origin;
        files.push_back({"SOURCE", options.source});
        files.push_back({"DEST", options.dest});
        files.push_back({"the run log", run_log_folder(options, &origin) + "/n33.log"});
        for (const std::string &report : options.convert.reports)
            files.push_back({"--report", report});
    }
    if (options.command == COMMAND_POST)
        files.push_back({"SCRIPT", options.plugin});
    const run_file named[] = {{"--listing", options.listing},
                              {"--transcript", options.transcript},
                              {"--mom-out", options.mom_out}};
    for (const run_file &file : named)
        if (!file.path.empty())
            files.push_back(file);
    for (const std::string &dialog : options.dialogs)
        files.push_back({"--dialog", dialog});
    return files;
}

/* Two files of the run that are one file; false when there are none. */
bool find_same_files(const std::vector<run_file> &files, std::string *error)
{
    for (size_t later = 1; later < files.size(); ++later)
        for (size_t earlier = 0; earlier < later; ++earlier) {
            const run_file &a = files[later], &b = files[earlier];
            /* One action file may answer several dialogs: it is only read. */
            if (a.role == "--dialog" && b.role == "--dialog")
                continue;
            if (!same_run_file(a, b))
                continue;
            *error = a.role + " " + a.path + " is the same file as " + b.role + " " + b.path +
                     "; nothing was run or written";
            return true;
        }
    return false;
}

/* "a pipe" or "a socket" for an existing path that is one (opening a
 * pipe for writing waits until something reads it), also "a folder" when
 * folders count; nullptr otherwise. */
const char *stream_kind(const std::string &path, bool folders)
{
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        return nullptr;
#ifndef _WIN32
    if (S_ISFIFO(info.st_mode))
        return "a pipe";
    if (S_ISSOCK(info.st_mode))
        return "a socket";
#endif
    return folders && S_ISDIR(info.st_mode) ? "a folder" : nullptr;
}

/* "-", a pipe or a folder would take the program where it cannot be
 * read back whole (or hang the run); devices are the converter's to judge. */
bool check_dest(const std::string &dest, std::string *error)
{
    if (dest == "-") {
        *error = "DEST '-' is refused: the converted program is written to a file (standard output "
                 "carries the listing); name a file";
        return false;
    }
    const char *kind = stream_kind(dest, true);
    if (!kind)
        return true;
    *error = "DEST " + dest + " is refused: it is " + kind +
             "; the converted program is written to a file";
    return false;
}

/* --listing, --transcript and --mom-out are files too: a pipe would hang
 * the run until something reads it (standard output and standard error
 * already carry the listing and the transcript).  A folder is left to the
 * open, which names the system's reason. */
bool check_outputs(const host_options &options, std::string *error)
{
    const run_file outputs[] = {{"--listing", options.listing},
                                {"--transcript", options.transcript},
                                {"--mom-out", options.mom_out}};
    for (const run_file &output : outputs) {
        const char *kind = output.path.empty() ? nullptr : stream_kind(output.path, false);
        if (!kind)
            continue;
        *error = output.role + " " + output.path + " is refused: it is " + kind +
                 "; name a file; nothing was run or written";
        return false;
    }
    return true;
}

/* SOURCE is read whole, and twice (the conversion and the time
 * estimate): "-", a pipe or a socket cannot be. */
bool check_source(const std::string &source, std::string *error)
{
    if (source == "-") {
        *error = "SOURCE '-' is refused: the program is read from a file (standard input is not "
                 "read); name a file";
        return false;
    }
    /* A folder or a missing file: the conversion says why it cannot be read. */
    const char *kind = stream_kind(source, false);
    if (!kind)
        return true;
    *error =
        "SOURCE " + source + " is refused: it is " + kind + "; the program is read from a file";
    return false;
}

/* A --report must name its format by its extension and lie in a folder
 * that exists, or the converted program would be written without it. */
bool check_reports(const std::vector<std::string> &reports, std::string *error)
{
    for (const std::string &report : reports) {
        if (report_format_of(report) == format_unknown) {
            *error = "--report " + report + " is refused: its extension names no report format (" +
                     report_extensions_text + "); nothing was run or written";
            return false;
        }
        std::string folder, name;
        split_path(report, &folder, &name);
        struct stat info;
        std::string problem;
        if (stat(folder.c_str(), &info) != 0)
            problem = errno == ENOENT    ? " does not exist"
                      : errno == ENOTDIR ? " is not a folder"
                                         : std::string(": ") + std::strerror(errno);
        else if (!S_ISDIR(info.st_mode))
            problem = " is not a folder";
        if (!problem.empty()) {
            *error = "--report " + report + " is refused: its folder " + folder + problem +
                     "; nothing was run or written";
            return false;
        }
    }
    return true;
}

/* A --temp-dir is the user's own word and must be a folder; a folder from
 * the environment is the host's, and the converter runs without a log
 * when it cannot append one there, as it would under a post. */
bool check_log_folder(const host_options &options, std::string *error)
{
    if (!options.convert.has_temp_dir)
        return true;
    std::string origin;
    std::string folder = run_log_folder(options, &origin);
    struct stat info;
    if (stat(folder.c_str(), &info) != 0) {
        *error = "the run log's folder " + folder + " (" + origin + "): " + std::strerror(errno);
        return false;
    }
    if (!S_ISDIR(info.st_mode)) {
        *error = "the run log's folder " + folder + " (" + origin + ") is not a folder";
        return false;
    }
    return true;
}

std::string system_temp_dir(void)
{
#ifdef _WIN32
    char buffer[MAX_PATH + 1];
    DWORD length = GetTempPathA(sizeof buffer, buffer);
    if (length > 0 && length < sizeof buffer)
        return std::string(buffer, length);
    return ".";
#else
    const char *tmpdir = std::getenv("TMPDIR");
    return tmpdir && tmpdir[0] != '\0' ? tmpdir : "/tmp";
#endif
}

} // namespace

std::string run_log_folder(const host_options &options, std::string *origin)
{
    if (options.convert.has_temp_dir) {
        *origin = "--temp-dir";
        return options.convert.temp_dir;
    }
    for (const auto &variable : options.environment)
        if (variable.first == "UGII_TEMP_DIR") {
            *origin = "--env UGII_TEMP_DIR";
            return variable.second;
        }
    const char *temp = std::getenv("TEMP");
    if (temp && temp[0] != '\0') {
        *origin = "$TEMP";
        return temp;
    }
    *origin = "the system's temporary directory";
    return system_temp_dir();
}

bool check_run_files(const host_options &options, std::string *error)
{
    if (find_same_files(files_of_run(options), error) || !check_outputs(options, error))
        return false;
    if (options.command != COMMAND_CONVERT)
        return true;
    return check_source(options.source, error) && check_dest(options.dest, error) &&
           check_reports(options.convert.reports, error) && check_log_folder(options, error);
}

std::string convert_file_problem(const host_options &options)
{
    struct stat info;
    if (stat(options.source.c_str(), &info) != 0)
        return "SOURCE " + options.source + ": " + std::strerror(errno);
    if (!S_ISREG(info.st_mode))
        return "SOURCE " + options.source + " is not a regular file";
    FILE *source = std::fopen(options.source.c_str(), "rb");
    if (!source)
        return "SOURCE " + options.source + ": " + std::strerror(errno);
    std::fclose(source);
    std::string folder, name;
    split_path(options.dest, &folder, &name);
    if (stat(folder.c_str(), &info) != 0)
        return "DEST " + options.dest + ": its folder " + folder + ": " + std::strerror(errno);
    if (!S_ISDIR(info.st_mode))
        return "DEST " + options.dest + ": " + folder + " is not a folder";
#ifndef _WIN32
    if (access(folder.c_str(), W_OK) != 0)
        return "DEST " + options.dest + ": its folder " + folder + ": " + std::strerror(errno);
#endif
    return "";
}
