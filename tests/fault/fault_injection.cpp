/* Fault injection for the tests: stdio calls on a chosen file fail on demand.
 *
 * Built into the converter's unit tests and, as bin/h33fault.so, preloaded
 * into h33host by the end-to-end tests (LD_PRELOAD).  Inert unless the
 * environment variable H33_FAULT is set, when it reads
 *
 *     OPERATION:NAME[:SKIP]
 *
 * OPERATION is write, kill, read, shrink, close or rename; NAME is a part of the path of
 * the file it applies to (a stream's path as the system reports it, for
 * rename either path); the first SKIP such calls succeed (default 0), and
 * every later one fails:
 *
 * - write (fwrite, fputs, fflush): the stream's file descriptor is moved
 *   onto /dev/full first, so that what the stream writes from then on fails
 *   as on a full disk (ENOSPC), at once or when its buffer is flushed;
 * - kill (fwrite, fputs, fflush): the process is killed (SIGKILL) at that
 *   write, as a kill -9 or a crash would end it in the middle of a file;
 * - read (fread): the descriptor is moved onto a folder, so the read fails
 *   with an error the stream records (EISDIR), as an I/O error would;
 * - shrink (fread): the file is cut to half its present size before the
 *   read, as another program truncating it while it is read would;
 * - close (fclose): the stream is closed, its data written, and the close
 *   reports failure (EIO), as a network file system may;
 * - rename (rename): nothing is renamed, the call fails with EIO. */
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

/* Calls of the chosen operation on a matching file so far, since H33_FAULT
 * took its present value or h33_fault_reset was called. */
long matching_calls = 0;
std::string counted_spec;

/* Whether this call of `operation` on `path` is to fail. */
bool should_fail(const char *operation, const char *path, const char *other_path = nullptr)
{
    const char *spec = std::getenv("H33_FAULT");
    if (spec == nullptr || spec[0] == '\0')
        return false;
    std::string text(spec);
    if (text != counted_spec) {
        counted_spec = text;
        matching_calls = 0;
    }
    size_t first = text.find(':');
    if (first == std::string::npos || text.compare(0, first, operation) != 0)
        return false;
    size_t second = text.find(':', first + 1);
    std::string name = text.substr(first + 1, second == std::string::npos ? std::string::npos
                                                                          : second - first - 1);
    long skip = second == std::string::npos ? 0 : std::atol(text.c_str() + second + 1);
    bool matches = (path != nullptr && std::strstr(path, name.c_str()) != nullptr) ||
                   (other_path != nullptr && std::strstr(other_path, name.c_str()) != nullptr);
    if (name.empty() || !matches)
        return false;
    return ++matching_calls > skip;
}

/* The path of a stream's file, "" when it cannot be found. */
std::string stream_path(FILE *stream)
{
    if (stream == nullptr)
        return "";
    char link[64], path[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fileno(stream));
    ssize_t n = readlink(link, path, sizeof path - 1);
    if (n < 0)
        return "";
    path[n] = '\0';
    return path;
}

/* Puts the file `replacement` under the stream's descriptor. */
void replace_descriptor(FILE *stream, const char *replacement, int flags)
{
    int fd = open(replacement, flags);
    if (fd >= 0) {
        dup2(fd, fileno(stream));
        close(fd);
    }
}

/* A write to come on the stream fails when it is chosen to, or the
 * process is killed at it. */
void write_fails(FILE *stream)
{
    std::string path = stream_path(stream);
    if (should_fail("kill", path.c_str()))
        raise(SIGKILL);
    if (should_fail("write", path.c_str()))
        replace_descriptor(stream, "/dev/full", O_WRONLY);
}

template <typename Function>
Function next_function(const char *name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" {

/* Starts counting the calls anew (a test that sets the same H33_FAULT as
 * the one before it). */
void h33_fault_reset(void)
{
    matching_calls = 0;
}

size_t fwrite(const void *data, size_t size, size_t count, FILE *stream)
{
    static auto real = next_function<size_t (*)(const void *, size_t, size_t, FILE *)>("fwrite");
    write_fails(stream);
    return real(data, size, count, stream);
}

int fputs(const char *text, FILE *stream)
{
    static auto real = next_function<int (*)(const char *, FILE *)>("fputs");
    write_fails(stream);
    return real(text, stream);
}

int fflush(FILE *stream)
{
    static auto real = next_function<int (*)(FILE *)>("fflush");
    if (stream != nullptr)
        write_fails(stream);
    return real(stream);
}

size_t fread(void *data, size_t size, size_t count, FILE *stream)
{
    static auto real = next_function<size_t (*)(void *, size_t, size_t, FILE *)>("fread");
    std::string path = stream_path(stream);
    if (should_fail("read", path.c_str()))
        replace_descriptor(stream, "/", O_RDONLY | O_DIRECTORY);
    struct stat info;
    if (should_fail("shrink", path.c_str()) && fstat(fileno(stream), &info) == 0)
        truncate(path.c_str(), info.st_size / 2);
    return real(data, size, count, stream);
}

int fclose(FILE *stream)
{
    static auto real = next_function<int (*)(FILE *)>("fclose");
    bool fails = should_fail("close", stream_path(stream).c_str());
    int result = real(stream);
    if (fails) {
        errno = EIO;
        return EOF;
    }
    return result;
}

int rename(const char *from, const char *to)
{
    static auto real = next_function<int (*)(const char *, const char *)>("rename");
    if (should_fail("rename", from, to)) {
        errno = EIO;
        return -1;
    }
    return real(from, to);
}

} // extern "C"
