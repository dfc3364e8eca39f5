/* The CSV report: one row per output line after a header row
 * (docs/report.md names the columns), each row written once its line is
 * complete.  Empty fields stand for "none". */
#include <cmath>
#include <new>

#include "conversion_record.h"
#include "report_output.h"

constexpr int length_decimals = 3;
constexpr int time_decimals = 6;

static const char header_row[] =
    "out_line,src_line,kind,motion,plane,x_mm,y_mm,z_mm,i_mm,j_mm,k_mm,length_mm,"
    "programmed_feed_mm_min,feed_mm_min,feed_word,feed_set_at,block_feed_mm_min,reasons,"
    "braked_for_line,time_s\n";

/* Room for the text of one row: fewer than 16 numbers of at most
 * report_number_max characters and the names of the reasons. */
constexpr size_t row_room = 8192;

/* A line number field: empty for 0 (none). */
static char *append_line_field(char *p, int32_t line)
{
    if (line != 0)
        p = append_integer(p, line);
    *p++ = ',';
    return p;
}

/* A number field's text: empty for an infinite or NaN number, as the
 * JSON's null. */
static char *append_number_field(char *p, double value, int decimals)
{
    if (std::isfinite(value))
        p = append_fixed(p, value, decimals, false);
    *p++ = ',';
    return p;
}

/* Three length fields, empty when absent. */
static char *append_triple_fields(char *p, const float v[3], bool present)
{
    for (int k = 0; k < 3; k++) {
        if (present)
            p = append_number_field(p, v[k], length_decimals);
        else
            *p++ = ',';
    }
    return p;
}

static void put_row(report_output *out, const report_line &l, const report_line_names &names)
{
    char *p = reserve_report(out, row_room);
    p = append_integer(p, l.out_line);
    *p++ = ',';
    p = append_line_field(p, l.src_line);
    p = append_name(p, names.kinds[l.kind]);
    *p++ = ',';
    p = append_integer(p, l.motion);
    *p++ = ',';
    p = append_integer(p, l.plane);
    *p++ = ',';
    p = append_triple_fields(p, l.move_mm, l.has_move != 0);
    p = append_triple_fields(p, l.offsets_mm, l.is_arc != 0);
    p = append_number_field(p, l.length_mm, length_decimals);
    p = append_integer(p, l.programmed_feed);
    *p++ = ',';
    p = append_integer(p, l.feed);
    *p++ = ',';
    *p++ = l.has_feed_word ? '1' : '0';
    *p++ = ',';
    p = append_line_field(p, l.feed_set_at);
    p = append_integer(p, l.block_feed);
    *p++ = ',';
    /* The reasons joined by ';', which needs no quoting. */
    p = append_reason_names(p, l.reasons, names, ';', false);
    *p++ = ',';
    p = append_line_field(p, l.braked_for_line);
    p = append_number_field(p, l.time_s, time_decimals);
    p[-1] = '\n';
    commit_report(out, p);
}

void begin_csv_report(report_output *out)
{
    put_text(out, header_row, sizeof header_row - 1);
}

void put_csv_report_line(report_output *out, const report_line &line,
                         const report_line_names &names)
{
    put_row(out, line, names);
}

int write_csv_report(FILE *file, const conversion_record &record)
{
    report_output *out = new (std::nothrow) report_output;
    if (out == nullptr)
        return -1;
    start_report_output(out, file);
    begin_csv_report(out);
    const report_line_names names = padded_line_names();
    for (const report_line &line : record.lines)
        put_csv_report_line(out, line, names);
    int status = finish_report_output(out);
    delete out;
    return status;
}
