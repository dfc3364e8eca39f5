/* Buffered writing of a report file, with numbers formatted exactly as
 * printf formats them (report_output.cpp).
 *
 * The report writers compose their text into the buffer and write it in
 * large pieces; a failed write is remembered and ends the writing (the
 * later appends are then dropped). */
#ifndef H33_REPORT_OUTPUT_H
#define H33_REPORT_OUTPUT_H

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>

#include "conversion_record.h"

constexpr int report_buffer_size = 65536;
/* The longest text append_fixed writes: "%.9f" of the largest double
 * (309 digits, a sign, a point, 9 decimals) and its terminator. */
constexpr int report_number_max = 324;

struct chunk_queue;

struct report_output {
    FILE *file;
    size_t length;       /* bytes[0, length) not yet written */
    int failed;          /* 1: a write failed */
    chunk_queue *writer; /* the way of the full buffers to a writing thread; NULL: none */
    int writer_failed;   /* 1: a write on the writing thread failed (its alone until
                          * caught up with) */
    char bytes[report_buffer_size];
};

/* Starts writing to an open stream. */
void start_report_output(report_output *out, FILE *file);
/* A thread of its own (chunk_queue.h) that writes the full buffers of the
 * report outputs started with it, each copied to it, so that the thread
 * composing them does not wait for the system's writes.  NULL when no
 * memory was left: the outputs are then written where they are composed.
 * Every output started with it is finished or freed before it is. */
chunk_queue *start_report_writer(void);
void finish_report_writer(chunk_queue *writer);
/* As start_report_output, the full buffers written by `writer` (NULL:
 * none). */
void start_written_report_output(report_output *out, FILE *file, chunk_queue *writer);
/* Writes what is left (waiting for its writer); 0, or -1 when any write
 * failed. */
int finish_report_output(report_output *out);
/* Frees `out` (NULL: nothing), finished or not, once its writer holds none
 * of its buffers. */
void free_report_output(report_output *out);
/* Writes what the buffer holds, emptying it (a failure is remembered). */
void finish_report_buffer(report_output *out);

/* Appends text[0, length), the C string `text` or the byte `c`, writing the
 * buffer out whenever it fills. */
void put_text(report_output *out, const char *text, size_t length);
void put_text(report_output *out, const char *text);
void put_char(report_output *out, char c);
/* A whole number as "%lld" writes it. */
void put_integer(report_output *out, int64_t value);
/* A number as "%.*f" writes it with `decimals` (0 to 9) places; "null"
 * for an infinite or NaN number when `null_when_not_finite`, else as
 * printf writes those ("inf", "nan"). */
void put_fixed(report_output *out, double value, int decimals, bool null_when_not_finite);
/* A number as append_json_fixed writes it. */
void put_json_fixed(report_output *out, double value, int decimals);
/* A JSON string with its quotes: '"', '\\' and control characters
 * escaped, strictly valid UTF-8 sequences as they are, and any other byte
 * as \ufffd (report_text.h). */
void put_json_string(report_output *out, const std::string &text);

/* The quick path of the writers for the text of one line of a report:
 * reserve_report gives room for `room` bytes (at most report_buffer_size)
 * at the end of the buffer, the append_ functions write there and return
 * the end of what they wrote, and commit_report takes the text up to that
 * end.  Each append_ writes what the put_ function of the same name
 * writes. */
inline char *reserve_report(report_output *out, size_t room)
{
    if (sizeof out->bytes - out->length < room)
        finish_report_buffer(out);
    return out->bytes + out->length;
}
inline void commit_report(report_output *out, char *end)
{
    out->length = (size_t)(end - out->bytes);
}
template <size_t n>
inline char *append_literal(char *p, const char (&text)[n])
{
    std::memcpy(p, text, n - 1);
    return p + n - 1;
}
inline char *append_text(char *p, const char *text)
{
    size_t n = std::strlen(text);
    std::memcpy(p, text, n);
    return p + n;
}
char *append_integer(char *p, int64_t value);
/* A name (of a kind or a reason) kept padded, so that it is copied in one
 * piece of fixed size. */
constexpr size_t name_room = 32;
struct padded_name {
    char text[name_room];
    size_t length; /* at most name_room */
};
inline padded_name pad_name(const char *name)
{
    padded_name padded{};
    padded.length = std::strlen(name);
    if (padded.length > name_room)
        padded.length = name_room;
    std::memcpy(padded.text, name, padded.length);
    return padded;
}
inline char *append_name(char *p, const padded_name &name)
{
    std::memcpy(p, name.text, name_room);
    return p + name.length;
}
/* The names of the line kinds and the reasons, padded. */
struct report_line_names {
    padded_name kinds[output_line_kind_count];
    padded_name reasons[feed_reason_count];
};
report_line_names padded_line_names(void);
/* The names of the reason bits set in `reasons`, in bit order, with
 * `separator` between them, each in double quotes when `quoted`. */
char *append_reason_names(char *p, uint32_t reasons, const report_line_names &names, char separator,
                          bool quoted);
/* At most report_number_max - 1 characters. */
char *append_fixed(char *p, double value, int decimals, bool null_when_not_finite);
/* A number of the JSON report: append_fixed's text with "null" for an
 * infinite or NaN number, and a zero without a sign ("0.00" where printf
 * writes "-0.00" for a negative zero or a small negative number). */
char *append_json_fixed(char *p, double value, int decimals);

/* The streamed formats (report_json.cpp, report_csv.cpp): the text before
 * the first line, one output line (lines_before: how many the report has
 * already), and for the JSON the text after the last line (the record's
 * results, folded lines, errors and places, complete by then).  The JSON's
 * errors and places may be streamed too, each place once it is complete,
 * in order: put_json_place writes its errors' objects (place_errors[k]
 * the error of place.errors[k]) to `errors` and its object to `places`,
 * and end_json_report then copies the two spools (both NULL: it writes
 * them from the record). */
void begin_json_report(report_output *out, const conversion_record &record);
void put_json_report_line(report_output *out, const report_line &line,
                          const report_line_names &names, int32_t lines_before);
void put_json_place(report_output *errors, report_output *places, const report_place &place,
                    const std::deque<report_error> &place_errors);
void end_json_report(report_output *out, const conversion_record &record, FILE *errors,
                     FILE *places);
void begin_csv_report(report_output *out);
void put_csv_report_line(report_output *out, const report_line &line,
                         const report_line_names &names);

#endif
