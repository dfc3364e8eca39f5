/* Machining-time estimate of a converted program.
 *
 * Every line of the H33 output is modelled as a straight move that speeds
 * up and slows down with the linear acceleration between the feeds of its
 * neighbours.  Records 0, 1 and 2 of block_window are the previous, the
 * timed and the next block; only their feed and length are used.  Time_cnt
 * takes the window once, as block_window(0) (the window's start does not
 * move while it runs), and its steps address the records as window[i] (the
 * records are contiguous). */
#include <cmath>
#include <cstring>

#include "block_scan.h"
#include "block_words.h"
#include "feed_arithmetic.h"
#include "line_reader.h"
#include "time_estimate.h"
#include "valtor.h"

/* A feed in mm/min times this decimal constant is the speed in mm/s.  The
 * constant, not an exact division by 60, fixes the estimate's figures. */
static const double speed_per_feed = 0.016666666;

/* Seconds added to program_time2 for every timed block. */
static const double block_overhead = 0.33;


/* A coordinate of the block, 0 when the letter has no value. */
static float coordinate_of(const block_values *values, char axis)
{
    return (values->has_value & letter_bit(axis)) ? values->number[axis - 'A'] : 0.0f;
}

/* The letters a timed line is read for. */
constexpr uint32_t time_axes = letter_bit('X') | letter_bit('Y') | letter_bit('Z');
constexpr uint32_t time_feed = letter_bit('F');

/* Record `index` from the words of its line. */
static ALWAYS_INLINE void time_record_from(const block_values *values, block_record *window,
                                           int32_t index, time_modes *modes)
{
    block_record *record = &window[index];
    int has_coordinates = (values->has_value & time_axes) != 0;

    if (values->has_value & time_feed) {
        int32_t value = values->integer['F' - 'A'];
        int32_t feed = decode_feed(value);
        if (is_rapid_feed_code(value))
            modes->rapid_code_seen = 1;
        modes->modal_feed = feed;
        record->feed = feed;
    } else if (index == 0) {
        record->feed = 0;
    } else if (has_coordinates) {
        record->feed = modes->modal_feed;
    }
    /* Otherwise the record keeps its feed: that of the line before it,
     * which the slide of the window has already copied here. */

    record->length = 0.0f;
    if (has_coordinates) {
        const float move[3] = {coordinate_of(values, 'X'), coordinate_of(values, 'Y'),
                               coordinate_of(values, 'Z')};
        float squares = squared_length(move);
        /* The model's length is sqrt / 100 in double, rounded to single.
         * Times 0.01 rounds to the same float for every sum of squares
         * there can be (the tests check them all). */
        record->length = (float)(std::sqrt((double)squares) * 0.01);
    }
}

void read_time_record(const char *line, block_record *window, int32_t index, time_modes *modes)
{
    block_values values;
    read_block_values(line, time_axes, time_feed, &values);
    time_record_from(&values, window, index, modes);
}

/* The modal feed and the rapid mark of Time_cnt, which keeps them in the
 * state. */
static time_modes state_modes(void)
{
    return {valtor.state.modal_feed, valtor.state.rapid_code_seen};
}
static void keep_state_modes(const time_modes *modes)
{
    valtor.state.modal_feed = modes->modal_feed;
    valtor.state.rapid_code_seen = modes->rapid_code_seen;
}

void read_time_block(const char *line)
{
    time_modes modes = state_modes();
    read_time_record(line, block_window(0), valtor.state.last_index, &modes);
    keep_state_modes(&modes);
}

/* Reads the next line of the program into record last_index, or takes the
 * substitute when the previous line carried a rapid code.  0 at the end of
 * the file, where the record is read as from an empty line; 1 otherwise.
 * The words of a line that the read buffer holds whole are read where
 * they lie, without a copy. */
static int read_time_line(block_record *window)
{
    converter_state *s = &valtor.state;
    if (s->rapid_code_seen == 1) {
        s->rapid_code_seen = 0;
        read_time_block(rapid_substitute);
        return 1;
    }
    const char *piece = begin_piece_in_place();
    if (piece != nullptr) {
        block_values values;
        end_piece_in_place(read_line_values(piece, time_axes, time_feed, &values));
        time_modes modes = state_modes();
        time_record_from(&values, window, s->last_index, &modes);
        keep_state_modes(&modes);
        return 1;
    }
    char *line = read_source_piece(s->next_line.buffer);
    read_time_block(line);
    return line != nullptr;
}

/* n / d, or 0 when the divisor is exactly 0. */
static double ratio(double n, double d)
{
    return d == 0.0 ? 0.0 : n / d;
}

/* The larger of two times: the first is rounded to single precision, and
 * the second replaces it only when strictly greater. */
static float larger_time(double first, double second)
{
    float result = (float)first;
    if (second > (double)result)
        result = (float)second;
    return result;
}

/* time_between, inline in the estimate's loop. */
static ALWAYS_INLINE float time_of_block(const block_record *w, int32_t i, float acceleration)
{
    double vp = w[i - 2].feed * speed_per_feed;
    double v = w[i - 1].feed * speed_per_feed;
    double vn = w[i].feed * speed_per_feed;
    double length = w[i - 1].length;
    double a = acceleration;
    double a2 = 2.0 * a;

    if (a == 0.0)
        return 0.0f;

    if (v > vp && v > vn) {
        /* Rises from the previous speed and falls to the next one. */
        double u = std::sqrt((vp * vp + vn * vn) * 0.5 + a * length);
        if (v >= u)
            return larger_time(ratio(length, v), (u - vn) / a + (u - vp) / a);
        double cruise = length - (v * v - vp * vp) / a2 - (v * v - vn * vn) / a2;
        return (float)(ratio(cruise, v) + (v - vp) / a + (v - vn) / a);
    }
    if (v > vp && vn >= v) {
        /* Rises only; the peak is compared with the next block's speed. */
        double u = std::sqrt(a2 * length + vp * vp);
        if (vn >= u)
            return larger_time(ratio(length, u), (u - vp) / a);
        double cruise = length - (v * v - vp * vp) / a2;
        return (float)(ratio(cruise, v) + (v - vp) / a);
    }
    if (v <= vp && v > vn) {
        /* Falls only: end_speed is the speed left at the block's end. */
        double end_speed_squared = v * v - a2 * length;
        double end_speed = end_speed_squared > 0.0 ? std::sqrt(end_speed_squared) : 0.0;
        if (end_speed >= vn)
            return larger_time(ratio(length, v), (v - end_speed) / a);
        double cruise = length - (v * v - vn * vn) / a2 - (vn * vn) / a2;
        double time = (v - vn) / a;
        if (cruise > 0.0)
            time = time + ratio(cruise, v);
        return (float)(time + ratio((vn * vn) / a2, vn));
    }
    return (float)ratio(length, v);
}

float time_between(const block_record *window, int32_t index, float acceleration)
{
    return time_of_block(window, index, acceleration);
}

float block_time(void)
{
    return time_of_block(block_window(0), valtor.state.last_index, valtor.settings.acceleration);
}

void slide_time_window(block_record *w)
{
    for (int i = 0; i < 2; i++) {
        w[i].feed = w[i + 1].feed;
        w[i].length = w[i + 1].length;
    }
}

int Time_cnt(const char *path)
{
    converter_state *s = &valtor.state;

    clear_block_window();
    block_record *w = block_window(0);
    s->modal_feed = initial_time_feed;
    s->rapid_code_seen = 0;
    s->last_index = 0;
    s->program_time = 0.0f;
    s->program_time2 = 0.0f;

    if (open_source(path) != 0)
        return time_source_failed;

    /* The first line is only the previous block of the second. */
    s->last_index = 0;
    int has_first = read_time_line(w);
    s->last_index = 1;
    read_time_line(w);
    s->last_index = 2;
    int has_next = read_time_line(w);

    if (has_first) {
        for (;;) {
            float t = time_of_block(w, 2, valtor.settings.acceleration);
            s->last_index = 2;
            s->program_time += t;
            float with_block = s->program_time2 + t;
            s->program_time2 = (float)((double)with_block + block_overhead);
            slide_time_window(w);
            /* The pass after the read that met the end of the file times
             * the last line; then the estimate is complete. */
            if (!has_next)
                break;
            s->last_index = 2;
            has_next = read_time_line(w);
        }
    }

    /* A program that could not be read to its end has no time. */
    if (close_source() != 0) {
        s->program_time = 0.0f;
        s->program_time2 = 0.0f;
        return time_source_failed;
    }
    return time_done;
}
