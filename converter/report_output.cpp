/* Buffered report writing and its exact number formatting.
 *
 * put_fixed gives printf's "%.*f" text for every number: it rounds the
 * scaled value itself where the rounding cannot be in doubt and leaves
 * every other number (a scaled value near a half, or too large) to
 * snprintf, whose result is the reference. */
#include <cmath>
#include <cstring>

#include "report_output.h"

void start_report_output(report_output *out, FILE *file)
{
    out->file = file;
    out->length = 0;
    out->failed = 0;
}

static void flush_report_output(report_output *out)
{
    if (out->length != 0 && !out->failed &&
        fwrite(out->bytes, 1, out->length, out->file) != out->length)
        out->failed = 1;
    out->length = 0;
}

int finish_report_output(report_output *out)
{
    flush_report_output(out);
    if (!out->failed && fflush(out->file) != 0)
        out->failed = 1;
    return out->failed ? -1 : 0;
}

void put_text(report_output *out, const char *text, size_t length)
{
    while (length > 0) {
        if (out->length == sizeof out->bytes)
            flush_report_output(out);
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
        flush_report_output(out);
    out->bytes[out->length++] = c;
}

/* The decimal digits of `value` into the end of digits[20]; returns the
 * first. */
static char *unsigned_digits(uint64_t value, char digits[20])
{
    char *p = digits + 20;
    do {
        *--p = (char)('0' + value % 10);
        value /= 10;
    } while (value != 0);
    return p;
}

void put_integer(report_output *out, int64_t value)
{
    char digits[20];
    uint64_t magnitude = value < 0 ? 0 - (uint64_t)value : (uint64_t)value;
    if (value < 0)
        put_char(out, '-');
    char *first = unsigned_digits(magnitude, digits);
    put_text(out, first, (size_t)(digits + 20 - first));
}

void put_fixed(report_output *out, double value, int decimals, bool null_when_not_finite)
{
    static const double tens[10] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
    if (!std::isfinite(value) && null_when_not_finite) {
        put_text(out, "null", 4);
        return;
    }
    if (decimals < 0)
        decimals = 0;
    if (decimals > 9)
        decimals = 9;
    double scaled = std::fabs(value) * tens[decimals];
    if (std::isfinite(value) && scaled < 1e15) {
        /* scaled is within one unit in its last place of the exact product:
         * away from a half by more than that, its rounding is printf's. */
        double whole = std::floor(scaled);
        double fraction = scaled - whole;
        double doubt = scaled * 4e-16 + 1e-300;
        if (std::fabs(fraction - 0.5) > doubt) {
            uint64_t rounded = (uint64_t)whole + (fraction > 0.5 ? 1 : 0);
            if (std::signbit(value))
                put_char(out, '-');
            uint64_t unit = (uint64_t)tens[decimals];
            char digits[20];
            char *first = unsigned_digits(rounded / unit, digits);
            put_text(out, first, (size_t)(digits + 20 - first));
            if (decimals > 0) {
                put_char(out, '.');
                first = unsigned_digits(rounded % unit + unit, digits);
                put_text(out, first + 1, (size_t)decimals); /* the leading 1 dropped */
            }
            return;
        }
    }
    char text[400];
    int n = snprintf(text, sizeof text, "%.*f", decimals, value);
    if (n > 0)
        put_text(out, text, (size_t)n < sizeof text ? (size_t)n : sizeof text - 1);
}

void put_json_string(report_output *out, const std::string &text)
{
    put_char(out, '"');
    for (unsigned char c : text) {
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
        } else {
            put_char(out, (char)c);
        }
    }
    put_char(out, '"');
}

void put_csv_field(report_output *out, const std::string &text)
{
    if (text.find_first_of(",\"\r\n") == std::string::npos) {
        put_text(out, text.data(), text.size());
        return;
    }
    put_char(out, '"');
    for (char c : text) {
        if (c == '"')
            put_char(out, '"');
        put_char(out, c);
    }
    put_char(out, '"');
}
