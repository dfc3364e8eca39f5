/* What the user sees of the host: the listing window on standard output
 * and the transcript of boxes, notes, status line and system log on
 * standard error, each optionally copied to a file. */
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
    bool verbose = false;            /* status lines on standard error too */
    std::string listing;             /* raw bytes, as written (the tail when capped) */
    size_t listing_cap = 0;          /* bytes of the listing kept; 0 keeps it whole */
    FILE *listing_file = nullptr;    /* raw bytes */
    FILE *transcript_file = nullptr; /* the printed form */
};

output_state output;

/* The text as printed: converted unless raw. */
std::string printed(const char *text, size_t length)
{
    return output.raw ? std::string(text, length) : cp1251_to_utf8(text, length);
}

void write_all(FILE *stream, const std::string &bytes)
{
    std::fwrite(bytes.data(), 1, bytes.size(), stream);
    std::fflush(stream);
}

void close_file(FILE **file)
{
    if (*file)
        std::fclose(*file);
    *file = nullptr;
}

int open_file(const char *path, FILE **file)
{
    close_file(file);
    if (!path)
        return 0; /* NULL stops copying */
    *file = std::fopen(path, "wb");
    return *file ? 0 : SIM_ERR_FILE;
}

} // namespace

void output_reset(void)
{
    close_file(&output.listing_file);
    close_file(&output.transcript_file);
    output = output_state();
}

void sim_set_raw(int raw)
{
    output.raw = raw != 0;
}

int sim_set_listing_file(const char *path)
{
    return open_file(path, &output.listing_file);
}

int sim_set_transcript_file(const char *path)
{
    return open_file(path, &output.transcript_file);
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
    /* The status line is the host's progress text, not a message to the
     * user: on the terminal only when asked for. */
    if (output.verbose || std::strcmp(label, "status") != 0)
        write_all(stderr, line);
    if (output.transcript_file)
        write_all(output.transcript_file, line);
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
    write_all(stderr, printed(body, std::strlen(body)));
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
    write_all(stdout, printed(text, length));
    if (output.listing_file && std::fwrite(text, 1, length, output.listing_file) != length)
        return SIM_ERR_FILE;
    if (output.listing_file)
        std::fflush(output.listing_file);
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
