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

#include <fcntl.h>
#include <sys/stat.h>
#if defined(_WIN32)
#include <io.h>
#include <process.h>
#include <windows.h>
#else
#include <climits>
#include <unistd.h>
#endif

#include "file_identity.h"
#include "output_replacement.h"
#include "valtor.h"

/* Names tried for the temporary file before creating it counts as failed. */
constexpr int temporary_name_tries = 100;
/* Characters of the output's own name kept in the temporary file's name,
 * so that the name stays within what a folder entry can hold. */
constexpr int kept_name_length = 100;
/* Characters of a whole path the system takes (through the ...A
 * functions of Windows, MAX_PATH with its terminator). */
#if defined(_WIN32)
constexpr size_t system_path_max = MAX_PATH - 1;
#else
constexpr size_t system_path_max = PATH_MAX - 1;
#endif

/* Copies `length` characters of `text` and then `tail` into a buffer of
 * path_capacity characters.  0, or -1 when they do not fit (a path is
 * never cut). */
static int store_path(char destination[path_capacity], const char *text, size_t length,
                      const char *tail)
{
    size_t tail_length = std::strlen(tail);
    if (length + tail_length >= (size_t)path_capacity)
        return -1;
    std::memmove(destination, text, length);
    std::memcpy(destination + length, tail, tail_length + 1);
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
 * name exists; with the permissions of the file `model` when one is given
 * (not on Windows).  The stream, or NULL. */
static FILE *create_exclusively(const char *path, const char *model)
{
#if defined(_WIN32)
    (void)model;
    int fd = _open(path, _O_WRONLY | _O_CREAT | _O_EXCL | _O_TEXT, _S_IREAD | _S_IWRITE);
    if (fd < 0)
        return nullptr;
#else
    int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return nullptr;
    struct stat info;
    if (model != nullptr && stat(model, &info) == 0)
        fchmod(fd, info.st_mode & 07777);
#endif
    FILE *file = fdopen(fd, "w");
    if (file == nullptr)
        close(fd);
    return file;
}

/* The length of the whole path the system makes of `path` (on Windows
 * the full path it resolves a relative one to). */
static size_t system_path_length(const char *path)
{
#if defined(_WIN32)
    char full[MAX_PATH];
    DWORD length = GetFullPathNameA(path, sizeof full, full, nullptr);
    return length == 0 ? (size_t)-1 : (size_t)length;
#else
    return std::strlen(path);
#endif
}

/* r->temporary for try `attempt`, in the folder of r->target (its first
 * folder_length characters): ".NAME.PID-N.tmp" (NAME the target's name cut
 * to kept_name_length, PID the process number, N the attempt), or
 * ".XXXXXX.tmp" (six hexadecimal digits of the process number and the
 * attempt) when that path would be longer than the system takes: an output
 * whose path is near that length still gets a temporary file, as the
 * short name, no longer than an 8.3 name, fits wherever Windows lets a
 * file be made.  0, or -1 when no name fits path_capacity. */
static int temporary_path(output_replacement *r, size_t folder_length, int attempt)
{
    char name[kept_name_length + 64];
    std::snprintf(name, sizeof name, ".%.*s.%ld-%d.tmp", kept_name_length,
                  r->target + folder_length, process_number(), attempt);
    if (store_path(r->temporary, r->target, folder_length, name) == 0 &&
        system_path_length(r->temporary) <= system_path_max)
        return 0;
    unsigned long mark =
        ((unsigned long)process_number() << 7 | (unsigned long)attempt) & 0xffffffUL;
    std::snprintf(name, sizeof name, ".%06lx.tmp", mark);
    return store_path(r->temporary, r->target, folder_length, name);
}

int begin_replacement(output_replacement *r, const char *output_path, FILE **file)
{
    *file = nullptr;
    r->target[0] = '\0';
    r->temporary[0] = '\0';
    if (end_of_links(output_path, r->target, path_capacity) != 0) {
        r->target[0] = '\0';
        return -1;
    }
    int kind = path_kind(r->target);
    size_t folder_length = file_name_offset(r->target);
    if (kind == path_other || r->target[folder_length] == '\0') {
        r->target[0] = '\0';
        return -1;
    }

    for (int attempt = 1; attempt <= temporary_name_tries; attempt++) {
        if (temporary_path(r, folder_length, attempt) != 0)
            break;
        *file = create_exclusively(r->temporary, kind == path_regular ? r->target : nullptr);
        if (*file != nullptr)
            return 0;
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
