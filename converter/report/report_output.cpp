/* Buffered report writing and its exact number formatting.
 *
 * put_fixed gives printf's "%.*f" text for every number: it rounds the
 * scaled value itself where the rounding cannot be in doubt and leaves
 * every other number (a scaled value near a half, or too large) to
 * snprintf, whose result is the reference. */
#include <algorithm>
#include <cmath>
#include <cstring>

#include "chunk_queue.h"
#include "report_output.h"
#include "report_text.h"

void start_report_output(report_output *out, FILE *file)
{
    out->file = file;
    out->length = 0;
    out->failed = 0;
    out->writer = nullptr;
    out->writer_failed = 0;
}

/* Writes one full buffer on the writing thread: the output it belongs to,
 * then its bytes. */
static void write_copied_buffer(void *, uint32_t, const unsigned char *item, uint32_t length)
{
    report_output *out;
    std::memcpy(&out, item, sizeof out);
    size_t n = length - sizeof out;
    if (!out->writer_failed && fwrite(item + sizeof out, 1, n, out->file) != n)
        out->writer_failed = 1;
}

chunk_queue *start_report_writer(void)
{
    return start_chunk_queue(write_copied_buffer, nullptr, true);
}

void finish_report_writer(chunk_queue *writer)
{
    finish_chunk_queue(writer);
}

void start_written_report_output(report_output *out, FILE *file, chunk_queue *writer)
{
    start_report_output(out, file);
    out->writer = writer;
}

void finish_report_buffer(report_output *out)
{
    if (out->length != 0 && !out->failed && out->writer == nullptr &&
        fwrite(out->bytes, 1, out->length, out->file) != out->length)
        out->failed = 1;
    /* To the writer in items of at most chunk_item_max bytes. */
    for (size_t at = 0; out->writer != nullptr && !out->failed && at < out->length;) {
        size_t n = std::min(out->length - at, chunk_item_max - sizeof out);
        unsigned char *item = new_chunk_item(out->writer, 0, sizeof out + n);
        std::memcpy(item, &out, sizeof out);
        std::memcpy(item + sizeof out, out->bytes + at, n);
        at += n;
    }
    out->length = 0;
}

/* Waits until the writer has written every buffer of `out`. */
static void catch_up_writer(report_output *out)
{
    if (out->writer == nullptr)
        return;
    catch_up_chunk_queue(out->writer);
    if (out->writer_failed)
        out->failed = 1;
}

int finish_report_output(report_output *out)
{
    finish_report_buffer(out);
    catch_up_writer(out);
    if (!out->failed && fflush(out->file) != 0)
        out->failed = 1;
    return out->failed ? -1 : 0;
}

void free_report_output(report_output *out)
{
    if (out == nullptr)
        return;
    catch_up_writer(out);
    delete out;
}

void put_text(report_output *out, const char *text, size_t length)
{
    while (length > 0) {
        if (out->length == sizeof out->bytes)
            finish_report_buffer(out);
        size_t room = sizeof out->bytes - out->length;
        size_t n = length < room ? length : room;
        memcpy(out->bytes + out->length, text, n);
        out->length += n;
        text += n;
        length -= n;
    }
}

void put_text(report_output *out, const char *text)
{
    put_text(out, text, strlen(text));
}

void put_char(report_output *out, char c)
{
    if (out->length == sizeof out->bytes)
        finish_report_buffer(out);
    out->bytes[out->length++] = c;
}

/* "00" to "99", for two digits at a time. */
struct digit_pairs {
    char pair[200];
};
static constexpr digit_pairs make_digit_pairs()
{
    digit_pairs t{};
    for (int i = 0; i < 100; i++) {
        t.pair[2 * i] = (char)('0' + i / 10);
        t.pair[2 * i + 1] = (char)('0' + i % 10);
    }
    return t;
}
static constexpr digit_pairs two_digits = make_digit_pairs();

/* How many decimal digits `value` has (1 for 0): from its count of bits,
 * bits * 1233 / 4096 (log10(2) from below) is the count or one less, and
 * one comparison with a power of ten tells which. */
static int digit_count(uint64_t value)
{
    static const uint64_t powers[20] = {1u,
                                        10u,
                                        100u,
                                        1000u,
                                        10000u,
                                        100000u,
                                        1000000u,
                                        10000000u,
                                        100000000u,
                                        1000000000u,
                                        10000000000u,
                                        100000000000u,
                                        1000000000000u,
                                        10000000000000u,
                                        100000000000000u,
                                        1000000000000000u,
                                        10000000000000000u,
                                        100000000000000000u,
                                        1000000000000000000u,
                                        10000000000000000000u};
    if (value < 10)
        return 1;
    int bits = 64 - __builtin_clzll(value);
    int n = (bits * 1233) >> 12;
    return n + (value >= powers[n] ? 1 : 0);
}

/* The last `n` decimal digits of `value`, leading zeros included, at
 * p[0, n): two digits at a time from the end. */
static void write_digits(char *p, uint64_t value, int n)
{
    char *q = p + n;
    while (q - p >= 2) {
        q -= 2;
        memcpy(q, &two_digits.pair[2 * (value % 100)], 2);
        value /= 100;
    }
    if (q > p)
        *--q = (char)('0' + value % 10);
}

/* `value` in decimal at p; returns the end of its digits.  One or two
 * digits (a motion, a plane, a flag) are stored at once. */
static char *append_unsigned(char *p, uint64_t value)
{
    if (value < 10) {
        *p = (char)('0' + value);
        return p + 1;
    }
    if (value < 100) {
        memcpy(p, &two_digits.pair[2 * value], 2);
        return p + 2;
    }
    int n = digit_count(value);
    write_digits(p, value, n);
    return p + n;
}

char *append_integer(char *p, int64_t value)
{
    uint64_t magnitude = value < 0 ? 0 - (uint64_t)value : (uint64_t)value;
    if (value < 0)
        *p++ = '-';
    return append_unsigned(p, magnitude);
}

void put_integer(report_output *out, int64_t value)
{
    commit_report(out, append_integer(reserve_report(out, 24), value));
}

/* value / 10^decimals, and the rest in *below (decimals 0 to 9): each
 * case divides by a constant, which compiles to a multiplication. */
static uint64_t split_decimals(uint64_t value, int decimals, uint64_t *below)
{
    uint64_t whole;
    switch (decimals) {
    case 1: whole = value / 10; break;
    case 2: whole = value / 100; break;
    case 3: whole = value / 1000; break;
    case 4: whole = value / 10000; break;
    case 5: whole = value / 100000; break;
    case 6: whole = value / 1000000; break;
    case 7: whole = value / 10000000; break;
    case 8: whole = value / 100000000; break;
    case 9: whole = value / 1000000000; break;
    default: whole = value; break;
    }
    static const uint64_t units[10] = {1,      10,      100,      1000,      10000,
                                       100000, 1000000, 10000000, 100000000, 1000000000};
    *below = value - whole * units[decimals];
    return whole;
}

char *append_fixed(char *p, double value, int decimals, bool null_when_not_finite)
{
    static const double tens[10] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
    if (!std::isfinite(value) && null_when_not_finite)
        return append_literal(p, "null");
    if (decimals < 0)
        decimals = 0;
    if (decimals > 9)
        decimals = 9;
    if (value == 0.0) {
        /* A zero, the most frequent number of a report: "0", "0.000", and
         * "-0.000" for a negative zero, as printf writes them. */
        if (std::signbit(value))
            *p++ = '-';
        *p++ = '0';
        if (decimals > 0) {
            *p++ = '.';
            std::memcpy(p, "000000000", 9); /* decimals is at most 9 */
            p += decimals;
        }
        return p;
    }
    double scaled = std::fabs(value) * tens[decimals];
    if (std::isfinite(value) && scaled < 1e15) {
        /* scaled is within one unit in its last place of the exact product:
         * away from a half by more than that, its rounding is printf's. */
        uint64_t whole = (uint64_t)scaled; /* the floor: scaled is not negative */
        double fraction = scaled - (double)whole;
        double doubt = scaled * 4e-16 + 1e-300;
        if (std::fabs(fraction - 0.5) > doubt) {
            uint64_t rounded = whole + (fraction > 0.5 ? 1 : 0);
            if (std::signbit(value))
                *p++ = '-';
            uint64_t below;
            p = append_unsigned(p, split_decimals(rounded, decimals, &below));
            if (decimals > 0) {
                *p++ = '.';
                write_digits(p, below, decimals);
                p += decimals;
            }
            return p;
        }
    }
    int n = snprintf(p, report_number_max, "%.*f", decimals, value);
    return p + (n > 0 ? (n < report_number_max ? n : report_number_max - 1) : 0);
}

void put_fixed(report_output *out, double value, int decimals, bool null_when_not_finite)
{
    commit_report(out, append_fixed(reserve_report(out, report_number_max), value, decimals,
                                    null_when_not_finite));
}

char *append_json_fixed(char *p, double value, int decimals)
{
    char *start = p;
    p = append_fixed(p, value, decimals, true);
    if (*start != '-')
        return p;
    for (const char *c = start + 1; c < p; c++)
        if (*c != '0' && *c != '.')
            return p;
    std::memmove(start, start + 1, (size_t)(p - start - 1));
    return p - 1;
}

void put_json_fixed(report_output *out, double value, int decimals)
{
    commit_report(out, append_json_fixed(reserve_report(out, report_number_max), value, decimals));
}

void put_json_string(report_output *out, const std::string &text)
{
    put_char(out, '"');
    const unsigned char *p = (const unsigned char *)text.data();
    size_t i = 0;
    while (i < text.size()) {
        unsigned char c = p[i];
        if (c == '"' || c == '\\') {
            put_char(out, '\\');
            put_char(out, (char)c);
        } else if (c == '\n') {
            put_text(out, "\\n", 2);
        } else if (c == '\r') {
            put_text(out, "\\r", 2);
        } else if (c == '\t') {
            put_text(out, "\\t", 2);
        } else if (c < 0x20) {
            char escape[8];
            snprintf(escape, sizeof escape, "\\u%04x", c);
            put_text(out, escape, 6);
        } else if (c >= 0x80) {
            /* Only a strictly valid sequence goes out as it is. */
            size_t length = utf8_sequence_length(p + i, text.size() - i);
            if (length == 0) {
                put_text(out, "\\ufffd", 6);
            } else {
                put_text(out, text.data() + i, length);
                i += length;
                continue;
            }
        } else {
            put_char(out, (char)c);
        }
        i++;
    }
    put_char(out, '"');
}

report_line_names padded_line_names(void)
{
    report_line_names names;
    for (int k = 0; k < output_line_kind_count; k++)
        names.kinds[k] = pad_name(report_line_kind_name(k));
    for (int i = 0; i < feed_reason_count; i++)
        names.reasons[i] = pad_name(report_reason_name(1u << i));
    return names;
}

char *append_reason_names(char *p, uint32_t reasons, const report_line_names &names, char separator,
                          bool quoted)
{
    bool first = true;
    for (int i = 0; i < feed_reason_count; i++) {
        if (!(reasons & (1u << i)))
            continue;
        if (!first)
            *p++ = separator;
        first = false;
        if (quoted)
            *p++ = '"';
        p = append_name(p, names.reasons[i]);
        if (quoted)
            *p++ = '"';
    }
    return p;
}
