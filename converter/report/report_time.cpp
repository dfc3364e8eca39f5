/* The report's time estimate, fed the output as it is written.  Its reads
 * follow Time_cnt's loop: three reads first (the first line only starts
 * the estimate), then after every read the middle record is timed and the
 * records slide, until a read finds nothing; a read after a rapid feed
 * code takes the substitute instead of the next piece. */
#include <cstring>

#include "report_time.h"

void begin_report_time(report_time *estimate)
{
    *estimate = report_time();
    estimate->acceleration = valtor.settings.acceleration;
    estimate->modes.modal_feed = initial_time_feed;
}

/* What one read took. */
enum time_read_kind : int32_t {
    read_line_end = 0,   /* a piece that ends its line */
    read_piece = 1,      /* a piece of a longer line */
    read_substitute = 2, /* the substitute after a rapid code */
    read_nothing = 3,    /* the end of the output */
};

/* Takes one read into the newest record, then times the middle record
 * once three are read. */
static void take_read(report_time *e, const char *text, int32_t kind, report_time_sink *sink,
                      void *context)
{
    if (e->finished)
        return;
    int32_t index = e->reads < 3 ? e->reads : 2;
    read_time_record(text, e->window, index, &e->modes);
    int32_t origin = 0;
    if (kind == read_substitute) {
        /* The substitute stands for the rest of the rapid line before it. */
        origin = e->reads > 0 ? e->origin[e->reads < 3 ? e->reads - 1 : 2] : 0;
    } else if (kind != read_nothing) {
        if (!e->line_open)
            e->lines_begun++;
        e->line_open = kind == read_piece;
        origin = e->lines_begun;
    }
    if (e->reads < 3) {
        e->origin[e->reads] = origin;
    } else {
        e->origin[0] = e->origin[1];
        e->origin[1] = e->origin[2];
        e->origin[2] = origin;
    }
    e->reads++;
    if (e->reads == 1)
        e->has_first = kind != read_nothing;
    if (e->reads < 3)
        return;
    if (!e->has_first) {
        e->finished = 1;
        return;
    }
    float seconds = time_between(e->window, 2, e->acceleration);
    if (e->origin[1] >= 1) {
        sink(context, e->origin[1], seconds);
        e->timed_line = e->origin[1];
    }
    slide_time_window(e->window);
    if (kind == read_nothing)
        e->finished = 1;
}

/* The next piece, read after the substitute that a rapid code before it
 * calls for. */
static void take_piece(report_time *e, report_time_sink *sink, void *context)
{
    if (e->modes.rapid_code_seen) {
        e->modes.rapid_code_seen = 0;
        take_read(e, rapid_substitute, read_substitute, sink, context);
    }
    e->piece[e->piece_length] = '\0';
    int32_t kind = e->piece[e->piece_length - 1] == '\n' ? read_line_end : read_piece;
    take_read(e, e->piece, kind, sink, context);
    e->piece_length = 0;
}

void report_time_written(report_time *e, const char *text, size_t length, report_time_sink *sink,
                         void *context)
{
    while (length > 0) {
        size_t room = (size_t)block_text_max - e->piece_length;
        size_t n = length < room ? length : room;
        const char *line_end = (const char *)std::memchr(text, '\n', n);
        if (line_end != nullptr)
            n = (size_t)(line_end - text) + 1;
        std::memcpy(e->piece + e->piece_length, text, n);
        e->piece_length += n;
        text += n;
        length -= n;
        if (line_end != nullptr || e->piece_length == (size_t)block_text_max)
            take_piece(e, sink, context);
    }
}

void end_report_time(report_time *e, report_time_sink *sink, void *context)
{
    if (e->piece_length > 0)
        take_piece(e, sink, context);
    while (!e->finished) {
        if (e->modes.rapid_code_seen) {
            e->modes.rapid_code_seen = 0;
            take_read(e, rapid_substitute, read_substitute, sink, context);
        } else {
            take_read(e, nullptr, read_nothing, sink, context);
        }
    }
}
