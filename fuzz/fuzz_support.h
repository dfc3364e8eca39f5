/* Helpers shared by the fuzz targets: a private scratch directory, whole
 * files in and out, and the check that aborts (so that libFuzzer keeps the
 * input) when an invariant does not hold. */
#ifndef H33_FUZZ_SUPPORT_H
#define H33_FUZZ_SUPPORT_H

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

#define FUZZ_CHECK(condition, ...)                                                                 \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "invariant broken at %s:%d: %s\n  ", __FILE__, __LINE__,          \
                         #condition);                                                              \
            std::fprintf(stderr, __VA_ARGS__);                                                     \
            std::fprintf(stderr, "\n");                                                            \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)

/* True when bytes hold a Ctrl-Z (0x1A) anywhere but as the very last
 * byte: a file the converter's readers refuse (a text-mode stream would
 * end there). */
inline bool has_inner_ctrl_z(const std::string &bytes)
{
    size_t at = bytes.find('\x1a');
    return at != std::string::npos && at + 1 < bytes.size();
}

/* A directory of this process's own under $TMPDIR (or /tmp), made once. */
inline const std::string &fuzz_scratch_dir(void)
{
    static std::string dir;
    if (dir.empty()) {
        const char *base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && base[0] ? base : "/tmp") + "/h33fuzz.XXXXXX";
        char buffer[4096];
        std::snprintf(buffer, sizeof buffer, "%s", pattern.c_str());
        if (mkdtemp(buffer) == nullptr) {
            std::perror("mkdtemp");
            std::abort();
        }
        dir = buffer;
    }
    return dir;
}

inline std::string fuzz_path(const char *name)
{
    return fuzz_scratch_dir() + "/" + name;
}

inline void fuzz_write_file(const std::string &path, const void *data, size_t size)
{
    FILE *f = std::fopen(path.c_str(), "wb");
    if (f == nullptr || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0) {
        std::perror(path.c_str());
        std::abort();
    }
}

/* The whole file; false when it cannot be opened. */
inline bool fuzz_read_file(const std::string &path, std::string *bytes)
{
    FILE *f = std::fopen(path.c_str(), "rb");
    if (f == nullptr)
        return false;
    bytes->clear();
    char chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        bytes->append(chunk, n);
    std::fclose(f);
    return true;
}

/* Reads the input front to back; past its end every read gives zeros. */
struct fuzz_input {
    const unsigned char *data;
    size_t size;
    size_t at;

    unsigned byte(void) { return at < size ? data[at++] : 0u; }
    uint32_t word(void)
    {
        uint32_t w = 0;
        for (int i = 0; i < 4; i++)
            w = (w << 8) | byte();
        return w;
    }
    std::string rest(void)
    {
        std::string s;
        if (at < size)
            s.assign((const char *)data + at, size - at);
        at = size;
        return s;
    }
};

#endif
