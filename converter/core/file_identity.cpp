/* What the conversion's paths name: the kind of file behind a path, whether
 * two paths name one file, and the size and offset of the file an open
 * stream reads.  The driver refuses outputs that are not regular files
 * before it writes anything, the run log is opened only on a regular file
 * of its own, and the line reader notices a source that ends short. */
#include <cstdio>
#include <filesystem>
#include <system_error>

#include <sys/stat.h>
#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

#include "file_identity.h"
#include "valtor.h"

namespace fs = std::filesystem;

int path_kind(const char *path)
{
    std::error_code error;
    fs::file_status status = fs::status(path, error);
    if (status.type() == fs::file_type::not_found)
        return path_missing;
    if (error)
        return path_other;
    return status.type() == fs::file_type::regular ? path_regular : path_other;
}

int names_same_file(const char *path, const char *other_path)
{
    std::error_code error;
    return fs::equivalent(path, other_path, error) && !error;
}

int64_t stream_file_size(FILE *file)
{
#if defined(_WIN32)
    struct _stati64 info;
    if (_fstati64(_fileno(file), &info) != 0)
        return -1;
#else
    struct stat info;
    if (fstat(fileno(file), &info) != 0)
        return -1;
#endif
    return (int64_t)info.st_size;
}

int64_t stream_file_offset(FILE *file)
{
#if defined(_WIN32)
    return (int64_t)_lseeki64(_fileno(file), 0, SEEK_CUR);
#else
    return (int64_t)lseek(fileno(file), 0, SEEK_CUR);
#endif
}
