/* What the user sees of the host: the listing window on standard output
 * and the transcript of boxes, notes, status line and system log on
 * standard error, each optionally copied to a file. */
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "output.h"
#include "sim_control.h"
#include "sim_status.h"
#include "text_encoding.h"
#include "uf_core.h"

namespace {

struct output_state {
    bool raw = false;
    bool verbose = false;            /* status and system-log lines on standard error too */
    std::string listing;             /* raw bytes, as written (the tail when capped) */
    size_t listing_cap = 0;          /* bytes of the listing kept; 0 keeps it whole */
    std::string watched_marker;      /* UTF-8; empty: no watch */
    std::string watched_text;        /* UTF-8: the last write that held the marker */
    FILE *listing_file = nullptr;    /* raw bytes */
    FILE *transcript_file = nullptr; /* the printed form */
    /* The system's error number of the first write (or close) that failed
     * on each output, 0 while none has: what h33host reports after the run. */
    int listing_file_error = 0;
    int transcript_file_error = 0;
    int standard_output_error = 0;
};

output_state output;

/* The text as printed: converted unless raw. */
std::string printed(const char *text, size_t length)
{
    return output.raw ? std::string(text, length) : cp1251_to_utf8(text, length);
}

/* Keeps the first failure of an output: errno, or EIO when the system
 * gave none. */
void note_failure(int *error)
{
    if (error && *error == 0)
        *error = errno != 0 ? errno : EIO;
}

/* Writes and flushes the bytes; false (and the failure noted in *error,
 * when given) when they did not all reach the file. */
bool write_all(FILE *stream, const std::string &bytes, int *error)
{
    errno = 0;
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size();
    written = std::fflush(stream) == 0 && written;
    if (!written)
        note_failure(error);
    return written;
}

void close_file(FILE **file, int *error)
{
    errno = 0;
    if (*file && std::fclose(*file) != 0)
        note_failure(error);
    *file = nullptr;
}

int open_file(const char *path, FILE **file, int *error)
{
    close_file(file, error);
    if (!path)
        return 0; /* NULL stops copying */
    *file = std::fopen(path, "wb");
    if (!*file)
        return SIM_ERR_FILE;
    *error = 0; /* a new file starts with nothing lost */
    return 0;
}

} // namespace

void output_reset(void)
{
    close_file(&output.listing_file, nullptr);
    close_file(&output.transcript_file, nullptr);
    output = output_state();
}

void sim_close_output_files(void)
{
    close_file(&output.listing_file, &output.listing_file_error);
    close_file(&output.transcript_file, &output.transcript_file_error);
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        note_failure(&output.standard_output_error);
}

int sim_output_error(int which)
{
    switch (which) {
    case SIM_OUTPUT_LISTING_FILE: return output.listing_file_error;
    case SIM_OUTPUT_TRANSCRIPT_FILE: return output.transcript_file_error;
    case SIM_OUTPUT_STANDARD_OUTPUT: return output.standard_output_error;
    default: return 0;
    }
}

void sim_set_raw(int raw)
{
    output.raw = raw != 0;
}

int sim_set_listing_file(const char *path)
{
    return open_file(path, &output.listing_file, &output.listing_file_error);
}

int sim_set_transcript_file(const char *path)
{
    return open_file(path, &output.transcript_file, &output.transcript_file_error);
}

void sim_set_verbose(int verbose)
{
    output.verbose = verbose != 0;
}

void sim_transcript(const char *kind, const char *text)
{
    const char *label = kind ? kind : "";
    const char *body = text ? text : "";
    std::string line =
        "[" + printed(label, std::strlen(label)) + "] " + printed(body, std::strlen(body)) + "\n";
    /* The status line (the host's progress text) and the system log (a
     * plug-in's trace) are no messages to the user: on the terminal only
     * when asked for. */
    if (output.verbose || (std::strcmp(label, "status") != 0 && std::strcmp(label, "syslog") != 0))
        write_all(stderr, line, nullptr);
    if (output.transcript_file)
        write_all(output.transcript_file, line, &output.transcript_file_error);
}

void sim_keep_listing_tail(size_t bytes)
{
    output.listing_cap = bytes;
}

namespace {

/* Appends to the kept listing; a capped one drops its front once it holds
 * twice the cap, so memory stays within that whatever is written, at an
 * amortised cost of one copy per byte. */
void keep_listing_text(const char *text, size_t length)
{
    output.listing.append(text, length);
    size_t cap = output.listing_cap;
    if (cap > 0 && output.listing.size() > 2 * cap)
        output.listing.erase(0, output.listing.size() - cap);
}

} // namespace

void sim_prompt(const char *text)
{
    const char *body = text ? text : "";
    write_all(stderr, printed(body, std::strlen(body)), nullptr);
}

void sim_watch_listing(const char *marker)
{
    output.watched_marker = marker ? marker : "";
    output.watched_text.clear();
}

const char *sim_watched_listing_text(void)
{
    return output.watched_text.c_str();
}

const char *sim_listing_text(size_t *length)
{
    if (length)
        *length = output.listing.size();
    return output.listing.c_str();
}

int UF_UI_open_listing_window(void)
{
    return 0; /* standard output is always there to show the listing */
}

int UF_UI_write_listing_window(const char *text)
{
    if (!text)
        return SIM_ERR_NULL_ARGUMENT;
    size_t length = std::strlen(text);
    keep_listing_text(text, length);
    if (!output.watched_marker.empty()) {
        std::string utf8 = cp1251_to_utf8(text, length);
        if (utf8.find(output.watched_marker) != std::string::npos)
            output.watched_text = utf8;
    }
    write_all(stdout, printed(text, length), &output.standard_output_error);
    if (output.listing_file &&
        !write_all(output.listing_file, std::string(text, length), &output.listing_file_error))
        return SIM_ERR_FILE;
    return 0;
}

int UF_print_syslog(const char *text, int flag)
{
    (void)flag; /* the plug-ins always pass 0 */
    if (!text)
        return SIM_ERR_NULL_ARGUMENT;
    sim_transcript("syslog", text);
    return 0;
}
