/* The converted program, and each report file, is written whole or not at
 * all.
 *
 * The program goes into a temporary file of its own, created exclusively in
 * the folder of the file that receives it, and is renamed onto that file
 * only once it has been written and closed without a fault.  Runs that
 * write one output at the same time therefore leave one whole program, and
 * a reader never sees a program half written.  An output that is a
 * symbolic link stays a link: the file at the end of its chain of links
 * receives the program.  A new output gets the permissions a plain create
 * gives (the process's umask applies); an existing one keeps its own. */
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#if defined(_WIN32)
#include <io.h>
#include <process.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "file_identity.h"
#include "output_replacement.h"
#include "valtor.h"

namespace fs = std::filesystem;

/* Links followed from the output path before it counts as a loop (the
 * bound the system itself uses for a path). */
constexpr int link_hops_max = 40;
/* Names tried for the temporary file before creating it counts as failed. */
constexpr int temporary_name_tries = 100;
/* Characters of the output's own name kept in the temporary file's name,
 * so that the name stays within what a folder entry can hold. */
constexpr int kept_name_length = 100;

/* The file that receives the program: the output path, or the end of its
 * chain of symbolic links.  0, or -1 for a loop or a link that cannot be
 * read. */
static int resolve_target(const char *output_path, fs::path *target)
{
    fs::path path(output_path);
    for (int hops = 0;; hops++) {
        std::error_code error;
        if (fs::symlink_status(path, error).type() != fs::file_type::symlink)
            break;
        if (hops == link_hops_max)
            return -1;
        fs::path link = fs::read_symlink(path, error);
        if (error)
            return -1;
        path = link.is_absolute() ? link : path.parent_path() / link;
    }
    *target = path;
    return 0;
}

/* Copies a path into a buffer of path_capacity characters.  0, or -1 when
 * it does not fit (a path is never cut). */
static int store_path(char destination[path_capacity], const fs::path &path)
{
    const std::string text = path.string();
    if (text.size() >= (size_t)path_capacity)
        return -1;
    std::memcpy(destination, text.c_str(), text.size() + 1);
    return 0;
}

static long process_number(void)
{
#if defined(_WIN32)
    return (long)_getpid();
#else
    return (long)getpid();
#endif
}

/* Creates a new file at `path` for writing in text mode, failing when the
 * name exists.  The stream, or NULL. */
static FILE *create_exclusively(const char *path)
{
#if defined(_WIN32)
    int fd = _open(path, _O_WRONLY | _O_CREAT | _O_EXCL | _O_TEXT, _S_IREAD | _S_IWRITE);
#else
    int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
#endif
    if (fd < 0)
        return nullptr;
    FILE *file = fdopen(fd, "w");
    if (file == nullptr)
        close(fd);
    return file;
}

int begin_replacement(output_replacement *r, const char *output_path, FILE **file)
{
    *file = nullptr;
    r->target[0] = '\0';
    r->temporary[0] = '\0';
    fs::path target;
    if (resolve_target(output_path, &target) != 0)
        return -1;
    int kind = path_kind(target.string().c_str());
    std::string name = target.filename().string();
    if (kind == path_other || name.empty() || store_path(r->target, target) != 0)
        return -1;

    if (name.size() > (size_t)kept_name_length)
        name.resize((size_t)kept_name_length);
    for (int attempt = 1; attempt <= temporary_name_tries; attempt++) {
        char unique[64];
        std::snprintf(unique, sizeof unique, ".%ld-%d.tmp", process_number(), attempt);
        fs::path temporary = target.parent_path() / ("." + name + unique);
        if (store_path(r->temporary, temporary) != 0)
            break;
        *file = create_exclusively(r->temporary);
        if (*file != nullptr) {
#if !defined(_WIN32)
            if (kind == path_regular) {
                std::error_code error;
                fs::permissions(r->temporary, fs::status(r->target, error).permissions(),
                                fs::perm_options::replace, error);
            }
#endif
            return 0;
        }
        if (errno != EEXIST)
            break; /* not a name taken by another run: the folder refuses */
    }
    r->temporary[0] = '\0';
    return -1;
}

/* Puts the temporary file in the target's place.  0, or -1. */
static int rename_onto_target(const output_replacement *r)
{
#if defined(_WIN32)
    return MoveFileExA(r->temporary, r->target, MOVEFILE_REPLACE_EXISTING) ? 0 : -1;
#else
    return std::rename(r->temporary, r->target) == 0 ? 0 : -1;
#endif
}

int commit_replacement(output_replacement *r, FILE **file)
{
    int failed = std::fflush(*file) != 0 || std::ferror(*file);
    if (std::fclose(*file) != 0)
        failed = 1;
    *file = nullptr;
    if (failed || rename_onto_target(r) != 0) {
        abandon_replacement(r, file);
        return -1;
    }
    r->temporary[0] = '\0';
    return 0;
}

void abandon_replacement(output_replacement *r, FILE **file)
{
    if (*file != nullptr) {
        std::fclose(*file);
        *file = nullptr;
    }
    if (r->temporary[0] != '\0')
        std::remove(r->temporary);
    r->temporary[0] = '\0';
    /* The old file must not pass for the result of this run. */
    if (r->target[0] != '\0' && path_kind(r->target) == path_regular)
        std::remove(r->target);
}

int names_same_destination(const char *path, const char *other_path)
{
    fs::path a, b;
    if (resolve_target(path, &a) != 0 || resolve_target(other_path, &b) != 0)
        return 0;
    int a_kind = path_kind(a.string().c_str()), b_kind = path_kind(b.string().c_str());
    if (a_kind != path_missing && b_kind != path_missing)
        return names_same_file(a.string().c_str(), b.string().c_str());
    if (a_kind != b_kind)
        return 0;
    /* Two new names: one name in one folder. */
    fs::path a_folder = a.has_parent_path() ? a.parent_path() : fs::path(".");
    fs::path b_folder = b.has_parent_path() ? b.parent_path() : fs::path(".");
    std::string a_name = a.filename().string(), b_name = b.filename().string();
#if defined(_WIN32)
    /* Names on Windows compare without regard to case. */
    if (a_name.size() != b_name.size() ||
        CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, a_name.c_str(), (int)a_name.size(),
                       b_name.c_str(), (int)b_name.size()) != CSTR_EQUAL)
        return 0;
#else
    if (a_name != b_name)
        return 0;
#endif
    return names_same_file(a_folder.string().c_str(), b_folder.string().c_str());
}

int begin_output(const char *output_path)
{
    return begin_replacement(&valtor.state.replacement, output_path, &valtor.state.output_file);
}

int commit_output(void)
{
    return commit_replacement(&valtor.state.replacement, &valtor.state.output_file);
}

void abandon_output(void)
{
    abandon_replacement(&valtor.state.replacement, &valtor.state.output_file);
}
