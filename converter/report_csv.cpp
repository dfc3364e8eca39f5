/* The CSV report: one row per output line after a header row
 * (docs/report.md names the columns).  Empty fields stand for "none". */
#include <new>

#include "conversion_record.h"
#include "report_output.h"

// Rows are composed in one heap-held buffer and reach the stream through the put_ functions.
// write_csv_report sets the buffer up, puts the header row, has put_row append one row for each
// entry of record.lines in order, and takes the status from the final flush. The order of the
// calls in put_row must match the names in header_row, because only that order ties a value to its
// column.
constexpr int length_decimals = 3;
constexpr int time_decimals = 6;

static const char header_row[] =
    "out_line,src_line,kind,motion,plane,x_mm,y_mm,z_mm,i_mm,j_mm,k_mm,length_mm,"
    "programmed_feed_mm_min,feed_mm_min,feed_word,feed_set_at,block_feed_mm_min,reasons,"
    "braked_for_line,time_s\n";

/* A line number field: empty for 0 (none). */
static void put_line_field(report_output *out, int32_t line)
{
    if (line != 0)
        put_integer(out, line);
    put_char(out, ',');
}

/* Three length fields, empty when absent. */
static void put_triple_fields(report_output *out, const float v[3], bool present)
{
    // The commas are put even for an absent triple, which gives ",,," and keeps later columns in
    // place.
    for (int k = 0; k < 3; k++) {
        if (present)
            put_fixed(out, v[k], length_decimals, false);
        put_char(out, ',');
    }
}

static void put_row(report_output *out, const report_line &l)
{
    put_integer(out, l.out_line);
    put_char(out, ',');
    put_line_field(out, l.src_line);
    put_text(out, report_line_kind_name(l.kind));
    put_char(out, ',');
    put_integer(out, l.motion);
    put_char(out, ',');
    put_integer(out, l.plane);
    put_char(out, ',');
    put_triple_fields(out, l.move_mm, l.has_move != 0);
    put_triple_fields(out, l.offsets_mm, l.is_arc != 0);
    put_fixed(out, l.length_mm, length_decimals, false);
    put_char(out, ',');
    put_integer(out, l.programmed_feed);
    put_char(out, ',');
    put_integer(out, l.feed);
    put_char(out, ',');
    put_integer(out, l.has_feed_word);
    put_char(out, ',');
    put_line_field(out, l.feed_set_at);
    put_integer(out, l.block_feed);
    put_char(out, ',');
    /* The reasons joined by ';', which needs no quoting. */
    bool first = true;
    // Reasons appear in bit order: with bits 0 and 2 set, the names for 1 and 4 are joined by one
    // ';'.
    for (int i = 0; i < report_reason_count; i++) {
        if (!(l.reasons & (1u << i)))
            continue;
        if (!first)
            put_char(out, ';');
        first = false;
        put_text(out, report_reason_name(1u << i));
    }
    put_char(out, ',');
    put_line_field(out, l.braked_for_line);
    put_fixed(out, l.time_s, time_decimals, false);
    put_char(out, '\n');
}

int write_csv_report(FILE *file, const conversion_record &record)
{
    // The record holds a 64 KiB buffer, so it lives on the heap; a failed allocation returns -1
    // before anything is written.
    report_output *out = new (std::nothrow) report_output;
    if (out == nullptr)
        return -1;
    start_report_output(out, file);
    put_text(out, header_row, sizeof header_row - 1);
    for (const report_line &line : record.lines)
        put_row(out, line);
    // A failed write does not stop the loop above; it shows only in this status.
    int status = finish_report_output(out);
    delete out;
    return status;
}
