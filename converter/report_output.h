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
#include <string>

constexpr int report_buffer_size = 65536;

struct report_output {
    FILE *file;
    size_t length;    /* bytes[0, length) not yet written */
    int failed;       /* 1: a write failed */
    char bytes[report_buffer_size];
};

/* Starts writing to an open stream. */
void start_report_output(report_output *out, FILE *file);
/* Writes what is left; 0, or -1 when any write failed. */
int finish_report_output(report_output *out);

void put_text(report_output *out, const char *text, size_t length);
void put_text(report_output *out, const char *text);
void put_char(report_output *out, char c);
/* A whole number as "%lld" writes it. */
void put_integer(report_output *out, int64_t value);
/* A number as "%.*f" writes it with `decimals` (0 to 9) places; "null"
 * for an infinite or NaN number when `null_when_not_finite`, else as
 * printf writes those ("inf", "nan"). */
void put_fixed(report_output *out, double value, int decimals, bool null_when_not_finite);
/* A JSON string with its quotes: '"', '\\' and control characters
 * escaped, the UTF-8 bytes as they are. */
void put_json_string(report_output *out, const std::string &text);
/* A CSV field: quoted (with doubled quotes) when it holds a comma, a
 * quote or a line end. */
void put_csv_field(report_output *out, const std::string &text);

#endif
