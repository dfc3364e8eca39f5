/* What a path names (file_identity.h).  The converter refuses outputs that
 * are not regular files before it writes anything, opens the run log only
 * on a regular file of its own and notices a source that ends short;
 * h33host refuses two files of a run that are one; the simulated host
 * reads its dialog template only from a regular file. */
#include "file_identity.h"

#include <cstring>

#include <sys/stat.h>
#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#else
#include <cerrno>
#include <unistd.h>
#endif

namespace {

file_identity nothing_known(int kind)
{
    return file_identity{kind, 0, 0, 0, -1};
}

/* Links followed before a chain counts as a loop (the bound the system
 * itself uses for a path). */
constexpr int link_hops_max = 40;
/* The longest path names_same_destination compares, with its terminator. */
constexpr size_t compared_path_size = 4096;

/* `length` characters of `text` and then `tail` into destination[capacity];
 * 0, or -1 when they do not fit.  text may lie in destination. */
int store_joined(char *destination, size_t capacity, const char *text, size_t length,
                 const char *tail)
{
    size_t tail_length = std::strlen(tail);
    if (length + tail_length >= capacity)
        return -1;
    std::memmove(destination, text, length);
    std::memcpy(destination + length, tail, tail_length + 1);
    return 0;
}

} // namespace

#if defined(_WIN32)
file_identity identity_of_path(const char *path)
{
    /* No access asked for: the handle only answers questions.  Backup
     * semantics let it open a folder, so that a folder is known as one. */
    HANDLE file = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        bool missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
        return nothing_known(missing ? path_missing : path_other);
    }
    file_identity identity = nothing_known(path_other);
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &info)) {
        identity.known = 1;
        identity.device = info.dwVolumeSerialNumber;
        identity.number = ((uint64_t)info.nFileIndexHigh << 32) | info.nFileIndexLow;
        if (!(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
            identity.kind = path_regular;
            identity.size_bytes =
                (int64_t)(((uint64_t)info.nFileSizeHigh << 32) | info.nFileSizeLow);
        }
    }
    CloseHandle(file);
    return identity;
}
#else
file_identity identity_of_path(const char *path)
{
    struct stat info;
    if (stat(path, &info) != 0)
        return nothing_known(errno == ENOENT || errno == ENOTDIR ? path_missing : path_other);
    file_identity identity{path_other, 1, (uint64_t)info.st_dev, (uint64_t)info.st_ino, -1};
    if (S_ISREG(info.st_mode)) {
        identity.kind = path_regular;
        identity.size_bytes = (int64_t)info.st_size;
    }
    return identity;
}
#endif

int same_file(const file_identity &a, const file_identity &b)
{
    return a.known && b.known && a.device == b.device && a.number == b.number;
}

int path_kind(const char *path)
{
    return identity_of_path(path).kind;
}

int names_same_file(const char *path, const char *other_path)
{
    return same_file(identity_of_path(path), identity_of_path(other_path));
}

size_t file_name_offset(const char *path)
{
    size_t offset = 0;
    for (size_t i = 0; path[i] != '\0'; i++) {
#if defined(_WIN32)
        /* In a double-byte code page a trail byte may look like '\'. */
        if (IsDBCSLeadByte((BYTE)path[i]) && path[i + 1] != '\0') {
            i++;
            continue;
        }
        bool separator = path[i] == '/' || path[i] == '\\' || (i == 1 && path[i] == ':');
#else
        bool separator = path[i] == '/';
#endif
        if (separator)
            offset = i + 1;
    }
    return offset;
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

int end_of_links(const char *path, char *target, size_t capacity)
{
    if (store_joined(target, capacity, path, std::strlen(path), "") != 0)
        return -1;
#if !defined(_WIN32)
    for (int hops = 0;; hops++) {
        struct stat info;
        if (lstat(target, &info) != 0 || !S_ISLNK(info.st_mode))
            return 0;
        if (hops == link_hops_max)
            return -1;
        char link[compared_path_size];
        ssize_t length = readlink(target, link, sizeof link - 1);
        if (length < 0)
            return -1;
        link[length] = '\0';
        size_t folder_length = link[0] == '/' ? 0 : file_name_offset(target);
        if (store_joined(target, capacity, target, folder_length, link) != 0)
            return -1;
    }
#endif
    return 0;
}

int names_same_destination(const char *path, const char *other_path)
{
    char a[compared_path_size], b[compared_path_size];
    if (end_of_links(path, a, sizeof a) != 0 || end_of_links(other_path, b, sizeof b) != 0)
        return 0;
    int a_kind = path_kind(a), b_kind = path_kind(b);
    if (a_kind != path_missing && b_kind != path_missing)
        return names_same_file(a, b);
    if (a_kind != b_kind)
        return 0;
    /* Two new names: one name in one folder. */
    size_t a_cut = file_name_offset(a), b_cut = file_name_offset(b);
    const char *a_name = a + a_cut, *b_name = b + b_cut;
    if (a_name[0] == '\0' || b_name[0] == '\0')
        return 0;
#if defined(_WIN32)
    /* Names on Windows compare without regard to case. */
    int a_length = (int)std::strlen(a_name), b_length = (int)std::strlen(b_name);
    if (a_length != b_length || CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, a_name, a_length,
                                               b_name, b_length) != CSTR_EQUAL)
        return 0;
#else
    if (std::strcmp(a_name, b_name) != 0)
        return 0;
#endif
    /* The folders: the text before each name ("." for none). */
    a[a_cut] = '\0';
    b[b_cut] = '\0';
    return names_same_file(a_cut > 0 ? a : ".", b_cut > 0 ? b : ".");
}
